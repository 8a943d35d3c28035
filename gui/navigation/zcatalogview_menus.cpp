/*
 * Builds the tree's context menu from the flags of the current category, and turns key presses and
 * setting changes into calls on the view. Menu entries are actions held by the view, so a menu is
 * made for one showing and thrown away while its actions live on. Note numbers and the drag lock
 * can be changed by a setting that arrives as text or by the view's own actions; both ways end in
 * the model.
 */
#include "zcatalogview.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zthingmenuviewmodel.h"
#include "ztreeview.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedPointer>
#include <QSettings>

// The caller must delete the returned menu. ZCATEGORY_ROOT is tested as a bit, so a root keeps its
// menu whatever other flags it has. Locked, trash and plain are tested for equality: a link, a
// virtual category or a mix such as locked plus virtual falls to the last branch, which offers no
// way to add categories or notes.
QMenu* ZCatalogView::buildContextMenu()
{
    auto* menu = new QMenu(this);
    // Read from the row itself, not through getCurrCategory(), whose fallback to the default
    // category would offer node actions with no row chosen.
    ZNoteCategory* category = zExactPointer<ZNoteCategory>(currentIndex().data(ZItemRole));
    if (!category) {
        menu->addAction(m_actAddStore);
        menu->addAction(m_actLoadStore);
        return menu;
    }
    const int flag = category->getFlag();
    if (flag & ZCATEGORY_ROOT) {
        menu->addAction(m_actAddChild);
        menu->addSeparator();
        menu->addActions({m_actAddStore, m_actLoadStore, m_actUnLoadStore, m_actBackupStore, m_actConfigStore,
                          m_actStoreSnapshot});
        menu->addSeparator();
        menu->addAction(m_actRefresh);
        menu->addSeparator();
        menu->addActions({m_actSetIcon, m_actSetTitle, m_actProperty});
    } else if (flag == ZCATEGORY_LOCKED) {
        menu->addSeparator();
        // One action serves both directions, so its text has to be set each time a menu is built;
        // otherwise it would keep the wording of the last node shown.
        m_actLockNode->setText(tr("Unlock Node"));
        menu->addAction(m_actLockNode);
    } else if (flag == ZCATEGORY_TRASH) {
        menu->addAction(m_actDestoryAllNote);
        menu->addSeparator();
        menu->addAction(m_actRefresh);
    } else if (flag == 0) {
        menu->addActions({m_actAddChild, m_actAddSibling});
        menu->addSeparator();
        menu->addAction(m_actNewNote);
        menu->addMenu(m_templateMenu);
        menu->addSeparator();
        menu->addAction(m_actRefresh);
        m_actLockNode->setText(tr("Lock Node"));
        menu->addActions({m_actLockNode, m_actSelectChildNotes, m_actSelectNotesRecursive});
        // The shortcut submenu lists the virtual categories of this category's own store, and is
        // left out when there are none, so no empty submenu appears.
        if (ZNoteStore* store = category->getStore()) {
            QList<ZThing*> virtuals;
            for (ZNoteCategory* c : store->fetchCategoryByType(ZCATEGORY_VIRTUAL))
                virtuals.append(c);
            if (!virtuals.isEmpty()) {
                m_shortcutMenuModel->setList(virtuals);
                m_shortcutMenu->setModel(m_shortcutMenuModel, false);
                menu->addMenu(m_shortcutMenu);
            }
        }
        menu->addSeparator();
        menu->addAction(m_actDelete);
        menu->addSeparator();
        menu->addActions({m_actSetIcon, m_actSetTitle, m_actProperty});
    } else {
        menu->addAction(m_actRefresh);
        menu->addSeparator();
        menu->addAction(m_actDelete);
        menu->addSeparator();
        menu->addActions({m_actSetIcon, m_actSetTitle, m_actProperty});
    }
    return menu;
}

void ZCatalogView::showTreeContextMenu(const QPoint& pos)
{
    // The scoped pointer frees the menu once execMenu() returns; without it each showing would
    // leave another child on the view until the view itself goes.
    QScopedPointer<QMenu> menu(buildContextMenu());
    ZDialogProvider::instance()->execMenu(menu.data(), m_tree->mapToGlobal(pos));
}

// Goes by the current row, not by the place of the click: with a current row its title is edited,
// with none the store actions are offered at the cursor.
void ZCatalogView::onTreeDoubleClicked(QMouseEvent*)
{
    if (currentIndex().isValid()) {
        onSetTitleAction();
        return;
    }
    QScopedPointer<QMenu> menu(new QMenu(this));
    menu->addAction(m_actAddStore);
    menu->addAction(m_actLoadStore);
    ZDialogProvider::instance()->execMenu(menu.data(), QCursor::pos());
}

void ZCatalogView::onTreeKeyPressed(QKeyEvent* event)
{
    // The keypad bit is dropped so that keys from the keypad count as unmodified. The two tests
    // below then want exactly one modifier: Ctrl+Shift+P gives neither ctrl nor alt and runs
    // nothing.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool alt = mods == Qt::AltModifier;
    void (ZCatalogView::*slot)() = nullptr;
    switch (event->key()) {
    // Delete, F2 and F5 look at no modifier, so Shift+F5 refreshes as well.
    case Qt::Key_Delete: slot = &ZCatalogView::onDeleteAction; break;
    case Qt::Key_F2: slot = &ZCatalogView::onSetTitleAction; break;
    case Qt::Key_F5: slot = &ZCatalogView::onRefreshAction; break;
    case Qt::Key_P: if (ctrl) slot = &ZCatalogView::onPropertyAction; break;
    case Qt::Key_I: if (ctrl) slot = &ZCatalogView::onSetIconAction; break;
    case Qt::Key_T:
        if (ctrl)
            slot = &ZCatalogView::onSetTitleAction;
        else if (alt)
            slot = &ZCatalogView::onAddSuperAction;
        break;
    case Qt::Key_A: if (ctrl) slot = &ZCatalogView::onAddStoreAction; break;
    case Qt::Key_L: if (ctrl) slot = &ZCatalogView::onLoadStoreAction; break;
    case Qt::Key_U: if (ctrl) slot = &ZCatalogView::onUnLoadStoreAction; break;
    case Qt::Key_B: if (ctrl) slot = &ZCatalogView::onBackupStoreAction; break;
    case Qt::Key_K: if (ctrl) slot = &ZCatalogView::onLockTreeAction; break;
    case Qt::Key_C:
        if (ctrl)
            slot = &ZCatalogView::onLockNodeAction;
        else if (alt)
            slot = &ZCatalogView::onAddChildAction;
        break;
    case Qt::Key_S:
        // Tests bits instead of ctrl, which is false once Shift is held. The pair must come first,
        // since Ctrl+Shift+S would also pass the plain Control test below.
        if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier))
            slot = &ZCatalogView::onSelectNotesRecursiveAction;
        else if (mods & Qt::ControlModifier)
            slot = &ZCatalogView::onSelectChildNotesAction;
        else if (alt)
            slot = &ZCatalogView::onAddSiblingAction;
        break;
    case Qt::Key_V: if (alt) slot = &ZCatalogView::onAddVirtualAction; break;
    case Qt::Key_F:
        // Add Favorite has no key in the tree.
        if (ctrl)
            event->accept();
        break;
    default:
        break;
    }
    // The event is accepted before the slot runs; a key that chose no slot is left as it came.
    if (slot) {
        event->accept();
        (this->*slot)();
    }
}

// Any value but the exact text "true" switches the option off. Other keys are ignored.
void ZCatalogView::onSettingChanged(const QString& key, const QString& value)
{
    if (key == QLatin1String("treeview.showNoteNum")) {
        m_model->setShowNoteNum(value == QLatin1String("true"));
        resetTree();
    } else if (key == QLatin1String("treeview.lockTree")) {
        m_model->setLockDnd(value == QLatin1String("true"));
    }
}

void ZCatalogView::onShowNoteNumAction()
{
    const bool show = m_actShowNoteNum->isChecked();
    m_model->setShowNoteNum(show);
    resetTree();
    // Kept for the next start, as the settings page keeps it.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Written as the words "true" and "false", the form onSettingChanged() compares with.
    settings.setValue(QStringLiteral("Settings/treeview.showNoteNum"),
                      show ? QStringLiteral("true") : QStringLiteral("false"));
}

void ZCatalogView::onLockTreeAction()
{
    const bool locked = m_actLockTree->isChecked();
    m_model->setLockDnd(locked);
    m_actLockTree->setIcon(QIcon::fromTheme(locked ? QStringLiteral("lock") : QStringLiteral("unlock"), QIcon()));
}

void ZCatalogView::onNewToolAction() {}
void ZCatalogView::onOperateToolAction() {}
void ZCatalogView::onPropertyToolAction() {}
void ZCatalogView::onNormalViewAction() {}
void ZCatalogView::onSetDefaultStyleAction() {}

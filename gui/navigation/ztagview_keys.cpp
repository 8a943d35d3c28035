/*
 * Turns keys, clicks, menu requests and drops on the tag tree into calls of the view's slots and
 * into signals for the note list. Key presses pick a slot from a table, while the menus offer the
 * same actions the tool bar uses. What a command works on is always the current row, not the mouse
 * position. The preference slots read their action's check mark and pass it to the model or the
 * proxy.
 */
#include "ztagview.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotetag.h"
#include "ztagitem.h"
#include "ztagtreemodel.h"
#include "ztreeview.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedPointer>
#include <QSettings>
#include <QSortFilterProxyModel>

// How the tag tree answers the keyboard and the mouse, its context menu and
// the preferences menu.

void ZTagView::onTreeKeyPressed(QKeyEvent* event)
{
    // Keypad keys carry an extra modifier that would spoil the exact comparison with Ctrl below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool onlyCtrl = mods == Qt::ControlModifier;
    // Looser than onlyCtrl: Ctrl+Shift+Alt+C still copies the style, while Ctrl+Alt+C matches
    // neither test and does nothing.
    const bool ctrlShift = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
    void (ZTagView::*slot)() = nullptr;
    switch (event->key()) {
    // Delete, F2 and F5 work with any modifiers held.
    case Qt::Key_Delete: slot = &ZTagView::onTagDeleteAction; break;
    case Qt::Key_F2: slot = &ZTagView::onTagEditAction; break;
    case Qt::Key_F5: slot = &ZTagView::onRefreshAction; break;
    case Qt::Key_P: if (onlyCtrl) slot = &ZTagView::onPropertyAction; break;
    case Qt::Key_I: if (onlyCtrl) slot = &ZTagView::onTagIconAction; break;
    case Qt::Key_T: if (onlyCtrl) slot = &ZTagView::onTagEditAction; break;
    // Ctrl+S and Ctrl+Shift+S do the same.
    case Qt::Key_S: if (mods & Qt::ControlModifier) slot = &ZTagView::onTagSelectChildsAction; break;
    case Qt::Key_C:
        if (onlyCtrl)
            slot = &ZTagView::onCopyTagAction;
        else if (ctrlShift)
            slot = &ZTagView::onCopyStyleAction;
        break;
    case Qt::Key_V:
        if (onlyCtrl)
            slot = &ZTagView::onPasteTagAction;
        else if (ctrlShift)
            slot = &ZTagView::onPasteStyleAction;
        break;
    default:
        break;
    }
    if (slot) {
        // Accepted before the call, as the slot may open a dialog and run for long. Keys without a
        // slot are not accepted here.
        event->accept();
        (this->*slot)();
    }
}

void ZTagView::onTreeMouseReleased()
{
    ZTagItem* item = currentItem();
    if (!item) {
        ZLOG_WARN() << "ZTagView invalide selection";
        return;
    }
    if (isStoreRow(item) || !item->getTag())
        return;
    // Set before the signal, so that receivers asking the session already find the new tag.
    ZNoteSession::getInstance()->setCurrTag(item->getTag());
    emit listPressed(item->getTag(), 0);
}

// Sends flag 1 where a plain click sends 0 and Exclude Descendant sends 2. The session's current
// tag is left as it is.
void ZTagView::onBrowseAncestorAction()
{
    if (ZNoteTag* tag = getCurrTag())
        emit listPressed(tag, 1);
}

void ZTagView::onBrowseDescendantAction()
{
    if (ZNoteTag* tag = getCurrTag())
        emit listPressed(tag, 2);
}

void ZTagView::onTagListDoubleClicked(QMouseEvent* event)
{
    const QModelIndex index = currentViewIndex();
    // A valid parent means a tag row of any depth, which is renamed. A store row, or no row, gets
    // the short menu instead.
    if (index.isValid() && index.parent().isValid()) {
        onTagEditAction();
        return;
    }
    QMenu menu(this);
    menu.addAction(m_actNewTag);
    menu.addSeparator();
    menu.addAction(m_actRefresh);
    ZDialogProvider::instance()->execMenu(&menu, event ? event->globalPos() : QCursor::pos());
    if (event)
        event->accept();
}

// The menu grows with the row: without one just New Tag, on a store row also Refresh, on a tag the
// rest. The actions belong to the view, so they survive the menu's deletion.
QMenu* ZTagView::buildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->addAction(m_actNewTag);
    ZTagItem* item = currentItem();
    if (!item)
        return menu;
    menu->addSeparator();
    menu->addAction(m_actRefresh);
    if (isStoreRow(item))
        return menu;
    menu->addAction(m_actSelectNotes);
    menu->addAction(m_actCopyStyle);
    menu->addAction(m_actPasteStyle);
    // Asks the source model, so children hidden by a filter still count.
    if (m_model->rowCount(currentSourceIndex()) > 0) {
        menu->addSeparator();
        menu->addAction(m_actIncludeAncestor);
        menu->addAction(m_actExcludeDescendant);
    }
    menu->addSeparator();
    menu->addAction(m_actDelete);
    menu->addSeparator();
    menu->addAction(m_actSetIcon);
    menu->addAction(m_actSetName);
    menu->addAction(m_actProperty);
    return menu;
}

void ZTagView::onListContextMenuReq(const QPoint& pos)
{
    QScopedPointer<QMenu> menu(buildContextMenu());
    QWidget* origin = qobject_cast<QWidget*>(sender());
    // A scroll area reports the position in its viewport's coordinates, so mapping from the tree
    // itself could be off by its frame. Called directly, there is no sender and the view is used.
    if (origin == m_tree)
        origin = m_tree->viewport();
    ZDialogProvider::instance()->execMenu(menu.data(), (origin ? origin : this)->mapToGlobal(pos));
}

// After a drop: a drop on a store row or a top-level tag rebuilds the whole
// tree; deeper, the row dropped on is opened again to show its new child.
void ZTagView::onTreeChildDroped(const QModelIndex& index)
{
    // In store > A > B, a drop on the store or on A rebuilds, and a drop on B goes on below. The
    // rebuild is queued because this signal is sent from inside dropMimeData.
    if (!index.parent().isValid() || !index.parent().parent().isValid()) {
        scheduleRebuild();
        return;
    }
    const QModelIndex viewIndex = m_proxy->mapFromSource(index);
    m_tree->update(viewIndex);
    m_tree->collapse(viewIndex);
    QElapsedTimer waited;
    waited.start();
    // Lets the collapse take effect before the row is opened again. The 100 limits a single call,
    // so the wait can last longer than 10 ms.
    while (waited.elapsed() < 10)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    // Mapped afresh, since the events just handled may have changed the proxy's rows.
    m_tree->expand(m_proxy->mapFromSource(index));
}

void ZTagView::onActionAutoTagGroup()
{
    // With the ancestor flag, a drag also carries the uids of the tag's ancestors; a drop still
    // uses just the first uid.
    m_model->setAncestorFlag(m_actAutoTagGroup->isChecked());
}

void ZTagView::onActionSortByNoteNum()
{
    // Until this is first checked, the proxy keeps the model's own order.
    if (m_actSortByNoteNum->isChecked()) {
        m_proxy->setSortRole(ZNoteNumRole);
        m_proxy->sort(0, Qt::DescendingOrder);
    } else {
        m_proxy->setSortRole(Qt::DisplayRole);
    }
}

void ZTagView::onTagShowNum()
{
    const bool show = m_actShowNoteNum->isChecked();
    m_model->setShowNoteNum(show);
    // The reset closes open rows, so the store rows are opened again afterwards.
    m_tree->reset();
    m_tree->expandToDepth(0);
    // Kept for the next start, as the settings page keeps it.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Written as text, which the constructor reads back as a bool.
    settings.setValue(QStringLiteral("Settings/treeview.showTagNoteNum"),
                      show ? QStringLiteral("true") : QStringLiteral("false"));
}

void ZTagView::onEnableDrop()
{
    m_model->setLockDnd(m_actEnableDrop->isChecked());
}

/*
 * Keeps track of which category is current, opens it after any password check, and reloads the
 * tree without losing the user's place. A press, a release or a selection from code comes together
 * in onCategorylistPressed(), which tells the session and then emits catalogSelected(). Reloads
 * requested by a store wait while a name is being edited and then run through
 * reloadKeepingState().
 */
#include "zcatalogview.h"

#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztreeview.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QScopedPointer>
#include <QScrollBar>

// An invalid index stands for no current row; its data is empty, so readers of ZItemRole get no
// category.
QModelIndex ZCatalogView::currentIndex() const
{
    return m_tree->selectionModel() ? m_tree->selectionModel()->currentIndex() : QModelIndex();
}

bool ZCatalogView::isTreeVisible() const { return m_tree->isVisible(); }

// The result may be the default category rather than the row's, or null. Code that must act on the
// row alone should read ZItemRole itself.
ZNoteCategory* ZCatalogView::getCurrCategory()
{
    if (ZNoteCategory* category = zExactPointer<ZNoteCategory>(currentIndex().data(ZItemRole)))
        return category;
    // A closed store is never asked (its database is gone).
    ZNoteSession* session = ZNoteSession::getInstance();
    ZNoteStore* store = session->defaultStore;
    return store && session->storeList.contains(store) ? store->getDefaultCategory() : nullptr;
}

QModelIndex ZCatalogView::findItemById(const QString& id)
{
    const QModelIndexList found = m_model->findMatchItemRecur(m_model->index(0, 0), ZUidRole, id);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// A null category counts as unlocked, so callers test for null themselves. The right password is
// asked for once, as the id is then remembered; cancelling and a wrong password both give false,
// without a second try.
bool ZCatalogView::unlockCategory(ZNoteCategory* category)
{
    if (!category || category->getPasswd().isEmpty() || m_unlockedIds.contains(category->getUid()))
        return true;
    QScopedPointer<QInputDialog> dialog(new QInputDialog(this));
    dialog->setWindowTitle(tr("Password"));
    dialog->setLabelText(tr("Password of \"%1\":").arg(category->getName()));
    dialog->setTextEchoMode(QLineEdit::Password);
    if (ZDialogProvider::instance()->execDialog(dialog.data()) != QDialog::Accepted)
        return false;
    if (!ZNoteStore::checkPassword(category->getPasswd(), dialog->textValue())) {
        ZLOG_WARN() << "wrong password for category" << category->getUid();
        return false;
    }
    m_unlockedIds.append(category->getUid());
    return true;
}

void ZCatalogView::onCategorylistPressed(const QModelIndex& index)
{
    ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
    if (!category) {
        ZLOG_WARN() << "no ZNoteCategory Selected";
        return;
    }
    if (!unlockCategory(category))
        return;
    // The session is set first, so receivers of catalogSelected() already find the new category
    // there. A refused password returns above and leaves the old one current.
    ZNoteSession::getInstance()->setCurrCategory(category);
    emit catalogSelected(category);
}

void ZCatalogView::onTreeMouseReleased() { onCategorylistPressed(currentIndex()); }

// The row is already open when this runs, so a refused password closes it again.
void ZCatalogView::onCategorylistExpanded(const QModelIndex& index)
{
    ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
    if (category && !unlockCategory(category))
        m_tree->collapse(index);
}

void ZCatalogView::resetTree()
{
    m_model->reload();
}

void ZCatalogView::onRefreshAction()
{
    const QModelIndex index = currentIndex();
    ZNoteCategory* current = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
    // A category of a store closed meanwhile is not chosen again.
    ZNoteStore* store = current ? current->getStore() : nullptr;
    // Done before the reload, while the index and the category read from it still belong together.
    if (index.isValid() && store && store->isDatabaseOpen())
        onCategorylistPressed(index);
    // The rows are read again from the stores (an import, notes moved or
    // pasted, a store opened or closed).
    reloadKeepingState();
}

void ZCatalogView::onStoreCategoriesReloaded(ZNoteStore*)
{
    // A name being typed stays in its editor and is stored on its row; the
    // tree is read again once the editor has closed.
    if (m_tree->isEditing()) {
        // Several reloads during one edit merge into this single flag, and onEditorClosed()
        // answers them with one reload.
        m_reloadAfterEdit = true;
        return;
    }
    reloadKeepingState();
}

void ZCatalogView::onEditorClosed()
{
    if (!m_reloadAfterEdit)
        return;
    m_reloadAfterEdit = false;
    // After the view has let go of the editor.
    QMetaObject::invokeMethod(this, &ZCatalogView::reloadKeepingState, Qt::QueuedConnection);
}

// The state is saved as ids because indexes do not survive a model reset. Rows are opened before
// the scroll value is set, since it is cut to the range the open rows give, and the scroll comes
// last because making a row current can scroll the tree. Updates are off meanwhile to hide the
// steps.
void ZCatalogView::reloadKeepingState()
{
    const QStringList expanded = expandedIds(true);
    const QStringList path = uidPath(currentIndex());
    const int scrolled = m_tree->verticalScrollBar()->value();
    m_tree->setUpdatesEnabled(false);
    resetTree();
    expandIds(expanded);
    const QModelIndex again = indexOfPath(path);
    if (again.isValid())
        m_tree->selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect);
    m_tree->verticalScrollBar()->setValue(scrolled);
    m_tree->setUpdatesEnabled(true);
}

void ZCatalogView::onCatalogNodeRefresh()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    const QModelIndex parent = index.parent();
    // A top-level row has no parent to close and reopen, so nothing happens for it.
    if (!parent.isValid())
        return;
    m_tree->collapse(parent);
    m_tree->expand(parent);
}

void ZCatalogView::collapseAll() { m_tree->collapseAll(); }

// True means the row was found and marked; the category may still be closed if its password was
// refused.
bool ZCatalogView::selectCatalog(ZNoteCategory* category)
{
    if (!markCatalog(category))
        return false;
    onCategorylistPressed(currentIndex());
    return true;
}

// Searches for this object, not its id, and leaves session and signal alone. All ancestors are
// opened so that the row can be seen, but not the row itself.
bool ZCatalogView::markCatalog(ZNoteCategory* category)
{
    const QModelIndexList found =
        m_model->findMatchItemRecur(m_model->index(0, 0), ZItemRole, QVariant::fromValue(category));
    if (found.isEmpty())
        return false;
    const QModelIndex index = found.first();
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_tree->expand(p);
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_tree->scrollTo(index);
    return true;
}

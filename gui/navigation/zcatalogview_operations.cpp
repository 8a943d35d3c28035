/*
 * Changes the category tree: adds, renames, deletes, links and locks categories and sets their
 * icons. Rows are added and removed through the model, while flags, icons and settings are written
 * through the category or its store, with a message to the user when the write fails. New
 * categories end in chooseAndEdit(), which makes the row current, opens its category and starts
 * the name editor. Several slots take their category from getCurrCategory(), which can answer with
 * the default category when no row is current, so category and currentIndex() need not belong
 * together.
 */
#include "zcatalogview.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "ziconeditordialog.h"
#include "zitemroles.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztreeview.h"
#include "zwritefailure.h"

#include <QDir>
#include <QScopedPointer>

// Takes row 0 as the new category, so callers must have put it there, as insertRows(0, 1, parent)
// does. With the tree hidden the category stays as it was added and no editor opens.
void ZCatalogView::editFirstChild(const QModelIndex& parent)
{
    m_tree->expand(parent);
    if (!isTreeVisible())
        return;
    const QModelIndex child = m_model->index(0, 0, parent);
    if (!child.isValid())
        return;
    chooseAndEdit(child);
}

void ZCatalogView::chooseAndEdit(const QModelIndex& index)
{
    // The tree marks the new category: the list shows what it holds (a list
    // that keeps an edit it could not write stays, and so does the mark).
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    onCategorylistPressed(index);
    m_tree->edit(index);
}

void ZCatalogView::onSetTitleAction()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !isTreeVisible())
        return;
    ZNoteCategory* category = getCurrCategory();
    if (!category || (category->getFlag() & ZCATEGORY_LINK))
        return;
    m_tree->edit(index);
}

void ZCatalogView::onAddChildAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (!category || category->getFlag() == ZCATEGORY_VIRTUAL)
        return;
    const QModelIndex parent = currentIndex();
    if (!m_model->insertRows(0, 1, parent))
        return;
    editFirstChild(parent);
}

// The new row goes in at row 0 of the shared parent, so it becomes the first of the siblings, not
// the neighbour of the current row. A store root is refused.
void ZCatalogView::onAddSiblingAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (!category || (category->getFlag() & ZCATEGORY_ROOT))
        return;
    const QModelIndex parent = currentIndex().parent();
    if (!m_model->insertRows(0, 1, parent))
        return;
    editFirstChild(parent);
}

void ZCatalogView::onAddVirtualAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (!category)
        return;
    QModelIndex parent = currentIndex();
    // With no current row the category is the default one, so its row is looked up by id to get a
    // parent that matches it.
    if (!parent.isValid())
        parent = findItemById(category->getUid());
    ZNoteStore* store = category->getStore();
    if (!parent.isValid() || !store)
        return;
    auto* virtualCategory = new ZNoteCategory;
    virtualCategory->setStore(store);
    virtualCategory->setName(tr("Virtual category"));
    virtualCategory->setParentUid(category->getUid());
    virtualCategory->setFlag(ZCATEGORY_VIRTUAL);
    if (!m_model->addOneVirtualRow(parent, virtualCategory))
        return;
    editFirstChild(parent);
}

// The empty parent id is what sets this apart from onAddVirtualAction(). The store is that of the
// current category, or the default store when there is none.
void ZCatalogView::onAddSuperAction()
{
    ZNoteSession* session = ZNoteSession::getInstance();
    ZNoteCategory* current = getCurrCategory();
    ZNoteStore* store = current ? current->getStore() : nullptr;
    if (!store)
        store = session->defaultStore;
    if (session->storeList.isEmpty() || !store)
        return;
    auto* category = new ZNoteCategory;
    category->setStore(store);
    category->setName(tr("Root category"));
    category->setParentUid(QString());
    category->setFlag(ZCATEGORY_VIRTUAL);
    if (!m_model->addSuperVirtualRow(category))
        return;
    // The row is found by id because its position among the top rows is not known here.
    const QModelIndex index = findItemById(category->getUid());
    if (index.isValid() && isTreeVisible())
        chooseAndEdit(index);
}

// Why the store keeps a category it was asked to delete, in the user's words.
QString ZCatalogView::deleteRefusalText(ZNoteCategory* category)
{
    const QString name = category->getName();
    ZNoteStore* store = category->getStore();
    // The special categories are tested before anything is counted: a trash that also holds notes
    // must be called the trash, not a category that could be deleted once emptied.
    if (category->getFlag() & ZCATEGORY_TRASH || category->getUid().startsWith(QLatin1String("trash")))
        return tr("\"%1\" is the trash of its note store and cannot be deleted.").arg(name);
    if (store && category->getUid() == store->getSetting(QStringLiteral("favorite_id")))
        return tr("\"%1\" holds the favourites of its note store and cannot be deleted.").arg(name);
    if (category->getFlag() & ZCATEGORY_ROOT)
        return tr("\"%1\" is the root of a note store and cannot be deleted. "
                  "UnLoad NoteStore closes the store instead.")
            .arg(name);
    const int notes = category->fetchNoteList().size();
    const int children = int(category->getChildNum());
    // Collects only what is there: 1 note and 3 children give "1 note and 3 sub-categories", 0 and
    // 3 give "3 sub-categories". With neither, the general refusal below is used.
    QStringList held;
    if (notes > 0)
        held << (notes == 1 ? tr("1 note") : tr("%1 notes").arg(notes));
    if (children > 0)
        held << (children == 1 ? tr("1 sub-category") : tr("%1 sub-categories").arg(children));
    if (held.isEmpty())
        return tr("The note store refused to delete \"%1\".").arg(name);
    // Both texts go in with one arg() call, so a category name that itself contains "%2" is not
    // filled in by the second text.
    return tr("\"%1\" still holds %2 and cannot be deleted. Move or delete them first.")
        .arg(name, held.join(tr(" and ")));
}

// Takes the category from the row alone. getCurrCategory() could fall back to the default
// category, and Delete with no row chosen must not touch that.
void ZCatalogView::onDeleteAction()
{
    const QModelIndex index = currentIndex();
    ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
    if (!category)
        return;
    if (m_model->removeRows(index.row(), 1, index.parent()))
        return;
    // What keeps the category is shown, and said.
    m_tree->expand(index);
    ZDialogProvider::instance()->warning(this, tr("Delete"), deleteRefusalText(category), QMessageBox::Ok,
                                         QMessageBox::Ok);
}

void ZCatalogView::onAddToFavoriteAction()
{
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    // Plain categories only: a root, link, virtual, locked or trash category has a flag other than
    // 0 and is passed over silently.
    if (!store || category->getFlag() != 0)
        return;
    const QString favoriteId = store->getSetting(QStringLiteral("favorite_id"));
    ZNoteCategory* favorite = store->loadCategory(favoriteId, false);
    if (!favorite && store->initFavoriteCategory())
        favorite = store->loadCategory(favoriteId, false);
    if (!favorite || !store->insertRelation(favorite->getUid(), category->getUid(), 1)) {
        ZWriteFailure::tell(this, tr("Add To Favorite"),
                            tr("\"%1\" could not be added to the favourites.").arg(category->getName()));
        return;
    }
    store->updateCategoryNoteNum(favorite);
    const QModelIndex favoriteIndex = findItemById(favoriteId);
    // The link is already stored at this point; without a row for the favourites there is just
    // nothing to redraw.
    if (!favoriteIndex.isValid())
        return;
    // The favourite shows what the store holds: its links read afresh. A
    // copy added by hand would show the new link twice and store a category
    // row of its own.
    m_model->reloadChildren(favoriteIndex);
    m_tree->expand(favoriteIndex);
}

void ZCatalogView::onVirtualCatalogMenuTriggered(const QModelIndex& index)
{
    // Read as ZThing, the pointer type buildContextMenu() fills the shortcut model with, and then
    // cast down; an entry that is no category gives null.
    auto* target = qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(index.data(ZItemRole)));
    ZNoteCategory* current = getCurrCategory();
    if (!target || !target->getStore() || !current)
        return;
    const QModelIndex row = findItemById(target->getUid());
    if (!row.isValid())
        return;
    auto* copy = new ZNoteCategory;
    *copy = *current;
    // Replaces all flags of the copy, so the link does not inherit a lock or virtual flag. The
    // current category keeps its own.
    copy->setFlag(ZCATEGORY_LINK);
    if (!m_model->addOneVirtualLink(row, copy))
        return;
    m_tree->expand(row);
}

void ZCatalogView::onLockNodeAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (!category)
        return;
    const QModelIndex index = currentIndex();
    const bool locked = category->getFlag() & ZCATEGORY_LOCKED;
    // A protected category is unlocked only with its password.
    if (locked && !unlockCategory(category))
        return;
    const int flag = category->getFlag();
    // Only the lock bit changes. A plain category goes from 0 to ZCATEGORY_LOCKED and back to 0,
    // the exact values buildContextMenu() compares with.
    category->setFlag(locked ? flag & ~ZCATEGORY_LOCKED : flag | ZCATEGORY_LOCKED);
    if (!category->save()) {
        // Puts the old flag back so that the object in memory agrees with what is stored.
        category->setFlag(flag);
        ZWriteFailure::tell(this, locked ? tr("Unlock") : tr("Lock"),
                            locked ? tr("\"%1\" could not be unlocked.").arg(category->getName())
                                   : tr("\"%1\" could not be locked.").arg(category->getName()));
        return;
    }
    // The row may be missing or belong to another object when the category came from the fallback.
    // Then the model is left alone and the children are dropped or fetched on the category itself.
    if (index.isValid() && m_model->categoryOf(index) == category) {
        if (locked) {
            m_model->reloadChildren(index);
            m_tree->expand(index);
        } else {
            // Closed before its children are unloaded, so the view is not left with an open row
            // whose children vanish.
            m_tree->collapse(index);
            m_model->unloadChildren(index);
        }
        emit m_model->dataChanged(index, index);
    } else if (!locked) {
        category->clearChild();
    } else {
        category->fetchSubCategorys();
    }
    onCategorylistPressed(index);
}

void ZCatalogView::onSetIconAction()
{
    const QString appDir = ZAppSettings::folderPath(ZAppSettings::UserData);
    // The built-in pictures first, then the user's own.
    QString path = ZIconEditorDialog::OpenGetIconFile(
        {QStringLiteral(":/custom/"), ZAppSettings::folderPath(ZAppSettings::CustomIcons) + QLatin1Char('/')}, this);
    if (path.isEmpty())
        return;
    ZNoteCategory* category = getCurrCategory();
    if (!category)
        return;
    // Icons under the user data folder are kept relative to it: with "/data/app",
    // "/data/app/icons/a.png" becomes "icons/a.png". The slash in the test keeps
    // "/data/app2/a.png" whole, and the +1 drops the slash itself.
    if (path.startsWith(appDir + QLatin1Char('/')))
        path = path.mid(appDir.size() + 1);
    ZNoteStore* store = category->getStore();
    // The icon of a store's own root is kept as a store setting, not saved with the category.
    // There the object changes only after the write; the other branch must set the icon before
    // save() and restore it on failure.
    if ((category->getFlag() & ZCATEGORY_ROOT) && store && store->getRootCategory()
        && store->getRootCategory()->getUid() == category->getUid()) {
        if (!store->setSetting(QStringLiteral("root_icon"), path)) {
            ZWriteFailure::tell(this, tr("Set Icon"), tr("The icon of \"%1\" could not be saved.").arg(category->getName()));
            return;
        }
        category->setIcon(path);
    } else {
        const QString previous = category->getIconDirect();
        category->setIcon(path);
        if (!category->save()) {
            category->setIcon(previous);
            ZWriteFailure::tell(this, tr("Set Icon"), tr("The icon of \"%1\" could not be saved.").arg(category->getName()));
            return;
        }
    }
    const QModelIndex index = currentIndex();
    if (index.isValid())
        emit m_model->dataChanged(index, index);
}

// Says something only when the store refuses the setting; with no category or no store it does
// nothing.
void ZCatalogView::onSetAsDefaultAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (category && category->getStore()
        && !category->getStore()->setSetting(QStringLiteral("default_category_id"), category->getUid()))
        ZWriteFailure::tell(this, tr("Set As Default"),
                            tr("\"%1\" could not be made the default category.").arg(category->getName()));
}

void ZCatalogView::onTreeChildDroped(const QModelIndex& index) { m_tree->expand(index); }

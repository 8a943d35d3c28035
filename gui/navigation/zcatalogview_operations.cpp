#include "zcatalogview.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztreeview.h"

#include <QDir>
#include <QScopedPointer>

void ZCatalogView::editFirstChild(const QModelIndex& parent)
{
    m_tree->expand(parent);
    if (!isTreeVisible())
        return;
    const QModelIndex child = m_model->index(0, 0, parent);
    if (!child.isValid())
        return;
    m_tree->selectionModel()->setCurrentIndex(child, QItemSelectionModel::ClearAndSelect);
    m_tree->edit(child);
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
    m_model->addOneVirtualRow(parent, virtualCategory);
    editFirstChild(parent);
}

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
    m_model->addSuperVirtualRow(category);
    const QModelIndex index = findItemById(category->getUid());
    if (index.isValid() && isTreeVisible()) {
        m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_tree->edit(index);
    }
}

void ZCatalogView::onDeleteAction()
{
    const QModelIndex index = currentIndex();
    if (!zExactPointer<ZNoteCategory>(index.data(ZItemRole)))
        return;
    if (!m_model->removeRows(index.row(), 1, index.parent()))
        m_tree->expand(index);
}

void ZCatalogView::onAddToFavoriteAction()
{
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store || category->getFlag() != 0)
        return;
    const QString favoriteId = store->getSetting(QStringLiteral("favorite_id"));
    ZNoteCategory* favorite = store->loadCategory(favoriteId, false);
    if (!favorite) {
        store->initFavoriteCategory();
        favorite = store->loadCategory(favoriteId, false);
    }
    if (!favorite)
        return;
    store->insertRelation(favorite->getUid(), category->getUid(), 1);
    store->updateCategoryNoteNum(favorite);
    const QModelIndex favoriteIndex = findItemById(favoriteId);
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
    auto* target = qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(index.data(ZItemRole)));
    ZNoteCategory* current = getCurrCategory();
    if (!target || !target->getStore() || !current)
        return;
    const QModelIndex row = findItemById(target->getUid());
    if (!row.isValid())
        return;
    auto* copy = new ZNoteCategory;
    *copy = *current;
    copy->setFlag(ZCATEGORY_LINK);
    m_model->addOneVirtualLink(row, copy);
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
    category->setFlag(locked ? category->getFlag() & ~ZCATEGORY_LOCKED : category->getFlag() | ZCATEGORY_LOCKED);
    category->save();
    if (index.isValid() && m_model->categoryOf(index) == category) {
        if (locked) {
            m_model->reloadChildren(index);
            m_tree->expand(index);
        } else {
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
    const QString appDir = ZAppSettings::appDirPath();
    QString path = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Set Icon"), appDir + QStringLiteral("/CustomIcons/"),
        tr("Icons (*.png *.svg *.ico *.xpm *.jpg)"));
    if (path.isEmpty())
        return;
    ZNoteCategory* category = getCurrCategory();
    if (!category)
        return;
    if (path.startsWith(appDir + QLatin1Char('/')))
        path = path.mid(appDir.size() + 1);
    ZNoteStore* store = category->getStore();
    if ((category->getFlag() & ZCATEGORY_ROOT) && store && store->getRootCategory()
        && store->getRootCategory()->getUid() == category->getUid()) {
        store->setSetting(QStringLiteral("root_icon"), path);
        category->setIcon(path);
    } else {
        category->setIcon(path);
        category->save();
    }
    const QModelIndex index = currentIndex();
    if (index.isValid())
        emit m_model->dataChanged(index, index);
}

void ZCatalogView::onSetAsDefaultAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (category && category->getStore())
        category->getStore()->setSetting(QStringLiteral("default_category_id"), category->getUid());
}

void ZCatalogView::onTreeChildDroped(const QModelIndex& index) { m_tree->expand(index); }

#include "zcatalogview.h"

#include "znotecatalogtreemodel.h"
#include "znotegui.h"
#include "znotecategory.h"

// Store-wide entries of the category view: the stores themselves are opened,
// closed and configured by the main window; the tree follows them.

void ZCatalogView::onStoreLoaded(ZNoteStore*) { resetTree(); }

void ZCatalogView::onUnLoadStoreAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (category && category->getStore() && m_mainGui) {
        m_mainGui->closeNoteStore(category->getStore());
        resetTree();
    }
}

void ZCatalogView::onAddStoreAction() {}
void ZCatalogView::onAddStorePostAction(const QString&) {}
void ZCatalogView::onLoadStoreAction() {}

void ZCatalogView::onLoadStore(const QString& path)
{
    if (m_mainGui && !path.isEmpty() && m_mainGui->loadNoteStore(path))
        resetTree();
}

void ZCatalogView::onBackupStoreAction() {}
void ZCatalogView::onConfigStoreAction() {}
void ZCatalogView::onStoreSnapshotAction() {}
void ZCatalogView::onWinCloseEvent() {}
void ZCatalogView::loadTreeViewExpandState() {}

/*
 * Gives the view an empty form: no child widgets, no current category, and notifications that
 * change nothing.
 */
#include "zcatalogview.h"

ZCatalogView::ZCatalogView(QWidget* parent)
    : QFrame(parent)
{
}

ZCatalogView::~ZCatalogView() = default;

ZNoteCategory* ZCatalogView::getCurrCategory() const
{
    return nullptr;
}

void ZCatalogView::collapseAll()
{
}

void ZCatalogView::onStoreLoaded(ZNoteStore* store)
{
    Q_UNUSED(store);
}

void ZCatalogView::onWinCloseEvent()
{
}

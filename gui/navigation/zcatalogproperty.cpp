/*
 * Binds the generic item page to categories by giving it fixed script texts; category() yields
 * null when the item held is no ZNoteCategory.
 */
#include "zcatalogproperty.h"

#include "znotecategory.h"

ZCatalogProperty::ZCatalogProperty(QWidget* parent)
    : ZItemPropertyPage(tr("Script for Note of this Category:"), QStringLiteral("category_display_style"),
                        QStringLiteral("(function(category){"), false, parent)
{
}

void ZCatalogProperty::setCategory(ZNoteCategory* category)
{
    setItem(category);
}

ZNoteCategory* ZCatalogProperty::category() const
{
    return qobject_cast<ZNoteCategory*>(item());
}

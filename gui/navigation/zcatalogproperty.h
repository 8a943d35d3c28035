#ifndef ZCATALOGPROPERTY_H
#define ZCATALOGPROPERTY_H

#include "zitempropertypage.h"

class ZNoteCategory;

// The property page of one category: icon, styled name, note count and the
// script the store runs for notes of this category.
class TOLVARNOTEGUI_EXPORT ZCatalogProperty : public ZItemPropertyPage
{
    Q_OBJECT
public:
    explicit ZCatalogProperty(QWidget* parent = nullptr);

    void setCategory(ZNoteCategory* category);
    ZNoteCategory* category() const;
};

#endif

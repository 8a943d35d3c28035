#ifndef ZTAGPROPERTY_H
#define ZTAGPROPERTY_H

#include "zitempropertypage.h"

class ZNoteTag;

// The property page of one tag: icon, styled name, note count and the
// script the store runs for notes given this tag.
class TOLVARNOTEGUI_EXPORT ZTagProperty : public ZItemPropertyPage
{
    Q_OBJECT
public:
    explicit ZTagProperty(QWidget* parent = nullptr);

    void setTag(ZNoteTag* tag);
    ZNoteTag* tag() const;
};

#endif

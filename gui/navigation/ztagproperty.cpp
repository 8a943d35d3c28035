#include "ztagproperty.h"

#include "znotetag.h"

// Unlike the category page, the tag page shows the body without its outer
// white space.
ZTagProperty::ZTagProperty(QWidget* parent)
    : ZItemPropertyPage(tr("Script for Note of this Tag:"), QStringLiteral("tag_display_style"),
                        QStringLiteral("(function(tag){"), true, parent)
{
}

void ZTagProperty::setTag(ZNoteTag* tag)
{
    setItem(tag);
}

ZNoteTag* ZTagProperty::tag() const
{
    return qobject_cast<ZNoteTag*>(item());
}

/*
 * Out-of-line definitions of RefCount's virtual destructor and the factory's constructor.
 */
#include "zdndtoolbuttonpreview.h"

RefCount::~RefCount() = default;

ZDNDToolButtonPreview::ZDNDToolButtonPreview(QObject* parent)
    : QObject(parent)
{
}

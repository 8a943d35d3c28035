/*
 * Links a widget to its tab descriptor through a dynamic property holding a plain pointer, which
 * setWidget() writes and fromWidget() reads back.
 */
#include "ztabmetadata.h"

#include <QWidget>

namespace {
const char kWidgetProperty[] = "ZTabMetaData";
}

ZTabMetaData::ZTabMetaData(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ZTabMetaData*>("ZTabMetaData*");
}

ZTabMetaData::~ZTabMetaData() = default;

void ZTabMetaData::setWidget(QWidget* wg)
{
    m_widget = wg;
    if (wg)
        wg->setProperty(kWidgetProperty, QVariant::fromValue<ZTabMetaData*>(this));
}

ZTabMetaData* ZTabMetaData::fromWidget(const QWidget* wg)
{
    if (!wg)
        return nullptr;
    const QVariant value = wg->property(kWidgetProperty);
    // A widget without the property gives an invalid variant, which fails this test too.
    if (value.userType() != qMetaTypeId<ZTabMetaData*>())
        return nullptr;
    return value.value<ZTabMetaData*>();
}

#include "zthing.h"

ZThing::ZThing()
    : QObject(nullptr)
{
}

ZThing::~ZThing() = default;

QString ZThing::getUid()
{
    return QString();
}

void ZThing::setUid(const QString& value)
{
    Q_UNUSED(value);
}

QString ZThing::getName()
{
    return QString();
}

void ZThing::setName(const QString& value)
{
    Q_UNUSED(value);
}

QString ZThing::getIcon()
{
    return QString();
}

void ZThing::setIcon(const QString& value)
{
    Q_UNUSED(value);
}

QVariant ZThing::getUserData(const QString& key)
{
    Q_UNUSED(key);
    return QVariant(QString::fromLatin1(""));
}

void ZThing::setUserData(const QString& key, const QVariant& value)
{
    Q_UNUSED(key);
    Q_UNUSED(value);
}

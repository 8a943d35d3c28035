#include "zuid.h"

#include <QUuid>

QString ZUid::create()
{
    return QUuid::createUuid().toString().right(35).left(34);
}

bool ZUid::isAssigned(const QString& uid)
{
    return uid.length() > 33;
}

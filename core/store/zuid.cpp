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

bool ZUid::isFileName(const QString& uid)
{
    return !uid.isEmpty() && !uid.contains(QLatin1Char('/')) && !uid.contains(QLatin1Char('\\'))
           && !uid.contains(QChar(0)) && uid != QLatin1String(".") && uid != QLatin1String("..");
}

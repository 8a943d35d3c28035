#ifndef ZJSONPARSER_H
#define ZJSONPARSER_H

#include "tolvarnotecore_global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// JSON text to and from QVariant maps, lists and scalars.
// The reader is lenient (commas optional, trailing text ignored); the writer
// produces a fixed, blank-padded layout: { "a" : 1 }, [ 1, 2 ].
class TOLVARNOTECORE_EXPORT ZJsonParser
{
public:
    static QVariant parse(const QString& json, bool& success);
    static QVariant parse(const QString& json);
    static QByteArray serialize(const QVariant& data, bool& success);
    static QByteArray serialize(const QVariant& data);
};

#endif

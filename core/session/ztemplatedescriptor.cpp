/*
 * Locates and reads the JSON descriptors behind note and store templates. A loader calls find() to
 * pick the file for the current language, then readRecord(), which runs read() and checks the
 * required fields.
 */
#include "ztemplatedescriptor.h"

#include "zappsettings.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QFile>
#include <QTextStream>

QString ZTemplateDescriptor::language()
{
    return ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
}

QStringList ZTemplateDescriptor::roots(ZAppSettings::Folder shipped, ZAppSettings::Folder user)
{
    QStringList folders{ZAppSettings::folderPath(shipped)};
    const QString own = ZAppSettings::folderPath(user);
    // Listing the same folder once avoids a second scan of it.
    if (own != folders.first())
        folders << own;
    return folders;
}

QString ZTemplateDescriptor::find(const QString& path, const QString& stem, QString* genericPath)
{
    const QString localised = path + QLatin1Char('/') + stem + QLatin1Char('_') + language()
                              + QStringLiteral(".json");
    const QString generic = path + QLatin1Char('/') + stem + QStringLiteral(".json");
    // Written before the existence checks, so the caller gets it whatever the result. For stem
    // "template" and language "de", template_de.json is tried first, then template.json.
    if (genericPath)
        *genericPath = generic;
    if (QFile::exists(localised))
        return localised;
    if (QFile::exists(generic))
        return generic;
    return QString();
}

ZTemplateDescriptor::ReadResult ZTemplateDescriptor::read(const QString& file, Decoding decoding,
                                                          QVariantMap* map)
{
    QFile descriptor(file);
    if (!descriptor.open(QIODevice::ReadOnly))
        return OpenFailed;
    QString text;
    if (decoding == TextStream) {
        QTextStream in(&descriptor);
        // The stream still detects a UTF-16 or UTF-32 byte order mark and then decodes by that
        // instead of this codec; the DirectUtf8 branch has no such detection.
        in.setCodec("utf-8");
        text = in.readAll();
    } else {
        text = QString::fromUtf8(descriptor.readAll());
    }
    descriptor.close();

    bool ok = false;
    const QVariant value = ZJsonParser::parse(text, ok);
    // Valid JSON whose top level is not an object, such as an array, counts as a parse failure,
    // and map stays untouched.
    if (!ok || value.type() != QVariant::Map)
        return ParseFailed;
    *map = value.toMap();
    return Read;
}

bool ZTemplateDescriptor::readRecord(const QString& file, Decoding decoding, const char* kind,
                                     QVariantMap* map)
{
    switch (read(file, decoding, map)) {
    case OpenFailed:
        ZLOG_WARN() << QByteArray("open ").append(kind).append(" error:").constData() << file;
        return false;
    case ParseFailed:
        ZLOG_WARN() << QByteArray("parse ").append(kind).append(" error:").constData() << file;
        return false;
    case Read:
        break;
    }
    // A missing key yields an invalid variant and so an empty string, which covers absent and
    // empty values in one test. This refusal is not logged, and map has been filled by then.
    return !map->value(QStringLiteral("templeName")).toString().isEmpty()
           && !map->value(QStringLiteral("templeIcon")).toString().isEmpty();
}

/*
 * Copies attached files into a store's attachments folder and turns the addresses kept in records
 * back into paths there. copyIn is the way in: it adjusts the source's name with storedName, asks
 * freeName for one not in use, copies the file and returns the bare name, which the caller wraps
 * with dest for the record. resolve is the way back from such an address to a path. No state is
 * kept between calls, and an empty string stands for failure.
 */
#include "zattachfiles.h"

#include "zextdata.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "zpathguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace {

const int kMaxNameTries = 99;

} // namespace

QString ZAttachFiles::folder(ZNoteStore* store)
{
    return store ? store->getStoreRootPath() + QStringLiteral("/attachments") : QString();
}

QString ZAttachFiles::dest(const QString& storedName)
{
    return QStringLiteral("note://") + ZNote::noteResourceHost() + QStringLiteral("/attachments/") + storedName;
}

// In the address dest() builds, # and ? would end the path, and % would be taken for an escape
// when resolve() decodes it. The loop turns "a#1%.txt" into "a_1_.txt".
QString ZAttachFiles::storedName(const QString& fileName)
{
    QString name = ZPathGuard::fileName(fileName, QStringLiteral("attachment"));
    for (QChar& c : name) {
        if (c == QLatin1Char('#') || c == QLatin1Char('?') || c == QLatin1Char('%') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name;
}

QString ZAttachFiles::freeName(const QString& folder, const QString& name, const QSet<QString>& taken)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)) && !taken.contains(name))
        return name;
    // The number goes before the last suffix: "a.tar.gz" is tried as "a.tar_1.gz". A leading dot
    // starts no suffix (dot is 0), so ".profile" becomes ".profile_1".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + suffix;
        if (!QFileInfo::exists(dir.filePath(candidate)) && !taken.contains(candidate))
            return candidate;
    }
    return QString();
}

QString ZAttachFiles::resolve(ZNoteStore* store, const QString& dest)
{
    if (!store)
        return QString();
    // Decoding comes before the checks so that an escaped separator is seen: a last part
    // "..%2Fa.txt" becomes "../a.txt" and is refused for its slash.
    const QString name = QUrl::fromPercentEncoding(dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    const QString base = folder(store);
    const QString path = base + QLatin1Char('/') + name;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !ZPathGuard::isBelow(path, base)) {
        ZLOG_WARN() << "attachment refused:" << dest;
        return QString();
    }
    return path;
}

QString ZAttachFiles::copyIn(ZNoteStore* store, const QString& source)
{
    const QFileInfo from(source);
    const QString base = folder(store);
    if (base.isEmpty() || !from.isFile() || !from.isReadable() || !QDir().mkpath(base)) {
        ZLOG_WARN() << "attachment not copied:" << source;
        return QString();
    }
    // A name a record holds is taken also while its file has not come
    // down from another copy yet.
    QSet<QString> recorded;
    for (ZExtData* record : store->queryExtDataBySrc(QString(), ZEXTDATA_ATTACHMENT)) {
        const QString dest = record->getDest();
        const QString last = dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1);
        // An address may hold its name escaped, so both spellings count as taken: "a%20b.txt" also
        // blocks "a b.txt".
        recorded << last << QUrl::fromPercentEncoding(last.toUtf8());
        record->deleteLater();
    }
    const QString name = freeName(base, storedName(from.fileName()), recorded);
    if (name.isEmpty()) {
        ZLOG_WARN() << "no free attachment name:" << from.fileName();
        return QString();
    }
    const QString target = base + QLatin1Char('/') + name;
    // QFile::copy never replaces a file and leaves nothing when it fails.
    if (!QFile::copy(source, target)) {
        ZLOG_WARN() << "attachment not copied:" << source << target;
        return QString();
    }
    // A copy whose length differs from the source's is removed again, so the caller gets no name
    // for a file cut short.
    if (QFileInfo(target).size() != from.size()) {
        ZLOG_WARN() << "attachment copy incomplete:" << source << target;
        QFile::remove(target);
        return QString();
    }
    return name;
}

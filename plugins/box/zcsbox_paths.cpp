// Path resolution of the Box provider: path rules, the id and etag caches
// and the folder listings that fill them.
#include "zcsbox.h"

#include "zcsfileinfo.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QNetworkRequest>

namespace {

const int kPageSize = 100;

// The slash is part of the prefix test so that a sibling does not pass: with the root "/App",
// "/App/x" is rooted and "/App2/x" is not.
bool isRooted(const QString& path)
{
    const QString root = ZCSBox::appRoot();
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

// Cache keys carry no trailing slash: "/A/" becomes "/A", while "/" is kept as the key of the top
// level.
QString ZCSBox::keyOf(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) && path.size() > 1 ? path.left(path.size() - 1) : path;
}

QString ZCSBox::rootedForListing(const QString& path)
{
    return isRooted(path) ? path : appRoot() + path;
}

QString ZCSBox::rooted(const QString& path)
{
    if (isRooted(path))
        return path;
    return path.startsWith(QLatin1Char('/')) ? appRoot() + path : appRoot() + QLatin1Char('/') + path;
}

QString ZCSBox::rootedUpload(const QString& localFile, const QString& cloudFolder)
{
    const QString name = localFile.mid(localFile.lastIndexOf(QLatin1Char('/')) + 1);
    const QString path = childPath(cloudFolder, name);
    return isRooted(path) ? path : appRoot() + path;
}

// Keeps the caches in step for one entry: a path that was a folder and is now a file leaves
// folders, and the gone mark is lifted so that requestMetadata() asks about it again.
void ZCSBox::remember(const QString& path, const QString& id, const QString& etag, bool isFolder)
{
    fileIds.insert(path, id);
    etags.insert(path, etag);
    goneFiles.remove(path);
    if (isFolder)
        folders.insert(path);
    else
        folders.remove(path);
}

// Drops a path and what is cached beneath it. With knownGone the parent's listing already reflects
// the loss and stays valid; otherwise it is dropped too, so that the next lookup lists the parent
// again.
void ZCSBox::forget(const QString& path, bool knownGone)
{
    const QString key = keyOf(path);
    // The top entry has to survive, as getFileId() needs its id to list the first level. When "/"
    // itself is listed, the stale scan in fetchFolder() also picks up the key "/", and this return
    // keeps it.
    if (key == QLatin1String("/") || key.isEmpty())
        return;
    // The slash limits the match to real descendants: forgetting "/a/b" drops "/a/b/c" but leaves
    // "/a/bc".
    const QString below = key + QLatin1Char('/');
    auto drop = [&](QMap<QString, QString>& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (it.key() == key || it.key().startsWith(below))
                it = map.erase(it);
            else
                ++it;
        }
    };
    drop(fileIds);
    drop(etags);
    for (auto it = folders.begin(); it != folders.end();) {
        if (*it == key || it->startsWith(below))
            it = folders.erase(it);
        else
            ++it;
    }
    for (auto it = listedFolders.begin(); it != listedFolders.end();) {
        if (*it == key || it->startsWith(below))
            it = listedFolders.erase(it);
        else
            ++it;
    }
    if (knownGone)
        return;
    // The parent's listing was wrong about this child.
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    forgetListing(slash > 0 ? key.left(slash) : QStringLiteral("/"));
}

// Resolves a path by walking up to an ancestor whose id is cached, then listing downwards. For
// "/A/b.txt" with only the id of "/" known, the inner call for "/A" lists "/", then "/A" is listed
// and the id is read from the cache. An empty result means that the path or one of its ancestors
// has no known id.
QString ZCSBox::getFileId(const QString& path)
{
    const QString key = path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
    const auto known = fileIds.constFind(key);
    if (known != fileIds.constEnd())
        return known.value();
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    const QString parent = slash > 0 ? key.left(slash) : QStringLiteral("/");
    if (slash > 0 && getFileId(parent).isEmpty())
        return QString();
    // A folder listed completely already told us which children it has.
    if (!listedFolders.contains(parent))
        listFolder(parent);
    return fileIds.value(key);
}

// Reads the pages first and caches children only afterwards, so a failure part way adds none of
// them. False means the listing failed, and entries may then hold pages already read; true also
// covers a listing cut short, which is not recorded in listedFolders.
bool ZCSBox::fetchFolder(const QString& key, const QString& id, QList<QVariantMap>* entries)
{
    ++m_listings;
    int offset = 0;
    // Starting at one page lets the loop run before the real total is known. With a total_count of
    // 250 the offsets are 0, 100 and 200, and 300 ends the loop; with 0 a single request is made.
    int total = kPageSize;
    bool complete = true;
    while (offset < total) {
        QNetworkRequest request = apiRequest(apiBase(),
                                             QStringLiteral("/2.0/folders/%1/items?limit=%2&offset=%3")
                                                 .arg(id)
                                                 .arg(kPageSize)
                                                 .arg(offset),
                                             "application/json");
        addAccessTokenHead(&request);
        ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
        const Reply reply = send("GET", request);
        if (!reply.succeeded()) {
            ZLOG_WARN() << "box error:" << QString::fromUtf8(reply.body) << reply.status;
            if (reply.status == 404)
                forget(key);
            onNetworkErrorRcved(reply.status, QString::fromUtf8(reply.body));
            return false;
        }
        bool ok = false;
        const QVariantMap page = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
        if (!ok) {
            // Nothing read: no answer about what the folder holds.
            stat->errorRequest++;
            return false;
        }
        total = page.value(QStringLiteral("total_count")).toInt();
        const QVariantList items = page.value(QStringLiteral("entries")).toList();
        for (const QVariant& item : items) {
            const QVariantMap entry = item.toMap();
            if (!entry.isEmpty())
                entries->append(entry);
        }
        // A page that brings nothing cannot reach the total.
        if (items.isEmpty() && offset < total) {
            complete = false;
            break;
        }
        offset += kPageSize;
    }

    // Cache every child; children cached before but no longer listed are gone.
    QSet<QString> seen;
    for (const QVariantMap& entry : qAsConst(*entries)) {
        ZcsFileInfo info;
        parseFileFromMap(&info, entry, key);
        ZLOG_DEBUG() << "box file:" << info.path() << " " << info.id();
        if (info.id().isEmpty())
            continue;
        remember(info.path(), info.id(), info.etag(), info.isDir());
        seen.insert(info.path());
    }
    if (!complete) {
        // What the listing lacks may be there or not: the folder is not
        // known whole, and the caller is told through the statistics.
        ZLOG_WARN() << "box listing not finished:" << key << entries->size() << total;
        stat->errorRequest++;
        listedFolders.remove(key);
        return true;
    }
    const QString prefix = key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/');
    QStringList stale;
    // Only direct children are compared: for the prefix "/A/", the key "/A/x/y" leaves "x/y" and
    // is skipped, yet it goes when forget() drops "/A/x". The paths are collected first because
    // forget() erases from fileIds, which would invalidate this iterator.
    for (auto it = fileIds.constBegin(); it != fileIds.constEnd(); ++it) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/'))
            && !seen.contains(it.key()))
            stale << it.key();
    }
    for (const QString& path : qAsConst(stale))
        forget(path, true);
    listedFolders.insert(key);
    return true;
}

// Serves to fill the caches: the entries are discarded and the caller looks up what it needs
// afterwards, so a failure shows up as a missing id.
void ZCSBox::listFolder(QString path)
{
    stat->totalRequest++;
    const QString key = keyOf(path);
    const QString id = fileIds.value(key);
    if (id.isEmpty())
        return;
    QList<QVariantMap> entries;
    fetchFolder(key, id, &entries);
}

// Returns an empty string when the path has no id or its file cannot be read, an empty list when a
// folder listing fails, one item for a file, and for a folder the folder itself followed by its
// children.
QVariant ZCSBox::requestMetadata(QString path)
{
    stat->totalRequest++;
    registerMetaTypes();
    const QString listed = rootedForListing(path);
    const QString key = keyOf(listed);
    // A path found gone is answered without a request until a listing names it again and
    // remember() lifts the mark.
    if (goneFiles.contains(key) && !fileIds.contains(key))
        return QVariant(QString());
    const QString id = getFileId(listed);
    if (id.isEmpty())
        return QVariant(QString());
    if (!folders.contains(key)) {
        // A file is asked of the service by its id (the folder endpoint
        // knows folders only): the listing that named it may be out of date.
        QNetworkRequest request = apiRequest(apiBase(), QStringLiteral("/2.0/files/%1").arg(id), "application/json");
        addAccessTokenHead(&request);
        ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
        const Reply reply = send("GET", request);
        if (reply.complete && reply.status == 404) {
            // Gone since it was listed: nothing there, which is an answer.
            forget(key);
            goneFiles.insert(key);
            return QVariant(QString());
        }
        bool ok = false;
        // A failed reply leaves ok false, so it takes the same error path as an unreadable body.
        const QVariantMap item =
            reply.succeeded() ? ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap() : QVariantMap();
        if (!ok || item.isEmpty()) {
            ZLOG_WARN() << "box error:" << QString::fromUtf8(reply.body) << reply.status;
            onNetworkErrorRcved(reply.status, QString::fromUtf8(reply.body));
            return QVariant(QString());
        }
        auto* file = new ZcsFileInfo(nullptr);
        file->m_path = key;
        file->m_id = id;
        const QString etag = item.value(QStringLiteral("etag")).toString();
        if (!etag.isEmpty())
            etags.insert(key, etag);
        file->m_etag = etags.value(key);
        file->m_bytes = item.value(QStringLiteral("size")).toLongLong();
        // The object has no parent and no pointer to it is kept here, so its lifetime passes to
        // whoever receives the variant.
        return QVariantList{QVariant::fromValue(file)};
    }

    QList<QVariantMap> entries;
    QVariantList items;
    if (!fetchFolder(keyOf(listed), id, &entries))
        return items;
    // Item 0 is the folder itself; the folder endpoint answers only for one.
    auto* folder = new ZcsFileInfo(nullptr);
    folder->m_path = listed;
    folder->m_id = fileIds.value(listed);
    folder->m_isDir = true;
    items << QVariant::fromValue(folder);
    for (const QVariantMap& entry : qAsConst(entries)) {
        auto* info = new ZcsFileInfo(nullptr);
        parseFileFromMap(info, entry, listed);
        if (info->id().isEmpty()) {
            delete info;
            continue;
        }
        items << QVariant::fromValue(info);
    }
    return items;
}

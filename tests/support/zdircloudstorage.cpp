/*
 * Answers cloud storage requests out of a local folder tree. A request about an item first passes
 * begin(), which logs it, waits and applies the offline switch and the failing paths; localPath()
 * then turns cloud paths into local ones, and done() or fail() shapes the outcome of the file
 * operations. Listings take the facts of an item from entryMap() and make records of them in
 * parseFileFromMap(). The MD5 digest found there becomes a file's etag, and requestUpload()
 * computes it again to tell whether a file has changed, so both must stay alike.
 */
#include "zdircloudstorage.h"

#include "zcsaccount.h"
#include "zcsfileinfo.h"
#include "zfilewriter.h"
#include "zlog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// For "/a/b.txt" the last slash is at 2, so the text from 3 on is "b.txt". Without a slash
// lastIndexOf() gives -1 and the whole string comes back.
QString lastSegment(const QString& cloudPath)
{
    return cloudPath.mid(cloudPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString childPath(const QString& folder, const QString& name)
{
    // The root already ends in a slash: "/" and "a" make "/a", while "/x" and "a" make "/x/a".
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

bool copyRecursively(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    // Without QDir::Hidden the hidden files of a folder would be missing from its copy.
    const QStringList entries = QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (!copyRecursively(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry))
            return false;
    }
    return true;
}

// Collects the facts of one item under the keys that parseFileFromMap() reads, so a key renamed
// here must be renamed there too. A file is read whole for its digest; a folder, or a file that
// can't be opened, gets no "hash".
QMap<QString, QVariant> entryMap(const QFileInfo& file)
{
    QMap<QString, QVariant> map;
    map.insert(QStringLiteral("name"), file.fileName());
    map.insert(QStringLiteral("isDir"), file.isDir());
    map.insert(QStringLiteral("bytes"), file.isDir() ? 0 : file.size());
    map.insert(QStringLiteral("modified"), file.lastModified().toUTC().toString(Qt::ISODateWithMs));
    if (file.isFile()) {
        QFile content(file.filePath());
        if (content.open(QIODevice::ReadOnly)) {
            map.insert(QStringLiteral("hash"),
                       QString::fromLatin1(QCryptographicHash::hash(content.readAll(), QCryptographicHash::Md5).toHex()));
        }
    }
    return map;
}

} // namespace

// cleanPath() drops a trailing slash, on which joins such as m_root + "/a" and the comparisons
// with m_root rely. The folder is made at once, so that checkAvailable() can find it.
ZDirCloudStorage::ZDirCloudStorage(const QString& rootDir, const QString& provider, QObject* parent)
    : ZCloudStorage(parent), m_root(QDir::cleanPath(rootDir)), m_provider(provider)
{
    QDir().mkpath(m_root);
}

ZDirCloudStorage::~ZDirCloudStorage()
{
    delete m_account;
}

// Brings a cloud path into the one form in which paths are compared: "/a//b/" becomes "/a/b" and
// "//" becomes "/". A refused path gives an empty string with ok false; a relative one such as
// "a/b" is refused as well.
QString ZDirCloudStorage::normalised(const QString& cloudPath, bool* ok)
{
    *ok = false;
    if (!cloudPath.startsWith(QLatin1Char('/')) || cloudPath.contains(QLatin1Char('\\'))
        || cloudPath.contains(QChar(0)))
        return QString();
    QStringList kept;
    const QStringList segments = cloudPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        // Dot segments are refused rather than resolved, since m_root + "/../x" would name
        // something outside the root.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
        kept << segment;
    }
    *ok = true;
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QString ZDirCloudStorage::localPath(const QString& cloudPath) const
{
    bool ok = false;
    const QString path = normalised(cloudPath, &ok);
    if (!ok)
        return QString();
    // The root maps to m_root with no slash added, so that move, copy and delete can recognise it
    // by a plain comparison.
    return path == QLatin1String("/") ? m_root : m_root + path;
}

void ZDirCloudStorage::addFailingPath(const QString& cloudPath)
{
    bool ok = false;
    const QString path = normalised(cloudPath, &ok);
    m_failingPaths << (ok ? path : cloudPath);
}

// The call is logged and counted before anything can stop it, so a failed request shows up in
// calls() too. False counts no error yet: the caller has to go on to fail().
bool ZDirCloudStorage::begin(const QString& operation, const QStringList& args, const QStringList& paths)
{
    m_calls << (QStringList(operation) + args).join(QLatin1Char(' '));
    ++stat->totalRequest;
    // Other events run during the wait, so a test can switch the storage offline or add a failing
    // path meanwhile; both are looked at afterwards.
    if (m_delay > 0) {
        QEventLoop loop;
        QTimer::singleShot(m_delay, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (m_offline)
        return false;
    for (const QString& raw : paths) {
        bool ok = false;
        const QString path = normalised(raw, &ok);
        if (!ok)
            continue;
        for (const QString& failing : qAsConst(m_failingPaths)) {
            // The added slash keeps the match to whole segments: failing "/a" stops "/a" and
            // "/a/b" but not "/ab". The root is used as it is, because no normalised path starts
            // with "//".
            if (path == failing || path.startsWith(failing == QLatin1String("/") ? failing : failing + QLatin1Char('/')))
                return false;
        }
    }
    return true;
}

// Under silent answers the caller gets the same invalid value as from done(), so only the error
// count and the log tell a failure from a success.
QVariant ZDirCloudStorage::fail(const QString& operation, const QString& reason)
{
    ++stat->errorRequest;
    ZLOG_WARN() << "dir error:" << operation.toUtf8().constData() << reason << 0;
    return m_silent ? QVariant() : QVariant(false);
}

QVariant ZDirCloudStorage::done() const
{
    return m_silent ? QVariant() : QVariant(true);
}

// Like the two calls below, this leaves a log entry and skips begin(), so there is no count, delay
// or offline check.
void ZDirCloudStorage::requestOauthRequesttoken()
{
    m_calls << QStringLiteral("requestOauthRequesttoken");
}

void ZDirCloudStorage::requestOauthAccesstoken()
{
    m_calls << QStringLiteral("requestOauthAccesstoken");
}

void ZDirCloudStorage::requestOauthRefreshtoken()
{
    m_calls << QStringLiteral("requestOauthRefreshtoken");
}

// No paths are passed to begin(), so failing paths don't matter here. The account object is made
// once and refilled later, which keeps a pointer from getAccountInfo() valid until the storage is
// deleted.
QVariant ZDirCloudStorage::requestAccountInfo()
{
    if (!begin(QStringLiteral("requestAccountInfo"), {}, {}))
        return fail(QStringLiteral("requestAccountInfo"), QStringLiteral("offline"));
    if (!m_account)
        m_account = new ZcsAccount;
    m_account->m_displayName = getDisplayName();
    m_account->m_email = getUserUid();
    return QVariant(true);
}

ZcsAccount* ZDirCloudStorage::getAccountInfo()
{
    // When this first request fails, null is returned and the next call tries again.
    if (!m_account)
        requestAccountInfo();
    return m_account;
}

QVariant ZDirCloudStorage::checkAvailable()
{
    // A failing path below the root doesn't make the storage unavailable, since the path asked for
    // is "/" itself.
    const bool ok = begin(QStringLiteral("checkAvailable"), {}, {QStringLiteral("/")}) && QFileInfo(m_root).isDir();
    // Reset before fail() counts, so that a failed check leaves one error and a passed one leaves
    // none.
    stat->errorRequest = 0;
    stat->disabled = !ok;
    if (!ok)
        return fail(QStringLiteral("checkAvailable"), QStringLiteral("unavailable"));
    return QVariant(true);
}

void ZDirCloudStorage::parseFileFromMap(ZcsFileInfo* info, const QMap<QString, QVariant>& map,
                                        const QString& parentPath)
{
    if (!info)
        return;
    const QString name = map.value(QStringLiteral("name")).toString();
    // Without a name the record stands for parentPath itself, which infoFor() uses for the first
    // item of a listing.
    info->m_path = name.isEmpty() ? parentPath : childPath(parentPath, name);
    info->m_id = info->m_path;
    info->m_isDir = map.value(QStringLiteral("isDir")).toBool();
    info->m_bytes = map.value(QStringLiteral("bytes")).toLongLong();
    info->m_modified = map.value(QStringLiteral("modified")).toString();
    info->m_revisionHash = map.value(QStringLiteral("hash")).toString();
    // Folders have no digest, so the time of their last change serves as their etag.
    info->m_etag = info->m_revisionHash.isEmpty() ? info->m_modified : info->m_revisionHash;
}

ZcsFileInfo* ZDirCloudStorage::infoFor(const QString& cloudPath) const
{
    ZcsFileInfo* info = new ZcsFileInfo;
    QMap<QString, QVariant> map = entryMap(QFileInfo(localPath(cloudPath)));
    // With the name left in, the item "/a" would get the path "/a/a".
    map.remove(QStringLiteral("name"));
    const_cast<ZDirCloudStorage*>(this)->parseFileFromMap(info, map, cloudPath);
    return info;
}

// Keeps three outcomes apart: an invalid value for a failure, an empty list for a missing item,
// and otherwise a list that starts with the item itself. fail() is called for its count and log;
// its answer is dropped.
QVariant ZDirCloudStorage::requestMetadata(QString path)
{
    const QString op = QStringLiteral("requestMetadata");
    if (!begin(op, {path}, {path})) {
        fail(op, path);
        return QVariant();
    }
    bool ok = false;
    const QString cloudPath = normalised(path, &ok);
    const QFileInfo local(localPath(path));
    if (!ok) {
        fail(op, QStringLiteral("no such item: ") + path);
        return QVariant();
    }
    QVariantList list;
    // Like the services: a path that is not there is answered, not failed.
    if (!local.exists())
        return list;
    list << QVariant::fromValue(infoFor(cloudPath));
    if (local.isDir()) {
        const QFileInfoList children = QDir(local.filePath())
                                           .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                          QDir::Name);
        for (const QFileInfo& child : children) {
            ZcsFileInfo* info = new ZcsFileInfo;
            parseFileFromMap(info, entryMap(child), cloudPath);
            list << QVariant::fromValue(info);
        }
    }
    return list;
}

// The second path is the folder that receives the item, and it must exist: moving "/a/x.txt" to
// "/b" makes "/b/x.txt".
QVariant ZDirCloudStorage::requestMove(QString from, QString to)
{
    const QString op = QStringLiteral("requestMove");
    if (!begin(op, {from, to}, {from, to}))
        return fail(op, from);
    const QString source = localPath(from);
    const QString folder = localPath(to);
    if (source.isEmpty() || folder.isEmpty() || source == m_root || !QFileInfo::exists(source)
        || !QFileInfo(folder).isDir())
        return fail(op, from + QStringLiteral(" -> ") + to);
    const QString target = folder + QLatin1Char('/') + lastSegment(source);
    // Refusing a taken name also covers a move into the folder where the item already is.
    if (QFileInfo::exists(target) || !QDir().rename(source, target))
        return fail(op, from + QStringLiteral(" -> ") + to);
    return done();
}

QVariant ZDirCloudStorage::requestCopy(QString from, QString to)
{
    const QString op = QStringLiteral("requestCopy");
    if (!begin(op, {from, to}, {from, to}))
        return fail(op, from);
    const QString source = localPath(from);
    const QString folder = localPath(to);
    if (source.isEmpty() || folder.isEmpty() || source == m_root || !QFileInfo::exists(source)
        || !QFileInfo(folder).isDir())
        return fail(op, from + QStringLiteral(" -> ") + to);
    const QString target = folder + QLatin1Char('/') + lastSegment(source);
    // For a folder the check for a taken name matters most, since copyRecursively() would merge
    // into an existing one.
    if (QFileInfo::exists(target) || !copyRecursively(source, target))
        return fail(op, from + QStringLiteral(" -> ") + to);
    return done();
}

QVariant ZDirCloudStorage::requestDelete(QString cloudPath)
{
    const QString op = QStringLiteral("requestDelete");
    if (!begin(op, {cloudPath}, {cloudPath}))
        return fail(op, cloudPath);
    const QString local = localPath(cloudPath);
    const QFileInfo info(local);
    // The root is refused because removeRecursively() would take the whole storage away. Deleting
    // a missing item is a failure.
    if (local.isEmpty() || local == m_root || !info.exists())
        return fail(op, cloudPath);
    const bool removed = info.isDir() ? QDir(local).removeRecursively() : QFile::remove(local);
    return removed ? done() : fail(op, cloudPath);
}

QVariant ZDirCloudStorage::requestCreateFolder(QString cloudPath)
{
    const QString op = QStringLiteral("requestCreateFolder");
    if (!begin(op, {cloudPath}, {cloudPath}))
        return fail(op, cloudPath);
    const QString local = localPath(cloudPath);
    // An existing folder is a success, as mkpath() accepts it, and missing parents are made on the
    // way. A file in its place is a failure.
    if (local.isEmpty() || (QFileInfo::exists(local) && !QFileInfo(local).isDir()) || !QDir().mkpath(local))
        return fail(op, cloudPath);
    return done();
}

QVariant ZDirCloudStorage::requestShares(QString cloudPath)
{
    const QString op = QStringLiteral("requestShares");
    if (!begin(op, {cloudPath}, {cloudPath}))
        return fail(op, cloudPath);
    const QString local = localPath(cloudPath);
    if (local.isEmpty() || !QFileInfo::exists(local))
        return fail(op, cloudPath);
    return QVariant(QUrl::fromLocalFile(local).toString());
}

QVariant ZDirCloudStorage::requestUpload(QString localFile, QString cloudFolder, bool overwrite)
{
    const QString op = QStringLiteral("requestUpload");
    const QString name = QFileInfo(localFile).fileName();
    const QString cloudTarget = childPath(cloudFolder, name);
    // Both paths are given, so a failing path can block a single file and not just its folder.
    if (!begin(op, {localFile, cloudFolder, overwrite ? QStringLiteral("true") : QStringLiteral("false")},
               {cloudFolder, cloudTarget}))
        return fail(op, cloudTarget);
    QElapsedTimer clock;
    clock.start();
    const QString folder = localPath(cloudFolder);
    QFile source(localFile);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !source.open(QIODevice::ReadOnly))
        return fail(op, cloudTarget);
    const QString target = folder + QLatin1Char('/') + name;
    if (QFileInfo(target).isDir() || (QFileInfo::exists(target) && !overwrite))
        return fail(op, cloudTarget);
    if (m_matching && m_conditional) {
        // The file must still be the one the etag names.
        QFile current(target);
        const QString digest = current.open(QIODevice::ReadOnly)
                                   ? QString::fromLatin1(
                                         QCryptographicHash::hash(current.readAll(), QCryptographicHash::Md5).toHex())
                                   : QString();
        // A target that is missing can't be opened, which leaves the digest empty and fails the
        // match; a file deleted meanwhile is therefore not created anew.
        if (digest.isEmpty() || digest != m_ifMatch)
            return fail(op, QStringLiteral("changed since its etag was read: ") + cloudTarget);
    }
    const QByteArray bytes = source.readAll();
    // Written whole or not at all, as the providers write.
    if (!ZFileWriter::writeFile(target, bytes))
        return fail(op, cloudTarget);
    stat->uploadKBytes += bytes.size() * 0.0009765625f;
    stat->uploadMSecs += float(clock.elapsed());
    return done();
}

// The etag reaches requestUpload() through members, as its parameters don't include one.
// m_matching has to be cleared afterwards, or later plain uploads would be compared too. The log
// shows a requestUpload entry and none under this name.
QVariant ZDirCloudStorage::requestUploadIfMatch(QString localFile, QString cloudFolder, QString etag)
{
    m_matching = true;
    m_ifMatch = etag;
    const QVariant reply = requestUpload(localFile, cloudFolder, true);
    m_matching = false;
    return reply;
}

// The size is logged but not compared with what is read.
QVariant ZDirCloudStorage::requestDownload(QString cloudPath, QString localFolder, int size)
{
    const QString op = QStringLiteral("requestDownload");
    if (!begin(op, {cloudPath, localFolder, QString::number(size)}, {cloudPath}))
        return fail(op, cloudPath);
    QElapsedTimer clock;
    clock.start();
    const QString source = localPath(cloudPath);
    QFile in(source);
    if (source.isEmpty() || !QFileInfo(source).isFile() || !QFileInfo(localFolder).isDir()
        || !in.open(QIODevice::ReadOnly))
        return fail(op, cloudPath);
    QByteArray bytes = in.readAll();
    // A truncated download still counts as a success: with a limit of 10, a file of 25 bytes
    // arrives with 10, while one of 5 bytes is left alone.
    if (m_truncateTo >= 0 && bytes.size() > m_truncateTo)
        bytes.truncate(m_truncateTo);
    // Written beside the target and renamed over it when complete, as the
    // providers write: a write that fails (a full disk) leaves no file.
    if (!ZFileWriter::writeFile(localFolder + QLatin1Char('/') + lastSegment(cloudPath), bytes))
        return fail(op, cloudPath);
    stat->downloadKBytes += bytes.size() * 0.0009765625f;
    stat->downloadMSecs += float(clock.elapsed());
    return done();
}

// The values are kept for minTimeOut() and maxTimeOut(); the wait in begin() doesn't depend on
// them.
void ZDirCloudStorage::setTimeOutSetting(int minSeconds, int maxSeconds)
{
    m_calls << QStringLiteral("setTimeOutSetting %1 %2").arg(minSeconds).arg(maxSeconds);
    m_minTimeOut = minSeconds;
    m_maxTimeOut = maxSeconds;
}

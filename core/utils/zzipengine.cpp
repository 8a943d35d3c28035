#include "zzipengine.h"

#include "archive.h"
#include "zfilewriter.h"
#include "zipsalvage.h"
#include "zlog.h"
#include "zregularfile.h"
#include "znotelocationresolver.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QUrl>

namespace {

// Reads a whole file; false when it cannot be opened or reads short.
bool readWholeFile(const QString& filePath, QByteArray* bytes)
{
    QFile file;
    if (!ZRegularFile::open(file, filePath))
        return false;
    const qint64 expected = file.size();
    *bytes = file.readAll();
    file.close();
    return bytes->size() == expected;
}

// Gives up a write to an archive file: nothing of it reaches the file, so an
// image whose old entry is gone but whose new one is missing or incomplete
// is never written back.
bool abandonWrite(kavlo::Archive& archive, const QString& archivePath, const QString& entryName)
{
    archive.discard();
    archive.close();
    ZLOG_WARN() << "error zip:" << archivePath << " " << entryName;
    return false;
}

// Whether the open archive gives content back as entryName.
bool readsBack(kavlo::Archive& archive, const QString& entryName, const QByteArray& content)
{
    QByteArray back;
    if (archive.extract(entryName, &back) && back == content)
        return true;
    ZLOG_WARN() << "written zip entry does not read back:" << entryName;
    return false;
}

// Writes content as entryName (replacing a listed entry of that name) into
// an archive file that reads back whole; the file changes only when the
// entry reads back from the new image.
bool writeEntry(const QString& archivePath, const QByteArray& content, const QString& entryName)
{
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    if (!archive.verify()) {
        archive.close();
        ZLOG_WARN() << "damaged zip archive left as it is:" << archivePath << " " << entryName;
        return false;
    }
    if (archive.entryList().contains(entryName) && !archive.remove(entryName))
        return abandonWrite(archive, archivePath, entryName);
    if (archive.add(entryName, content) && readsBack(archive, entryName, content) && archive.close())
        return true;
    return abandonWrite(archive, archivePath, entryName);
}

// Moves a damaged archive file aside, beside it; its new path, or empty
// when it could not be moved.
QString moveAside(const QString& archivePath)
{
    const QString target = ZZipEngine::damagedName(archivePath);
    if (!QFile::rename(archivePath, target)) {
        ZLOG_ERROR() << "damaged zip archive cannot be moved aside:" << archivePath;
        return QString();
    }
    ZLOG_WARN() << "damaged zip archive moved aside:" << archivePath << "->" << target;
    return target;
}

// Whether the archive file exists and does not read back whole.
bool isDamagedArchive(const QString& archivePath)
{
    const QFileInfo info(archivePath);
    if (!info.isFile() || !info.isReadable())
        return false;
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    return !archive.verify();
}

// The entries of the damaged archive last read through its local headers,
// while its file stays as it was: a page asks for its body and each of its
// pictures in turn. Known by the digest of its bytes: a file damaged anew
// in place may keep its size and time.
struct SalvageCache {
    QString path;
    QByteArray digest;
    QHash<QString, QByteArray> entries;
};

QMutex g_salvageMutex;
SalvageCache g_salvage;
const qint64 kMaxCachedSalvage = 32 * 1024 * 1024;

// The largest file read through its local headers. Such a read takes the
// whole file into memory on every entry asked for: a huge file named like
// an archive (or an archive of many large entries) is not.
qint64 maxSalvagedFileSize()
{
    return 4 * kavlo::Archive::maxEntrySize();
}

} // namespace

bool ZZipEngine::salvagedEntry(const QString& archivePath, const QString& entryName, QByteArray* data)
{
    const QFileInfo info(archivePath);
    if (!info.isFile() || info.size() == 0)
        return false;
    if (info.size() > maxSalvagedFileSize()) {
        ZLOG_WARN() << "damaged zip archive too large to read through its local headers:" << archivePath
                    << info.size();
        return false;
    }
    QByteArray image;
    if (entryName.isEmpty() || !readWholeFile(archivePath, &image))
        return false;
    // A file that does not hold the name at all holds no such entry: a whole
    // archive asked for an entry it lacks is not inflated.
    if (!image.contains(entryName.toUtf8()))
        return false;
    const QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Sha1);
    QMutexLocker lock(&g_salvageMutex);
    if (g_salvage.path != archivePath || g_salvage.digest != digest) {
        QHash<QString, QByteArray> entries;
        qint64 total = 0;
        for (const kavlo::ZipSalvage::Entry& entry : kavlo::ZipSalvage::entries(image)) {
            total += entry.data.size();
            entries.insert(entry.name, entry.data);
        }
        image.clear();
        if (total > kMaxCachedSalvage) {
            g_salvage = SalvageCache();
            if (!entries.contains(entryName))
                return false;
            if (data)
                *data = entries.value(entryName);
            return true;
        }
        g_salvage.path = archivePath;
        g_salvage.digest = digest;
        g_salvage.entries = entries;
        if (!entries.isEmpty())
            ZLOG_WARN() << "damaged zip archive read through its local headers:" << archivePath << entries.size();
    }
    const auto it = g_salvage.entries.constFind(entryName);
    if (it == g_salvage.entries.constEnd())
        return false;
    if (data)
        *data = it.value();
    return true;
}

ZZipEngine::EntryRead ZZipEngine::readEntry(const QString& archivePath, const QString& entryName,
                                            QByteArray* data)
{
    QByteArray bytes;
    const QFileInfo info(archivePath);
    if (!info.exists())
        return EntryRead_Missing;
    // An empty file or a folder where an archive should be is no archive.
    if (!info.isFile() || info.size() == 0)
        return EntryRead_Damaged;
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    if (archive.extract(entryName, &bytes)) {
        archive.close();
        if (data)
            *data = bytes;
        return EntryRead_Read;
    }
    if (archive.entryTooLarge()) {
        archive.close();
        return EntryRead_TooLarge;
    }
    // A damaged archive still gives what its local headers hold whole.
    if (salvagedEntry(archivePath, entryName, &bytes)) {
        archive.close();
        if (data)
            *data = bytes;
        return EntryRead_Read;
    }
    // Only an archive that reads back whole is known not to hold the entry.
    const bool whole = archive.verify() && !archive.entryList().contains(entryName);
    archive.close();
    return whole ? EntryRead_Missing : EntryRead_Damaged;
}

bool ZZipEngine::hasEntry(const QString& archivePath, const QString& entryName)
{
    // A directory that does not name the entry may be damaged (a name with
    // a flipped bit) while the entry is whole behind its local header.
    return getFileList(archivePath).contains(entryName) || salvagedEntry(archivePath, entryName, nullptr);
}

ZZipEngine::ZZipEngine(QString archivePath, QString fullPath, QString entryName)
    : m_openMode(QIODevice::NotOpen)
    , m_archive(nullptr)
    , m_device(nullptr)
    , m_archivePath(archivePath)
    , m_fullPath(fullPath)
    , m_entryName(entryName)
    , m_fileFlags(QAbstractFileEngine::ExistsFlag)
{
}

ZZipEngine::~ZZipEngine()
{
    if (m_archive || m_device)
        close();
}

bool ZZipEngine::open(QIODevice::OpenMode mode)
{
    if (m_archive || m_device)
        close();
    m_openMode = mode & ~QIODevice::Unbuffered;
    if ((m_openMode & QIODevice::ReadOnly) && !(m_openMode & QIODevice::Text)) {
        // Read whole, so that a damaged entry fails here and not after
        // part of it was taken for the content.
        if (readEntry(m_archivePath, m_entryName, &m_data) == EntryRead_Read) {
            m_buffer.setBuffer(&m_data);
            if (m_buffer.open(QIODevice::ReadOnly)) {
                m_device = &m_buffer;
                return true;
            }
        }
        m_data.clear();
        ZLOG_WARN() << "error zip:" << m_archivePath << " " << m_entryName;
        return false;
    }

    m_archive = new kavlo::Archive(m_archivePath, kavlo::Archive::ZIP);
    m_device = m_archive->device(m_entryName);
    if (m_device && m_device->open(m_openMode))
        return true;

    ZLOG_WARN() << "error zip:" << m_archivePath << " " << m_entryName;
    m_device = nullptr;
    delete m_archive;
    m_archive = nullptr;
    return false;
}

bool ZZipEngine::close()
{
    if (m_device)
        m_device->close();
    m_device = nullptr;
    m_data.clear();
    if (m_archive) {
        m_archive->close();
        delete m_archive;
        m_archive = nullptr;
    }
    return true;
}

qint64 ZZipEngine::size() const
{
    return m_device ? m_device->size() : 0;
}

qint64 ZZipEngine::pos() const
{
    return m_device ? m_device->pos() : 0;
}

bool ZZipEngine::seek(qint64 offset)
{
    if (!m_device)
        return false;
    // Entry data is a stream: only staying where it is can succeed.
    if (offset == m_device->pos())
        return true;
    return m_device->seek(offset);
}

QAbstractFileEngine::FileFlags ZZipEngine::fileFlags(FileFlags) const
{
    return m_fileFlags;
}

QString ZZipEngine::fileName(FileName kind) const
{
    switch (kind) {
    case BaseName:
        return m_fullPath.section(QLatin1Char('/'), -1, -1);
    case PathName:
    case AbsolutePathName:
    case CanonicalPathName:
        return m_fullPath.section(QLatin1Char('/'), 0, -2);
    default:
        return m_fullPath;
    }
}

qint64 ZZipEngine::read(char* data, qint64 maxlen)
{
    return m_device ? m_device->read(data, maxlen) : 0;
}

qint64 ZZipEngine::write(const char* data, qint64 len)
{
    return m_device ? m_device->write(data, len) : 0;
}

QStringList ZZipEngine::getFileList(const QString& archivePath)
{
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    return archive.entryList();
}

bool ZZipEngine::updateContentToArchive(const QString& archivePath, const QByteArray& content,
                                        const QString& entryName)
{
    QElapsedTimer timer;
    timer.start();
    if (isDamagedArchive(archivePath)) {
        // The user's edit is saved into a new archive with every entry that
        // still reads; the damaged one stays beside it for recovery.
        QByteArray damaged;
        if (!readWholeFile(archivePath, &damaged))
            return false;
        const QByteArray image = salvagedImageWith(damaged, content, entryName);
        if (image.isNull())
            return false;
        const QString aside = moveAside(archivePath);
        if (aside.isEmpty())
            return false;
        if (!ZFileWriter::writeFile(archivePath, image)) {
            ZLOG_ERROR() << "archive write failed:" << archivePath;
            QFile::remove(archivePath);
            QFile::rename(aside, archivePath);
            return false;
        }
        return true;
    }
    if (!writeEntry(archivePath, content, entryName))
        return false;
    ZLOG_INFO() << "zip time:" << timer.elapsed() << " " << archivePath;
    return true;
}

bool ZZipEngine::updateFileToArchive(const QString& archivePath, const QString& filePath,
                                     const QString& entryName)
{
    QByteArray bytes;
    if (!readWholeFile(filePath, &bytes))
        return false;
    return updateContentToArchive(archivePath, bytes, entryName);
}

bool ZZipEngine::compressContentToArchive(QByteArray& zipBytes, const QByteArray& content,
                                          const QString& entryName)
{
    QBuffer buffer(&zipBytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    if (archive.verify() && archive.add(entryName, content) && readsBack(archive, entryName, content)
        && archive.close())
        return true;
    archive.discard();
    archive.close();
    ZLOG_WARN() << "error zip:" << entryName;
    return false;
}

bool ZZipEngine::appendContentToArchive(const QString& archivePath, const QByteArray& content,
                                        const QString& entryName)
{
    QElapsedTimer timer;
    timer.start();
    if (!writeEntry(archivePath, content, entryName))
        return false;
    ZLOG_DEBUG() << "zip time:" << timer.elapsed();
    return true;
}

bool ZZipEngine::appendFileToArchive(const QString& archivePath, const QString& filePath,
                                     const QString& entryName)
{
    QByteArray bytes;
    if (!readWholeFile(filePath, &bytes))
        return false;
    return appendContentToArchive(archivePath, bytes, entryName);
}

namespace {

ZNoteLocationResolver* g_noteLocations = nullptr;

} // namespace

void ZZipEngine::setNoteLocationResolver(ZNoteLocationResolver* resolver)
{
    g_noteLocations = resolver;
}

QString ZZipEngine::archivePathOfLocation(const QString& location)
{
    QString archivePath = location;
    if (archivePath.endsWith(QLatin1Char('/')))
        archivePath.chop(1);

    if (archivePath.startsWith(QLatin1String("file:"))) {
        archivePath = QUrl(archivePath).toLocalFile();
    } else if (archivePath.startsWith(QLatin1String("note://"))) {
        if (g_noteLocations) {
            archivePath = g_noteLocations->archivePath(location);
        } else {
            ZLOG_WARN() << "no store for note location:" << location;
            archivePath.clear();
        }
    }
    return archivePath;
}

bool ZZipEngine::appendFileToZNF(const QString& location, const QString& filePath,
                                 const QString& entryName)
{
    QByteArray bytes;
    if (!readWholeFile(filePath, &bytes))
        return false;
    return appendContentToZNF(location, bytes, entryName);
}

bool ZZipEngine::appendContentToZNF(const QString& location, const QByteArray& content,
                                    const QString& entryName)
{
    if (location.startsWith(QLatin1String("note://"))) {
        if (g_noteLocations)
            return g_noteLocations->addEntry(location, content, entryName);
        ZLOG_WARN() << "no store for note location:" << location;
        return false;
    }
    const QString archivePath = archivePathOfLocation(location);
    if (archivePath.isEmpty())
        return false;
    return appendContentToArchive(archivePath, content, entryName);
}

bool ZZipEngine::appendDirToArchive(QString archivePath, const QString& dirPath)
{
    QStringList files;
    QDirIterator it(dirPath, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isDir())
            files << it.filePath();
    }
    for (const QString& path : files) {
        const QString name = path.section(QLatin1Char('/'), -1, -1);
        if (!appendFileToArchive(archivePath, path, name)) {
            ZLOG_ERROR() << "[ZZipUtil] Error appending file" << path << "to archive:" << archivePath;
            return false;
        }
    }
    return true;
}

bool ZZipEngine::unCompressToDir(const QString& archivePath, const QString& dirPath)
{
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    if (!QDir(dirPath).exists())
        QDir().mkpath(dirPath);
    if (!archive.open()) {
        ZLOG_WARN() << "error zip:" << archivePath;
    }
    return archive.extractAll(QDir(dirPath));
}

QByteArray ZZipEngine::unCompressContentFromArchive(QByteArray& zipBytes, const QString& entryName)
{
    QByteArray result;
    QBuffer buffer(&zipBytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return result;
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    if (!archive.extract(entryName, &result)) {
        result.clear();
        ZLOG_WARN() << "error zip:" << entryName;
    }
    archive.close();
    return result;
}

QString ZZipEngine::damagedName(const QString& archivePath)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = archivePath + QStringLiteral(".damaged-") + stamp;
    QString target = base;
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = base + QLatin1Char('-') + QString::number(i);
    return target;
}

QByteArray ZZipEngine::salvagedImageWith(const QByteArray& damagedImage, const QByteArray& content,
                                         const QString& entryName)
{
    const QList<kavlo::ZipSalvage::Entry> entries = kavlo::ZipSalvage::entries(damagedImage);
    QByteArray image;
    QBuffer buffer(&image);
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    bool ok = true;
    int kept = 0;
    for (const kavlo::ZipSalvage::Entry& entry : entries) {
        if (entry.name == entryName)
            continue;
        ok = archive.add(entry.name, entry.data);
        if (!ok)
            break;
        ++kept;
    }
    ok = ok && archive.add(entryName, content);
    if (!ok)
        archive.discard();
    if (!archive.close() || !ok) {
        ZLOG_WARN() << "error zip: damaged archive cannot be rebuilt" << entryName;
        return QByteArray();
    }
    ZLOG_WARN() << "damaged zip archive rebuilt with" << kept << "entries that still read whole";
    return image;
}

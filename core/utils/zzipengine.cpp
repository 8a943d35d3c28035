#include "zzipengine.h"

#include "archive.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Reads a whole file; false when it cannot be opened or reads short.
bool readWholeFile(const QString& filePath, QByteArray* bytes)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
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

} // namespace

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
    if (m_archive)
        close();
}

bool ZZipEngine::open(QIODevice::OpenMode mode)
{
    if (m_archive)
        close();
    m_openMode = mode & ~QIODevice::Unbuffered;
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
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    archive.remove(entryName);
    QIODevice* device = archive.device(entryName);
    if (device && device->open(QIODevice::WriteOnly)) {
        const qint64 written = device->write(content);
        device->close();
        if (written == content.size() && archive.close()) {
            ZLOG_INFO() << "zip time:" << timer.elapsed() << " " << archivePath;
            return true;
        }
    }
    return abandonWrite(archive, archivePath, entryName);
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
    if (archive.add(entryName, content) && archive.close())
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
    const bool listed = getFileList(archivePath).contains(entryName);
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    if (listed)
        archive.remove(entryName);
    if (archive.add(entryName, content) && archive.close()) {
        ZLOG_DEBUG() << "zip time:" << timer.elapsed();
        return true;
    }
    return abandonWrite(archive, archivePath, entryName);
}

bool ZZipEngine::appendFileToArchive(const QString& archivePath, const QString& filePath,
                                     const QString& entryName)
{
    QByteArray bytes;
    if (!readWholeFile(filePath, &bytes))
        return false;
    return appendContentToArchive(archivePath, bytes, entryName);
}

bool ZZipEngine::appendFileToZNF(const QString& location, const QString& filePath,
                                 const QString& entryName)
{
    QString archivePath = location;
    if (archivePath.endsWith(QLatin1Char('/')))
        archivePath.chop(1);

    if (archivePath.startsWith(QLatin1String("file:"))) {
        archivePath = QUrl(archivePath).toLocalFile();
        if (archivePath.isEmpty())
            return false;
    } else if (archivePath.startsWith(QLatin1String("note://"))) {
        // The host is not looked at: the first path part is the store's root id.
        const QStringList parts = QUrl(archivePath).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return false;
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(parts.first());
        if (!store) {
            ZLOG_WARN() << "no store for note location:" << location;
            return false;
        }
        archivePath = store->getStoreRootPath();
        for (int i = 1; i < parts.size(); ++i)
            archivePath += QLatin1Char('/') + parts.at(i);
    }
    return appendFileToArchive(archivePath, filePath, entryName);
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
    QIODevice* device = archive.device(entryName);
    if (device && device->open(QIODevice::ReadOnly)) {
        result = device->readAll();
        device->close();
    } else {
        ZLOG_WARN() << "error zip:" << entryName;
    }
    archive.close();
    return result;
}

#include "znotereply.h"

#include "zappsettings.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zpathguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>

ZNoteReply::ZNoteReply(const QUrl& url) : QNetworkReply(nullptr)
{
    setUrl(url);
    setOperation(QNetworkAccessManager::GetOperation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    m_localPath = resolve(url);
    if (!m_localPath.isEmpty()) {
        m_file = new QFile(m_localPath);
        if (m_file->open(QIODevice::ReadOnly)) {
            m_size = m_file->size();
            setHeader(QNetworkRequest::ContentTypeHeader,
                      QMimeDatabase().mimeTypeForFile(m_localPath, QMimeDatabase::MatchExtension).name());
        }
        setHeader(QNetworkRequest::ContentLengthHeader, QVariant(m_size));
    }
    m_readPos = 0;

    // The requester connects to the reply after it is made: everything is
    // announced from the event loop.
    QTimer::singleShot(0, this, [this]() { emit metaDataChanged(); });
    QTimer::singleShot(0, this, [this]() { emit readyRead(); });
    QTimer::singleShot(0, this, [this]() {
        setFinished(true);
        emit finished();
    });
}

ZNoteReply::~ZNoteReply()
{
    if (m_file) {
        m_file->close();
        delete m_file;
    }
}

// The local file a note: URL names, or an empty text. The first path part
// chooses the folder: "emoticon" the emoticons of the application, an
// "attachments" the current store's attachments, anything else an open store
// (by root id or store name) whose root folder the other parts lead into.
// Nothing may lead out of that folder. A path naming no open store may still
// be a linked local picture.
QString ZNoteReply::resolve(const QUrl& url)
{
    const QString path = url.path();
    if (path.size() <= 1)
        return QString();
    if (path.contains(QLatin1Char('\\'))
        || url.path(QUrl::FullyEncoded).contains(QLatin1String("%2F"), Qt::CaseInsensitive))
        return QString();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    }

    const QString& first = parts.first();
    QString base;
    QString local;
    if (first.compare(QLatin1String("emoticon"), Qt::CaseInsensitive) == 0) {
        const QString assets = ZAppSettings::folderPath(ZAppSettings::Assets);
        base = assets + QLatin1Char('/') + first;
        local = assets + path;
    } else if (first.compare(QLatin1String("attachments"), Qt::CaseInsensitive) == 0) {
        ZNoteStore* store = ZNoteSession::getInstance()->getCurrStore();
        if (!store)
            return QString();
        const QString root = store->getStoreRootPath();
        base = root + QLatin1Char('/') + first;
        local = root + path;
    } else {
        ZNoteStore* store = ZNoteSession::getInstance()->findOpenStore(first);
        if (!store)
            return linkedPicture(path);
        base = store->getStoreRootPath();
        local = base;
        for (int i = 1; i < parts.size(); ++i)
            local += QLatin1Char('/') + parts.at(i);
    }

    // Compared once symbolic links are followed: a link inside a store does
    // not lead out of it.
    if (!ZPathGuard::isBelow(local, base))
        return QString();
    return local;
}

// A picture linked where it lies on this computer: the picture dialog's
// "Just Link to" keeps the absolute path, which the page resolves against
// the note's base into a note: URL naming no store. Such a path is served
// only when it names a picture file (by its content) of at most
// kMaxLinkedPictureBytes: a note body may show a local picture, never read
// any other file.
QString ZNoteReply::linkedPicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || info.size() <= 0 || info.size() > kMaxLinkedPictureBytes)
        return QString();
    static const QStringList pictures = {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                         QStringLiteral("image/gif"), QStringLiteral("image/bmp"),
                                         QStringLiteral("image/webp")};
    const QString type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent).name();
    if (!pictures.contains(type))
        return QString();
    return info.absoluteFilePath();
}

bool ZNoteReply::isSequential() const
{
    return true;
}

qint64 ZNoteReply::bytesAvailable() const
{
    const qint64 left = m_file ? m_size - m_readPos : 0;
    return QNetworkReply::bytesAvailable() + left;
}

qint64 ZNoteReply::readData(char* data, qint64 maxlen)
{
    if (!m_file || m_readPos >= m_size)
        return -1;
    const qint64 count = m_file->read(data, qMin(maxlen, m_size - m_readPos));
    if (count < 0)
        return -1;
    m_readPos += count;
    return count;
}

void ZNoteReply::abort()
{
}

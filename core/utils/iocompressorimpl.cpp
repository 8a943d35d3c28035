#include "iocompressorimpl.h"

#include "zfilewriter.h"
#include "zlog.h"
#include "zregularfile.h"

#include <QFile>
#include <QFileInfo>

namespace kavlo {

IOCompressorImpl::IOCompressorImpl(QIODevice* device)
    : m_device(device)
    , m_loadFailed(false)
{
    if (m_device) {
        QFile* file = qobject_cast<QFile*>(m_device);
        if (file && !file->fileName().isEmpty()) {
            // A file is read only when it is a regular one: a pipe in an
            // archive's place would keep the read waiting for ever. Read
            // through a file object of its own, as one opened on a handle
            // no longer knows its name, which the write back needs.
            QFile reader;
            if (ZRegularFile::open(reader, file->fileName())) {
                m_image = reader.readAll();
                if (m_image.size() != reader.size())
                    m_loadFailed = true;
            } else {
                // A missing file simply gives an empty image; an existing
                // one that cannot be read (a folder, a pipe, no permission,
                // a link that leads nowhere or round in a loop) must be kept.
                const QFileInfo info(file->fileName());
                m_loadFailed = info.exists() || info.isSymLink();
            }
        } else if (m_device->open(QIODevice::ReadOnly)) {
            m_image = m_device->readAll();
            if (file && m_image.size() != file->size())
                m_loadFailed = true;
            m_device->close();
        } else if (file) {
            m_loadFailed = QFileInfo::exists(file->fileName());
        } else {
            m_loadFailed = true;
        }
    }
    m_buffer.setBuffer(&m_image);
}

IOCompressorImpl::~IOCompressorImpl()
{
}

QByteArray IOCompressorImpl::uncompress(const QByteArray& data)
{
    return data;
}

QByteArray IOCompressorImpl::compress(const QByteArray& data)
{
    return data;
}

bool IOCompressorImpl::writeBack()
{
    if (!m_device)
        return false;
    if (m_loadFailed) {
        ZLOG_ERROR() << "archive not written back, its content could not be read:"
                     << (qobject_cast<QFile*>(m_device) ? qobject_cast<QFile*>(m_device)->fileName() : QString());
        return false;
    }
    const QByteArray data = compress(m_image);

    QFile* file = qobject_cast<QFile*>(m_device);
    if (file && !file->fileName().isEmpty()) {
        // Whole or not at all: on failure the old file stays.
        if (!ZFileWriter::writeFile(file->fileName(), data)) {
            ZLOG_ERROR() << "archive write failed:" << file->fileName();
            return false;
        }
        return true;
    }

    if (!m_device->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = m_device->write(data) == data.size();
    m_device->close();
    return written;
}

} // namespace kavlo

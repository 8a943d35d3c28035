#ifndef IOCOMPRESSORIMPL_H
#define IOCOMPRESSORIMPL_H

#include <QBuffer>
#include <QByteArray>

class QIODevice;

namespace kavlo {

// The in-memory image of an archive's device. The whole content is read when
// the image is made; the format layer then works on buffer() only, and
// writeBack() puts the image into the device again in one piece.
class IOCompressorImpl
{
public:
    explicit IOCompressorImpl(QIODevice* device);
    virtual ~IOCompressorImpl();

    // The image holds the plain archive bytes: both are identities.
    virtual QByteArray uncompress(const QByteArray& data);
    virtual QByteArray compress(const QByteArray& data);

    QBuffer* buffer() { return &m_buffer; }
    const QByteArray& image() const { return m_image; }

    // True when the device had content that could not be read; such an
    // image must never replace it.
    bool loadFailed() const { return m_loadFailed; }

    // Writes compress(image) to the device. A file is replaced atomically
    // (temporary file, then rename), so a failure keeps the old file.
    bool writeBack();

private:
    IOCompressorImpl(const IOCompressorImpl&) = delete;
    IOCompressorImpl& operator=(const IOCompressorImpl&) = delete;

    QIODevice* m_device;
    QByteArray m_image;
    QBuffer m_buffer;
    bool m_loadFailed;
};

} // namespace kavlo

#endif

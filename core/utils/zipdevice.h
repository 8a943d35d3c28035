#ifndef ZIPDEVICE_H
#define ZIPDEVICE_H

#include "archivedevice.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace kavlo {

// The zip entry device: reads the unzip handle's current entry, or writes a
// new entry through the zip handle. ZipImpl hands both handles over at
// every mode change.
class ZipDevice : public ArchiveDevice
{
    Q_OBJECT
public:
    explicit ZipDevice(ArchiveImpl* owner);
    ~ZipDevice() override;

    void close() override;
    qint64 pos() const override;
    qint64 size() const override;
    QString fileName() const override;
    bool openEntry(int mode) override;

    void setHandles(unzFile unz, zipFile zip);
    // Starts the check of the current entry's data, just opened for
    // reading: at its end its length and CRC must match the stored ones.
    void beginRead();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    unzFile m_unz;
    zipFile m_zip;
    quint64 m_readCount;
    uLong m_readCrc;
    bool m_readFailed;
};

} // namespace kavlo

#endif

#ifndef ARCHIVEIMPL_H
#define ARCHIVEIMPL_H

#include "archiveentry.h"
#include "archiveiterator.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

class QIODevice;

namespace kavlo {

class ArchiveDevice;
class IOCompressorImpl;

// One open archive of some kind: the device (the QBuffer over the in-memory
// image once a device is set), the copy buffer, the mode machine and the one
// entry device. Formats override the pure operations.
//
// The image is written back to the underlying device at close() only when it
// changed (an entry was written, entries were removed, or it was truncated)
// and the changed image reads back whole.
class ArchiveImpl
{
public:
    enum Mode { CLOSED = 0, CREATE = 1, ADD = 2, REMOVE = 3, DECOMPRESS = 4 };

    ArchiveImpl();
    virtual ~ArchiveImpl();

    virtual bool open();
    // False when a changed image could not be written back.
    virtual bool close();
    virtual bool remove(const QString& name);
    virtual bool remove(const QStringList& names) = 0;
    virtual bool extract(const QString& name, const QDir& dir, const QString& newName, QString* extractedPath);
    virtual ArchiveDevice* device(const QString& name);
    virtual bool changeMode(int mode);
    virtual bool first() = 0;
    virtual bool next() = 0;
    virtual bool locate(const QString& name);
    virtual bool contains(const QString& name);
    // Whether the whole image reads back: every entry's data with its stored
    // length and checksum, the directory as the format describes it. An
    // empty image is whole; one whose device could not be read is not.
    virtual bool verify() = 0;
    // Whether the image was started empty in this opening and holds only
    // the entries written since: it reads back as written, so close() need
    // not read it through again.
    virtual bool isNewImage() const { return false; }
    // Called by the entry device when it starts writing an entry.
    virtual void entryStarted(const QString& name) { Q_UNUSED(name) }

    bool setMode(int mode);
    int mode() const { return m_mode; }
    bool setDevice(QIODevice* device);
    bool setBufferSize(int size);
    void setPassword(const QString& password) { m_password = password; }
    QString password() const { return m_password; }
    bool isOpened() const { return m_opened; }
    ArchiveDevice* entryDevice() const { return m_entryDevice; }

    // Records that the image differs from the underlying device's content.
    void markModified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    // Records that an entry was left incomplete in the image; such an image
    // is never written back, so the old content stays.
    void markDamaged() { m_damaged = true; }
    bool isDamaged() const { return m_damaged; }

    QStringList entryList();
    // Copies an entry to out. With a bound (maxSize >= 0) an entry stating
    // a larger size is not read, and the copy stops once more than maxSize
    // bytes came out of it; tooLarge then tells so.
    bool extractTo(const QString& name, QIODevice* out, qint64 maxSize = -1, bool* tooLarge = nullptr);
    // Every entry into memory in one walk, in stored order, each bounded
    // as extractTo bounds it; false when one cannot be read whole or the
    // walk ends early. This kind reads none.
    virtual bool readAll(ArchiveEntries* entries, qint64 maxSize, bool* tooLarge);
    // The size the entry states for its data; -1 when there is none.
    qint64 entrySize(const QString& name);
    // The largest size any entry states; -1 when the directory cannot be read.
    qint64 largestEntrySize();
    bool extractAll(const QDir& dir);
    bool add(const QString& name, QIODevice* source, const QDateTime& dateTime);
    bool truncate();

    ArchiveIterator begin();
    ArchiveIterator end();
    ArchiveIterator find(const QString& name);

    // Whether an entry name may be unpacked below a folder: no absolute
    // path, drive, backslash or ".." segment.
    static bool isSafeEntryName(const QString& name);

protected:
    // Opens the current entry's data for reading.
    virtual bool openCurrentEntry();
    // The stored date and time of the current entry (local time); invalid
    // when the format keeps none.
    virtual QDateTime currentEntryDateTime();

    // Unpacks the current entry (already open for reading) into dir.
    bool extractCurrent(const QString& name, const QDir& dir, const QString& newName, QString* extractedPath);
    bool copyCurrentEntryTo(QIODevice* out, qint64 maxSize = -1, bool* tooLarge = nullptr);
    // Reads the current entry (already open for reading) to its end, the
    // entry device's checks included; false when a read fails.
    bool readCurrentEntryThrough();

    QIODevice* m_device;
    QByteArray m_copyBuffer;
    int m_mode;
    bool m_opened;
    ArchiveDevice* m_entryDevice;
    QString m_password;
    IOCompressorImpl* m_image;
    bool m_modified;
    bool m_damaged;

private:
    ArchiveImpl(const ArchiveImpl&) = delete;
    ArchiveImpl& operator=(const ArchiveImpl&) = delete;
};

} // namespace kavlo

#endif

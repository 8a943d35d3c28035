#ifndef ARCHIVE_H
#define ARCHIVE_H

#include "tolvarnotecore_global.h"
#include "archiveentry.h"
#include "archiveiterator.h"

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

class QFile;
class QIODevice;

namespace kavlo {

class ArchivePrivate;

// Facade over one archive in a file or in a device. It opens lazily at the
// first operation, reading the whole archive into memory; close() writes the
// image back in one piece when an operation changed it, and answers false
// when that write failed.
class TOLVARNOTECORE_EXPORT Archive : public QObject
{
    Q_OBJECT
public:
    enum Type { NONE = 0, ZIP = 1 };
    Q_ENUM(Type)

    Archive(const QString& fileName, const Type& type);
    Archive(QIODevice* device, const Type& type);
    Archive();
    ~Archive() override;

    bool setType(Type type);
    Type type() const;
    bool isValid() const;
    bool setFileName(const QString& fileName);
    void setPassword(const QString& password);
    void setBufferSize(int size);

    bool open();
    bool close();
    // Drops this opening's changes: the next close() writes nothing back
    // (and answers false). Used when a replacement could not be completed.
    void discard();
    bool truncate();
    // Whether the whole archive reads back: every entry's data with its
    // stored length and CRC, the directory as its end record describes it.
    // A missing or empty file counts as whole, one that cannot be read not.
    bool verify();

    QStringList entryList();
    QIODevice* device(const QString& name);
    bool extract(const QString& name, QIODevice* out);
    // Reads an entry into memory, at most maxEntrySize() bytes: an entry
    // that says it is larger is refused before it is read, and one that
    // inflates past the bound (its stated size may lie) is given up as soon
    // as it does. entryTooLarge() then tells why the read failed.
    bool extract(const QString& name, QByteArray* out);
    // Whether the last read of an entry into memory was refused for its size.
    bool entryTooLarge() const;
    // Reads every entry into memory, in stored order, in one walk of the
    // directory: no entry is looked up by name, and entries whose names are
    // no text (a NUL, bytes that are no UTF-8) or repeat come out as they
    // are. Each entry is bounded as extract into an array bounds it. False
    // (entries left empty) when the archive cannot be read, its directory
    // ends early or an entry cannot be read whole; entryTooLarge() then
    // tells whether for its size.
    bool readAll(ArchiveEntries* entries);
    // How many reads the zip library has made from archive images in this
    // process: a measure of the work a walk of archives took. For tests.
    static qint64 zipReads();
    // The size an entry states for its data; -1 when there is no such entry.
    qint64 entrySize(const QString& name);
    // The largest size any entry states, found in one pass over the
    // directory; 0 for an archive without entries, -1 when it cannot be read.
    qint64 largestEntrySize();
    bool extract(const QString& name, const QDir& dir, const QString& newName = QString());
    bool extractAll(const QDir& dir);
    bool remove(const QString& name);
    bool remove(const QStringList& names);
    bool add(const QString& name, const QByteArray& data);
    bool add(const QString& name, QIODevice* source);
    bool add(QFile* file);
    bool add(const QString& filePath);
    bool add(const QStringList& filePaths);

    ArchiveIterator begin();
    ArchiveIterator end();
    ArchiveIterator find(const QString& name);

    // The most any entry may hold when read into memory (by extract into
    // an array, and by everything reading entries through the file engine).
    static constexpr qint64 kDefaultMaxEntrySize = 128 * 1024 * 1024;
    static qint64 maxEntrySize();
    // Changes the bound for the whole process (a smaller one in tests).
    static void setMaxEntrySize(qint64 bytes);

    static int typeForDevice(QIODevice* device);
    static int typeForFileName(const QString& fileName);

private:
    ArchivePrivate* d;
};

} // namespace kavlo

#endif

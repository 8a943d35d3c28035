#ifndef ZZIPENGINE_H
#define ZZIPENGINE_H

#include "tolvarnotecore_global.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <private/qabstractfileengine_p.h>

namespace kavlo {
class Archive;
}
class ZNoteLocationResolver;

// File engine for one entry inside a note (.znf), note template (.znt) or
// store template (.zst) archive, so that QFile and QFileInfo read
// "<archive>/<entry>" as a read-only file. ZZipEngineHandler makes it.
//
// An entry opened for reading is read whole and checked (length and CRC)
// at open: a damaged entry does not open, nor one larger than
// kavlo::Archive::maxEntrySize(). An entry of an archive whose
// directory is damaged is read through the local headers instead, as the
// save of a damaged archive reads the entries it keeps.
//
// The static operations are how the rest of the system lists, writes and
// unpacks archive entries. Each opens the archive, does one thing and
// closes it; an archive file is rewritten (atomically) only when its content
// changed and the written entry reads back, and a failed write is reported
// by the result. A file that is not a whole archive (see Archive::verify)
// is never rewritten: the entry writes fail and leave it as it is, except
// updateContentToArchive, the save of a note body, which moves the damaged
// file aside ("<archive>.damaged-<UTC time>", kept for recovery) and writes
// a new archive holding the entry and every other entry of the damaged file
// that still reads whole (kavlo::ZipSalvage).
class TOLVARNOTECORE_EXPORT ZZipEngine : public QAbstractFileEngine
{
public:
    ZZipEngine(QString archivePath, QString fullPath, QString entryName);
    ~ZZipEngine() override;

    bool open(QIODevice::OpenMode mode) override;
    bool close() override;
    qint64 size() const override;
    qint64 pos() const override;
    bool seek(qint64 offset) override;
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    QString fileName(FileName kind = DefaultName) const override;
    qint64 read(char* data, qint64 maxlen) override;
    qint64 write(const char* data, qint64 len) override;

    // What reading an entry into memory met.
    enum EntryRead { EntryRead_Read, EntryRead_Missing, EntryRead_TooLarge, EntryRead_Damaged };
    // Reads an entry whole and checked, at most kavlo::Archive::maxEntrySize()
    // bytes; an archive whose directory is damaged is read through its
    // local headers. Missing: no archive file, or a whole archive without
    // the entry (an empty file is no whole archive). TooLarge: the entry states or inflates to more than the
    // bound. Damaged: the entry cannot be read.
    static EntryRead readEntry(const QString& archivePath, const QString& entryName, QByteArray* data);
    // Whether the archive holds the entry: listed in its directory, or whole
    // behind a local header when the directory does not name it.
    static bool hasEntry(const QString& archivePath, const QString& entryName);

    // Entry names in stored order; empty when the archive cannot be read.
    static QStringList getFileList(const QString& archivePath);
    // An entry of a damaged archive file, read through its local headers
    // (kavlo::ZipSalvage): its whole, checked bytes; false when it cannot be
    // read that way either, or when the file is larger than four times
    // kavlo::Archive::maxEntrySize().
    static bool salvagedEntry(const QString& archivePath, const QString& entryName, QByteArray* data);
    // Replaces (or adds) the entry with content; a damaged archive is moved
    // aside first.
    static bool updateContentToArchive(const QString& archivePath, const QByteArray& content,
                                       const QString& entryName);
    static bool updateFileToArchive(const QString& archivePath, const QString& filePath,
                                    const QString& entryName);
    // Adds the entry to the zip held in zipBytes (a new zip when empty).
    static bool compressContentToArchive(QByteArray& zipBytes, const QByteArray& content,
                                         const QString& entryName);
    // Adds the entry, replacing a listed entry of that name.
    static bool appendContentToArchive(const QString& archivePath, const QByteArray& content,
                                       const QString& entryName);
    static bool appendFileToArchive(const QString& archivePath, const QString& filePath,
                                    const QString& entryName);
    // As appendFileToArchive on the archive a note's base URL names:
    // "note://<host>/<root id>/notes/<uid>.znf/" (an open store's note, as
    // the note location resolver reads it) or "file:///<path>/" (a
    // single-note archive). False when the location names no open store.
    static bool appendFileToZNF(const QString& location, const QString& filePath,
                                const QString& entryName);
    // As appendFileToZNF with the entry's bytes. A note of an open store
    // gets its entry through the note location resolver, which writes it
    // with the store's own archive write, with the hash of its row.
    static bool appendContentToZNF(const QString& location, const QByteArray& content,
                                   const QString& entryName);
    // The archive file such a location names; empty when it names none.
    static QString archivePathOfLocation(const QString& location);
    // What reads "note://" locations from now on (the session's, which
    // knows the open stores; see ZNoteLocation); null for none, when such a
    // location names nothing. Not owned.
    static void setNoteLocationResolver(ZNoteLocationResolver* resolver);
    // Adds every file below dirPath under its bare file name.
    static bool appendDirToArchive(QString archivePath, const QString& dirPath);
    // Unpacks every entry into dirPath (created when missing); entries that
    // would land outside it are skipped.
    static bool unCompressToDir(const QString& archivePath, const QString& dirPath);
    // The entry's bytes from the zip held in zipBytes; empty on failure.
    static QByteArray unCompressContentFromArchive(QByteArray& zipBytes, const QString& entryName);
    // A free name beside a damaged archive to keep it under:
    // "<archive>.damaged-<UTC time>", with "-2", "-3" ... when taken.
    static QString damagedName(const QString& archivePath);
    // A new zip image holding every entry of the damaged image that still
    // reads whole, except entryName, and content as entryName; null when it
    // cannot be built.
    static QByteArray salvagedImageWith(const QByteArray& damagedImage, const QByteArray& content,
                                        const QString& entryName);

private:
    QIODevice::OpenMode m_openMode;
    kavlo::Archive* m_archive;
    QIODevice* m_device;
    QString m_archivePath;
    QString m_fullPath;
    QString m_entryName;
    FileFlags m_fileFlags;
    // An entry open for reading: its checked bytes.
    QByteArray m_data;
    QBuffer m_buffer;
};

#endif

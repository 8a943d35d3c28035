#ifndef ZFILEWRITER_H
#define ZFILEWRITER_H

#include "tolvarnotecore_global.h"

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <functional>

// The one way a user's file is written whole. The bytes go to a temporary
// file beside it, unbuffered so that every short write (a full disk) shows at
// once and its byte count is checked; the file is synced to disk and only
// then renamed over the old one, and the folder is synced after. Any failure
// leaves the old file as it was, logs the reason and gives false; the caller
// tells the user. Only a regular file is replaced (a link is followed to its
// target): never a folder, a device or a pipe.
class TOLVARNOTECORE_EXPORT ZFileWriter
{
public:
    explicit ZFileWriter(const QString& path);
    // A write not committed is given up: the old file stays.
    ~ZFileWriter();
    ZFileWriter(const ZFileWriter&) = delete;
    ZFileWriter& operator=(const ZFileWriter&) = delete;

    bool open();
    // Sets the new file's permissions (once open); without it an existing
    // file's are kept.
    bool setPermissions(QFileDevice::Permissions permissions);
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs the new file and puts it in place; false leaves the old file.
    bool commit();
    // Gives the write up; the old file stays.
    void cancel();
    QString errorString() const { return m_error; }

    // path holds exactly bytes afterwards, or is as it was and false.
    static bool writeFile(const QString& path, const QByteArray& bytes);
    // Makes a new file holding bytes; an existing file (or link) of that name
    // is never touched and gives false. A failed write leaves no file.
    static bool writeNewFile(const QString& path, const QByteArray& bytes);
    // to holds a copy of the file from afterwards, or is as it was and false.
    static bool copyFile(const QString& from, const QString& to);
    // writeFile for a file a store keeps for itself: a link standing at the
    // name is replaced, never written through (ZRegularFile::makeWayForOwn).
    static bool writeOwnFile(const QString& path, const QByteArray& bytes);

    // For tests: a commit of a file for which fault gives true fails, as a
    // full disk would, leaving the old file.
    using CommitFault = std::function<bool(const QString& path)>;
    static void setCommitFault(const CommitFault& fault);

private:
    bool fail(const QString& reason);

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};

#endif

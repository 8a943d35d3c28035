#ifndef ZSTOREWRITEJOURNAL_H
#define ZSTOREWRITEJOURNAL_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QByteArray>
#include <QString>

#include <functional>

// The intent journal of a store's archive writes ("archive-writes.journal"
// in the store folder). Before a write puts a note archive in place it notes
// the archive's file name with the names of its temporary file and of the
// second name that keeps the archive it replaces; once the rows of the
// write are committed (or rolled back and the archives put back) the
// journal is emptied. A rollback takes the writes it undoes from here, so a
// bulk run of any length keeps no list of them in memory. A journal that is
// not empty when a store is opened names the writes a crash interrupted,
// and nothing else.
//
// Lines are appended without a sync: a killed process leaves them in the
// page cache, and on a power loss the archive's own sync, made after the
// line was written, carries the line's data with it on journalling file
// systems.
class TOLVARNOTECORE_EXPORT ZStoreWriteJournal
{
public:
    struct Entry {
        // File names in the notes folder.
        QString archive;
        QString temporary;
        QString kept; // empty when the write created the archive
    };

    void setPath(const QString& path);
    QString path() const { return m_path; }
    bool note(const Entry& entry);
    // The journal's length in bytes: a mark that the lines noted after it
    // are read and cut back from.
    qint64 size() const;
    // The well-formed lines from the mark on, in order; a torn last line is
    // left out.
    QList<Entry> entries(qint64 from = 0) const;
    // Hands each well-formed line from the mark on to visit, in order,
    // without holding the journal in memory.
    void forEachEntry(qint64 from, const std::function<void(const Entry&)>& visit) const;
    // Drops the lines noted after the mark.
    bool truncate(qint64 mark);
    bool clear();
    // Whether the temporary or kept name belongs to archive ("<archive>.XXXXXX").
    static bool isSiblingName(const QString& archive, const QString& name);

private:
    // One line as note writes it; false for a line that is not ours.
    static bool parseLine(const QByteArray& line, Entry* entry);

    QString m_path;
    // Whether this process may have written lines since the last clear.
    bool m_written = true;
};

#endif

#ifndef ZNOTELOCATION_H
#define ZNOTELOCATION_H

#include "tolvarnotecore_global.h"
#include "znotelocationresolver.h"

#include <QString>

class ZNoteStore;

// A note's "note://" location, "note://<host>/<root id>/notes/<uid>.znf"
// (the host is not looked at), read against the session's open stores.
// A location never opens a store. The session installs it as the archive
// operations' note location resolver (ZZipEngine::appendFileToZNF and the
// like).
class TOLVARNOTECORE_EXPORT ZNoteLocation : public ZNoteLocationResolver
{
public:
    // The open store and note uid a "note://" location names; null when it
    // names none (not of that form, no open store of that root id or store
    // name, a uid that is no plain file name, or an archive that is a link
    // out of the store's notes folder).
    static ZNoteStore* storeOf(const QString& location, QString* uid);

    QString archivePath(const QString& location) override;
    // Through ZNoteStore::addNoteArchiveEntry: the entry is written with the
    // hash of the note's row.
    bool addEntry(const QString& location, const QByteArray& content, const QString& entryName) override;
};

#endif

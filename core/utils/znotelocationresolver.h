#ifndef ZNOTELOCATIONRESOLVER_H
#define ZNOTELOCATIONRESOLVER_H

#include <QByteArray>
#include <QString>

// Resolves "note://<host>/<root id>/notes/<uid>.znf" locations, the base
// URLs of notes of open stores, for the archive operations of ZZipEngine.
// Open stores belong to the session, which installs its resolver
// (ZZipEngine::setNoteLocationResolver); without one a note location names
// nothing.
class ZNoteLocationResolver
{
public:
    virtual ~ZNoteLocationResolver() {}
    // The archive file of the note the location names; empty when it names
    // none.
    virtual QString archivePath(const QString& location) = 0;
    // Adds (or replaces) the entry of the archive of the note the location
    // names, through that note's store; false when it names none or the
    // write failed.
    virtual bool addEntry(const QString& location, const QByteArray& content, const QString& entryName) = 0;
};

#endif

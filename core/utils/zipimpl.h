#ifndef ZIPIMPL_H
#define ZIPIMPL_H

#include "archiveimpl.h"

#include <QSet>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace kavlo {

// The zip kind: reads through minizip's unzip handle, writes new entries
// through its zip handle, and removes entries by rebuilding the image from
// the raw compressed data of the entries that stay. minizip works on the
// in-memory image only.
class ZipImpl : public ArchiveImpl
{
public:
    ZipImpl();
    ~ZipImpl() override;

    using ArchiveImpl::remove;
    bool remove(const QStringList& names) override;
    bool changeMode(int mode) override;
    bool first() override;
    bool next() override;
    bool locate(const QString& name) override;
    bool contains(const QString& name) override;
    bool verify() override;
    bool readAll(ArchiveEntries* entries, qint64 maxSize, bool* tooLarge) override;
    bool close() override;
    bool isNewImage() const override { return m_namesKnown; }
    void entryStarted(const QString& name) override;

protected:
    bool openCurrentEntry() override;
    QDateTime currentEntryDateTime() override;

private:
    void closeHandles();
    // Whether the central directory records walked end where the end record
    // says the directory ends.
    bool directoryEndsAt(quint64 offset) const;
    // Whether the current entry's central directory record agrees with its
    // local header (name, version needed, flags, method and, unless the
    // sizes follow the data, CRC and sizes).
    bool matchesLocalHeader() const;
    // Looks name up with handle, leaving its current entry where it was.
    static bool lookUp(unzFile handle, const QString& name);

    unzFile m_unz;
    zipFile m_zip;
    // While the image was started empty in this opening (and nothing was
    // removed since), the names written to it: contains() answers from them
    // instead of reading the directory back.
    bool m_namesKnown = false;
    QSet<QString> m_names;
};

} // namespace kavlo

#endif

// Write transactions of the store and the note archive writes that go with
// them. The write levels, the archive writes and their journal are the
// writer's (ZNoteStoreWriter); the store keeps what its own objects owe a
// level: the note counts a level deferred and the bodies it releases.
//
// Every operation that writes more than one statement runs inside a write
// level (ZNoteStoreTransaction). Levels nest through SQLite savepoints: the
// outermost one commits, an inner one that fails rolls back only its own
// statements. Archive files written inside a level are recorded, so that a
// rollback removes the archives it created and puts back the ones it
// replaced.
//
// An archive is written to a temporary file beside its final name
// ("<name>.XXXXXX") and renamed over it, so no reader and no crash ever sees a
// torn archive. Outside bulk mode the file and its folder are synced before
// the rename is relied on; in bulk mode the file system is synced once, just
// before the outermost commit, so the database never names an archive that is
// not on disk.
#include "znotestore.h"

#include "znote.h"
#include "znotetag.h"

#include "znotecategory.h"

void ZNoteStore::initWriter()
{
    ZNoteStoreWriter::Hooks hooks;
    // Child lists read ahead would not see what is written now.
    hooks.beforeLevel = [this] { endChildPrefetch(); };
    hooks.levelTaken = [this](bool outermost, bool commit) { return writeLevelTaken(outermost, commit); };
    hooks.outermostEnded = [this](bool committed) { outermostWriteEnded(committed); };
    m_writer.setHooks(hooks);
}

bool ZNoteStore::beginWrite()
{
    return m_writer.pushWriteLevel(false);
}

bool ZNoteStore::endWrite(bool commit)
{
    const bool ok = m_writer.popWriteLevel(commit);
    afterWriteLevel(ok);
    return ok;
}

bool ZNoteStore::beginBulk()
{
    return m_writer.pushWriteLevel(true);
}

bool ZNoteStore::endBulk(bool commit)
{
    const bool ok = m_writer.endBulk(commit);
    afterWriteLevel(ok);
    return ok;
}

bool ZNoteStore::isBulk() const
{
    return m_writer.isBulk();
}

int ZNoteStore::writeDepth() const
{
    return m_writer.writeDepth();
}

bool ZNoteStore::putArchive(const QString& path, const QByteArray& bytes)
{
    return m_writer.putArchive(path, bytes);
}

bool ZNoteStore::writeLevelTaken(bool outermost, bool commit)
{
    if (outermost)
        m_bulkTagSeq = 0;

    if (commit && outermost && !m_pendingCounts.isEmpty()) {
        for (ZNoteCategory* category : qAsConst(m_pendingCounts)) {
            if (category && !writeCategoryNoteNum(category)) {
                commit = false;
                break;
            }
        }
    }
    if (commit && outermost) {
        for (ZNoteTag* tag : qAsConst(m_pendingTagCounts)) {
            if (tag && !writeTagNoteNum(tag)) {
                commit = false;
                break;
            }
        }
    }
    return commit;
}

void ZNoteStore::outermostWriteEnded(bool committed)
{
    if (committed) {
        m_pendingCounts.clear();
        m_pendingTagCounts.clear();
        for (const QPointer<ZNote>& note : qAsConst(m_pendingBodyReleases)) {
            if (note)
                note->releaseWrittenBody();
        }
        m_pendingBodyReleases.clear();
        return;
    }
    m_pendingBodyReleases.clear();
    // The objects follow their rows again.
    for (ZNoteCategory* category : qAsConst(m_pendingCounts)) {
        if (category)
            category->setNoteNum(fetchNoteListNum(category));
    }
    m_pendingCounts.clear();
    for (ZNoteTag* tag : qAsConst(m_pendingTagCounts)) {
        if (tag)
            tag->setNoteNum(int(getTaggedNoteCount(tag->getUid())));
    }
    m_pendingTagCounts.clear();
}

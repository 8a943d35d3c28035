// The store after a crash: the archive writes a crash interrupted are put
// right by its writer (ZNoteStoreWriter) when the store is opened for
// writing again; the note objects already loaded follow them here.
#include "znotestore.h"

#include "znote.h"
#include "znotecontent.h"

QStringList ZNoteStore::recoverArchiveWrites()
{
    QStringList changed;
    if (!m_writer.recoverArchiveWrites(&changed))
        return changed;

    // Objects already loaded follow their archives again.
    for (const QString& uid : qAsConst(changed)) {
        if (!m_contentPool.isEdited(uid))
            removeContentFromCachePool(uid);
        if (ZNote* note = m_noteMap.value(uid))
            note->setMd5sum(ZNoteStoreWriter::archiveMd5(noteArchivePath(uid)));
    }
    // A writer died: whatever else it left in the folder goes too.
    m_writer.rescanLeftovers();
    m_writer.removeWriteLeftovers();
    return changed;
}

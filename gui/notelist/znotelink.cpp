/*
 * Records a link between two notes as a ZExtData entry, inserted into the source note's store.
 */
#include "znotelink.h"

#include "zextdata.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"

bool zLinkNote(ZNote* from, ZNote* target, const QString& name)
{
    ZNoteStore* store = from ? from->getStore() : nullptr;
    if (!store || !target)
        return false;
    ZExtData link;
    link.setType(ZEXTDATA_NOTELINK);
    link.setName(name);
    // The source goes in as a bare uid, the target as a full address: uid 7 gives one ending in
    // /notes/7.
    link.setSrc(from->getUid());
    link.setDest(QStringLiteral("note://") + ZNote::noteResourceHost() + QStringLiteral("/notes/")
                 + target->getUid());
    if (store->insertExtData(&link))
        return true;
    ZLOG_WARN() << "link not stored:" << from->getUid() << target->getUid();
    return false;
}

/*
 * Brings often used things to the front of a list by matching uids with a store's statistics
 * records.
 */
#include "zusagepromotion.h"

#include "znotestore.h"
#include "zstat.h"
#include "zthing.h"

int zPromoteByUsage(QList<ZThing*>& things, ZNoteStore* store, int statType)
{
    QList<ZStat*>* stats = store ? store->getStatList(statType) : nullptr;
    if (!stats)
        return 0;
    int promoted = 0;
    const int records = qMin(10, stats->size());
    for (int i = 0; i < records; ++i) {
        ZStat* stat = stats->at(i);
        if (!stat)
            continue;
        const QString uid = stat->getUid();
        // The search starts behind the things already promoted, so a repeated record cannot move
        // the same entry again.
        for (int j = promoted; j < things.size(); ++j) {
            if (things.at(j) && things.at(j)->getUid() == uid) {
                // A swap, not an insertion: with a, b, c, d and the records c, x, a the list
                // becomes c, b, a, d and then c, a, b, d, and 2 is returned. The things behind the
                // promoted ones may thus change their order.
                things.swapItemsAt(j, promoted);
                ++promoted;
                break;
            }
        }
    }
    return promoted;
}

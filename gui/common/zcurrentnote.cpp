#include "zcurrentnote.h"

#include "zdialogprovider.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "ztabtitle.h"
#include "zuid.h"

#include <QApplication>

namespace {

const char kStandIn[] = "tolvarnote_standIn";

// The store whose row the note is, when it is one of an open store.
ZNoteStore* storeOfRow(ZNote* note)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store || (note->getContentType() & ZNOTE_TYPE_SINGLE) || !ZUid::isAssigned(note->getUid())
        || !store->isDatabaseOpen())
        return nullptr;
    return store;
}

} // namespace

ZNote* ZCurrentNote::of(ZNote* held)
{
    ZNoteStore* store = storeOfRow(held);
    if (!store)
        return held;
    // The store's note map answers first: the object of now, or one made
    // from the row of now.
    ZNote* current = store->loadNote(held->getUid());
    if (!current && held->property(kStandIn).toBool())
        return held;
    return current;
}

ZNote* ZCurrentNote::of(ZNoteStore* store, ZNote* held, const QString& uid)
{
    return held && held->getStore() == store ? of(held) : store->loadNote(uid);
}

void ZCurrentNote::markStandIn(ZNote* note)
{
    if (note)
        note->setProperty(kStandIn, true);
}

bool ZCurrentNote::isStandIn(const ZNote* note)
{
    return note && note->property(kStandIn).toBool();
}

bool ZCurrentNote::same(ZNote* a, ZNote* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const ZNoteStore* store = storeOfRow(a);
    return store && store == b->getStore() && a->getUid() == b->getUid();
}

bool ZCurrentNote::leftList(ZNote* held, ZNote* current)
{
    if (!current)
        return true;
    // Listed in the trash (the pool may hold such notes), it stays.
    return (current->getNoteflag() & 1) && held && !(held->getNoteflag() & 1);
}

void ZCurrentNote::tellGone(QWidget* parent, ZNote* held)
{
    const QString name = ZTabTitle::forNote(held);
    ZLOG_WARN() << "note asked for is no longer stored:" << (held ? held->getUid() : QString());
    if (!parent)
        parent = QApplication::activeWindow();
    const QString text = tr("Note \"%1\" cannot be opened: it was deleted, here or on another copy of its "
                            "note store, and is no longer stored.")
                             .arg(name);
    ZDialogProvider::instance()->warning(parent, tr("Open Note"), text, QMessageBox::Ok, QMessageBox::Ok);
}

/*
 * Decides whether a category can take a new note and reports why not. Both takesNotes() and
 * check() rest on refusal(), where an empty text means yes; check() also logs the reason and emits
 * it from the shared instance. A note that could not be added is reported separately, by
 * tellNotAdded().
 */
#include "znewnoteplace.h"

#include "zlog.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zwritefailure.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Why no note can go into `category`; empty when one can.
QString refusal(ZNoteCategory* category)
{
    ZNoteStore* store = category->getStore();
    // Tested before the flags, so a closed store is the reason given even for its trash. Without a
    // root category the message names the category itself.
    if (!store || !store->isDatabaseOpen()) {
        ZNoteCategory* root = store ? store->getRootCategory() : nullptr;
        return ZNewNotePlace::tr("No new note: the store \"%1\" is closed.").arg((root ? root : category)->getName());
    }
    if (category->getFlag() & ZCATEGORY_TRASH)
        return ZNewNotePlace::tr("No new note in the Trash: choose a category.");
    if (category->getFlag() & ZCATEGORY_VIRTUAL)
        return ZNewNotePlace::tr("No new note in \"%1\", which only links notes: choose a category.")
            .arg(category->getName());
    return QString();
}

} // namespace

ZNewNotePlace::ZNewNotePlace(QObject* parent)
    : QObject(parent)
{
}

ZNewNotePlace* ZNewNotePlace::instance()
{
    // The application object owns the instance; once that deletes it, the QPointer reads null
    // instead of dangling.
    static QPointer<ZNewNotePlace> place;
    if (!place)
        place = new ZNewNotePlace(qApp);
    return place;
}

bool ZNewNotePlace::takesNotes(ZNoteCategory* category)
{
    return category && refusal(category).isEmpty();
}

ZNoteCategory* ZNewNotePlace::check(ZNoteCategory* category)
{
    if (!category)
        return nullptr;
    const QString why = refusal(category);
    if (why.isEmpty())
        return category;
    ZLOG_INFO() << "no new note in" << category->getUid() << ":" << why;
    emit instance()->refused(why);
    return nullptr;
}

void ZNewNotePlace::tellNotAdded(ZNoteCategory* category, QWidget* parent)
{
    ZWriteFailure::tell(parent && parent->isVisible() ? parent : QApplication::activeWindow(), tr("New Note"),
                        tr("The new note could not be added to \"%1\".").arg(category ? category->getName() : QString()));
}

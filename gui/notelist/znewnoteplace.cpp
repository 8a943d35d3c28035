#include "znewnoteplace.h"

#include "zdialogprovider.h"
#include "zlog.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zwritefailure.h"

#include <QApplication>
#include <QWidget>

namespace {

// Why no note can go into `category`; empty when one can.
QString refusal(ZNoteCategory* category)
{
    ZNoteStore* store = category->getStore();
    if (!store || !store->isDatabaseOpen()) {
        ZNoteCategory* root = store ? store->getRootCategory() : nullptr;
        return ZNewNotePlace::tr("The note store \"%1\" is closed. Open it again, or choose a category of "
                                 "another store, for the new note.")
            .arg((root ? root : category)->getName());
    }
    if (category->getFlag() & ZCATEGORY_TRASH)
        return ZNewNotePlace::tr("Notes cannot be made in the Trash. Choose a category for the new note.");
    if (category->getFlag() & ZCATEGORY_VIRTUAL)
        return ZNewNotePlace::tr("\"%1\" only lists notes of other categories. Choose a category for the "
                                 "new note.")
            .arg(category->getName());
    return QString();
}

// A window the user sees: a hidden main window gives way to the active one.
QWidget* shownOrActive(QWidget* parent)
{
    return parent && parent->isVisible() ? parent : QApplication::activeWindow();
}

} // namespace

bool ZNewNotePlace::takesNotes(ZNoteCategory* category)
{
    return category && refusal(category).isEmpty();
}

ZNoteCategory* ZNewNotePlace::check(ZNoteCategory* category, QWidget* parent)
{
    if (!category)
        return nullptr;
    const QString why = refusal(category);
    if (why.isEmpty())
        return category;
    ZLOG_INFO() << "no new note in" << category->getUid() << ":" << why;
    ZDialogProvider::instance()->warning(shownOrActive(parent), tr("New Note"), why, QMessageBox::Ok,
                                         QMessageBox::Ok);
    return nullptr;
}

void ZNewNotePlace::tellNotAdded(ZNoteCategory* category, QWidget* parent)
{
    ZWriteFailure::tell(shownOrActive(parent), tr("New Note"),
                        tr("The new note could not be added to \"%1\".").arg(category ? category->getName() : QString()));
}

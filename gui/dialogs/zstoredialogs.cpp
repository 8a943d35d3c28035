/*
 * Keeps one replaceable maker function for each kind of store dialog and calls it when a view asks
 * for that dialog. An unset maker is an empty std::function, for which the has functions answer
 * false and the create functions null.
 */
#include "zstoredialogs.h"

#include <QDialog>

namespace {

struct Makers
{
    ZStoreDialogs::WizardMaker wizard;
    ZStoreDialogs::PageMaker page;
    ZStoreDialogs::SnapshotMaker snapshot;
};

Makers& makers()
{
    // Built at the first call, so makers can be registered from the global initialisers of other
    // source files.
    static Makers all;
    return all;
}

} // namespace

void ZStoreDialogs::setWizardMaker(const WizardMaker& maker) { makers().wizard = maker; }
void ZStoreDialogs::setPropertyPageMaker(const PageMaker& maker) { makers().page = maker; }
void ZStoreDialogs::setSnapshotMaker(const SnapshotMaker& maker) { makers().snapshot = maker; }

bool ZStoreDialogs::hasWizard() { return bool(makers().wizard); }
bool ZStoreDialogs::hasPropertyPage() { return bool(makers().page); }
bool ZStoreDialogs::hasSnapshot() { return bool(makers().snapshot); }

QDialog* ZStoreDialogs::createWizard()
{
    return makers().wizard ? makers().wizard() : nullptr;
}

QWidget* ZStoreDialogs::createPropertyPage(ZNoteStore* store)
{
    // Null without a store too, even when hasPropertyPage() is true, so the result needs its own
    // test.
    return makers().page && store ? makers().page(store) : nullptr;
}

QDialog* ZStoreDialogs::createSnapshotDialog(ZNoteStore* store, QWidget* parent)
{
    return makers().snapshot && store ? makers().snapshot(store, parent) : nullptr;
}

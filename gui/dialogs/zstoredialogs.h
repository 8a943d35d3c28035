#ifndef ZSTOREDIALOGS_H
#define ZSTOREDIALOGS_H

#include "tolvarnotegui_global.h"

#include <functional>

class QDialog;
class QWidget;
class ZNoteStore;

// Where the store dialogs come from: the new-store wizard, the store's
// property page and its snapshot dialog. Each dialog class registers its
// maker here, so that the views that open them (the category tree) do not
// depend on them; a view offers an entry only while its maker is there.
//  - the wizard is a dialog with the signal finishInitStore(QString), the
//    path of the new store's database file;
//  - the property page and the snapshot dialog are made for one store.
class TOLVARNOTEGUI_EXPORT ZStoreDialogs
{
public:
    using WizardMaker = std::function<QDialog*()>;
    using PageMaker = std::function<QWidget*(ZNoteStore* store)>;
    using SnapshotMaker = std::function<QDialog*(ZNoteStore* store, QWidget* parent)>;

    // An empty maker removes the registered one.
    static void setWizardMaker(const WizardMaker& maker);
    static void setPropertyPageMaker(const PageMaker& maker);
    static void setSnapshotMaker(const SnapshotMaker& maker);

    static bool hasWizard();
    static bool hasPropertyPage();
    static bool hasSnapshot();

    // A new dialog or page (the caller owns it), or null without a maker.
    static QDialog* createWizard();
    static QWidget* createPropertyPage(ZNoteStore* store);
    static QDialog* createSnapshotDialog(ZNoteStore* store, QWidget* parent);
};

#endif

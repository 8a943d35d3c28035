#ifndef ZSTOREDIALOGS_H
#define ZSTOREDIALOGS_H

#include "tolvarnotegui_global.h"

#include <functional>

class QDialog;
class QWidget;
class ZNote;
class ZNoteStore;

// Where the store dialogs come from: the new-store wizard, the store's
// property page, its snapshot dialog and a note's version history. Each
// dialog class registers its maker here, so that the views that open them
// (the category tree, the note list) do not depend on them; a view offers an
// entry only while its maker is there.
//  - the wizard is a dialog with the signal finishInitStore(QString), the
//    path of the new store's database file;
//  - the property page and the snapshot dialog are made for one store;
//  - the history dialog is made for one note (and shows its versions).
class TOLVARNOTEGUI_EXPORT ZStoreDialogs
{
public:
    using WizardMaker = std::function<QDialog*()>;
    using PageMaker = std::function<QWidget*(ZNoteStore* store)>;
    using SnapshotMaker = std::function<QDialog*(ZNoteStore* store, QWidget* parent)>;
    using HistoryMaker = std::function<QDialog*(ZNote* note)>;

    // An empty maker removes the registered one.
    static void setWizardMaker(const WizardMaker& maker);
    static void setPropertyPageMaker(const PageMaker& maker);
    static void setSnapshotMaker(const SnapshotMaker& maker);
    static void setNoteHistoryMaker(const HistoryMaker& maker);

    static bool hasWizard();
    static bool hasPropertyPage();
    static bool hasSnapshot();
    static bool hasNoteHistory();

    // A new dialog or page (the caller owns it), or null without a maker.
    static QDialog* createWizard();
    static QWidget* createPropertyPage(ZNoteStore* store);
    static QDialog* createSnapshotDialog(ZNoteStore* store, QWidget* parent);
    static QDialog* createNoteHistory(ZNote* note);
};

#endif

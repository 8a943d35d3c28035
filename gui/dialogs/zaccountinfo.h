#ifndef ZACCOUNTINFO_H
#define ZACCOUNTINFO_H

#include "tolvarnotegui_global.h"

#include <QModelIndex>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTableWidget;
class ZNoteStore;

// The "Account Info" page: the signed-in account and the note stores of the
// user's profile, those open here (with their numbers of categories and
// notes) and the others, which can be opened from the folder beside the
// program, from a store file, or downloaded from the cloud. A store opened
// here is synchronised at once. The page reads the profile when it is
// built.
class TOLVARNOTEGUI_EXPORT ZAccountInfo : public QWidget
{
    Q_OBJECT
public:
    explicit ZAccountInfo(QWidget* parent = nullptr);
    ~ZAccountInfo() override;

    // The store name a profile folder stands for: "/" and one plain folder
    // name give that name; anything else gives "" (the entry is skipped).
    static QString storeNameOf(const QString& folder);

    QLineEdit* accountField() const { return m_account; }
    // Says why both lists are empty (nobody signed in, or no store of the
    // account in the cloud yet); hidden while a list has an entry.
    QLabel* stateLabel() const { return m_state; }
    QTableWidget* loadedTable() const { return m_loaded; }
    QListWidget* unloadedList() const { return m_unloaded; }
    QAction* downloadAction() const { return m_downloadAct; }
    QAction* loadAction() const { return m_loadAct; }
    QMenu* storeMenu() const { return m_menu; }

public slots:
    void onSaveSetting();
    void onCloseClicked();
    void onLoadListDblClicked(QModelIndex index);
    void showStoreContextMenu(QPoint pos);
    void onLoadStore();
    void onDownoadStore();

private:
    void fillLists();
    void showState();
    void addLoadedRow(const QString& name, ZNoteStore* store);
    // Moves the current unloaded entry to the loaded table and syncs it.
    void storeOpened(ZNoteStore* store);
    // The store file beside the program for a store name.
    static QString localStoreFile(const QString& name);

    QLineEdit* m_account = nullptr;
    QLabel* m_state = nullptr;
    QTableWidget* m_loaded = nullptr;
    QAction* m_downloadAct = nullptr;
    QAction* m_loadAct = nullptr;
    QListWidget* m_unloaded = nullptr;
    QMenu* m_menu = nullptr;
};

#endif

#ifndef ZCONFIGSTORE_H
#define ZCONFIGSTORE_H

#include "tolvarnotegui_global.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class ZNoteStore;
class ZSettingStorePanel;

// The "NoteStore Property" page of one store, shown as a centre tab: its
// name, counts of categories and notes, the cloud versions its companion
// knows, its folder, and the store's settings with Apply and Close.
class TOLVARNOTEGUI_EXPORT ZConfigStore : public QWidget
{
    Q_OBJECT
public:
    explicit ZConfigStore(QWidget* parent = nullptr);
    ~ZConfigStore() override;

    // Fills the page once; a null store is ignored.
    void setNoteStore(ZNoteStore* store);
    ZNoteStore* noteStore() const { return m_store.data(); }

    QString storeNameText() const;
    QString categoryCountText() const;
    QString noteCountText() const;
    QString lastVersionText() const;
    QString versionListText() const;
    QString storagePathText() const;
    ZSettingStorePanel* settingPanel() const { return m_panel; }

    // The plain categories of a store (no root, trash, shortcut, link copy
    // or locked category) and its notes outside the trash.
    static int categoryCount(ZNoteStore* store);
    static int noteCount(ZNoteStore* store);
    // "[v1,v2,...]" for a version history, "[]" for none.
    static QString versionListOf(const QList<uint>& versions);

public slots:
    void onOK();
    void onClose();

private:
    QPointer<ZNoteStore> m_store;
    QLabel* m_storeName = nullptr;
    QLabel* m_categoryCount = nullptr;
    QLabel* m_noteCount = nullptr;
    QLabel* m_lastVersion = nullptr;
    QLabel* m_versionList = nullptr;
    QLineEdit* m_storagePath = nullptr;
    ZSettingStorePanel* m_panel = nullptr;
};

#endif

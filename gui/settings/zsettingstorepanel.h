#ifndef ZSETTINGSTOREPANEL_H
#define ZSETTINGSTOREPANEL_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class ZCloudStorage;
class ZFlowLayout;
class ZHtmlLabelEditor;
class ZNoteStore;
class ZPreviewBackgroundBox;

// The settings of one open store: its root name, the default icon and
// display style of its categories and tags, the background of its note
// previews, and the cloud storages it synchronises with. The six per-store
// keys are written by settingSave(true), only those that changed; changes to
// the storage list go to the store's cloud companion at once. Adding a
// storage runs the storage dialog registered with ZCloudDialogs.
class TOLVARNOTEGUI_EXPORT ZSettingStorePanel : public ZSettingPanel
{
    Q_OBJECT
public:
    ZSettingStorePanel(QWidget* parent, bool embedded);
    ~ZSettingStorePanel() override;

    void setNoteStore(ZNoteStore* store);
    ZNoteStore* noteStore() const { return m_store.data(); }

    void settingSave(bool apply) override;
    void restoreDefault() override;

    // The values being edited.
    QLineEdit* rootNameEdit() const { return m_rootName; }
    QString categoryIcon() const { return m_categoryIconPath; }
    QString tagIcon() const { return m_tagIconPath; }
    QToolButton* categoryIconButton() const { return m_categoryIconButton; }
    QToolButton* tagIconButton() const { return m_tagIconButton; }
    ZHtmlLabelEditor* categoryStyleEditor() const { return m_categoryStyle; }
    ZHtmlLabelEditor* tagStyleEditor() const { return m_tagStyle; }
    ZPreviewBackgroundBox* backgroundBox() const { return m_background; }
    QString previewStyle() const;
    // The storage buttons' texts, in order, without the add button.
    QStringList storageButtonTexts() const;
    QToolButton* addButton() const { return m_addButton; }
    QMenu* storageMenu() const { return m_storageMenu; }
    QAction* defaultAction() const { return m_defaultAct; }
    QAction* deleteAction() const { return m_deleteAct; }

public slots:
    void onSetCatalogIcon();
    void onSetTagIcon();
    void onCustomColorBtn();
    void onCustomImageBtn();
    void onAddCloudStorage();
    void onCloudStorageMenuRequested(const QPoint& pos, QVariant userData);
    void onCloudStorageClicked();
    void onStorageDefaltAction();
    void onStorageDeleteAction();

private:
    void refreshCloudStorageList();
    void showStorageMenu(const QVariant& storage);
    ZCloudStorage* storageOf(QObject* sender) const;
    // Each key with the value the panel holds for it, in the order written.
    QList<QPair<QString, QString>> shownValues() const;
    QString pickIcon();

    QPointer<ZNoteStore> m_store;
    QLineEdit* m_rootName = nullptr;
    ZFlowLayout* m_storageFlow = nullptr;
    QToolButton* m_addButton = nullptr;
    QMenu* m_storageMenu = nullptr;
    QAction* m_defaultAct = nullptr;
    QAction* m_deleteAct = nullptr;
    QToolButton* m_categoryIconButton = nullptr;
    QString m_categoryIconPath;
    ZHtmlLabelEditor* m_categoryStyle = nullptr;
    QToolButton* m_tagIconButton = nullptr;
    QString m_tagIconPath;
    ZHtmlLabelEditor* m_tagStyle = nullptr;
    // What the panel showed of each key (or saved last): a value left as
    // shown writes nothing, whatever another part of the program (renaming
    // the root in the category tree) wrote meanwhile.
    QList<QPair<QString, QString>> m_shown;
    ZPreviewBackgroundBox* m_background = nullptr;
};

#endif

#ifndef ZNOTEHISTORY_H
#define ZNOTEHISTORY_H

#include "tolvarnotegui_global.h"
#include "znote.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QGridLayout;
class QGroupBox;
class QListView;
class QModelIndex;
class TolvarHtmlEditor;
class ZNoteStoreCStorage;
class ZSnapshotListModel;

// A note beside its stored versions: the note's present content on the
// left, a stored version on the right, the versions (the store's cloud
// snapshots) below it. "Replace With" makes the chosen version the note's
// content. The versions are fetched by the store's cloud companion into
// <store root>/cache/<version>-<uid>.znf; the dialog only reads them.
class TOLVARNOTEGUI_EXPORT ZNoteHistory : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZNoteHistory(QWidget* parent = nullptr);
    ~ZNoteHistory() override;

    // Keeps the note; the list is filled once the dialog's loop runs.
    void setNote(ZNote* note);
    ZNote* note() const { return currNote.data(); }
    // The companion the versions come from: the note's store's own unless
    // another one was given here.
    void setCompanion(ZNoteStoreCStorage* companion);
    ZNoteStoreCStorage* companion() const;

    // The cached archive of one version of the note; empty without a note.
    QString versionFile(const QString& version) const;

    QListView* view() const { return versionView; }
    ZSnapshotListModel* model() const { return versionModel; }
    TolvarHtmlEditor* currentPane() const { return currEditor; }
    TolvarHtmlEditor* historyPane() const { return histEditor; }
    QAction* replaceAction() const { return replaceAct; }
    // The version the right pane shows, empty before one was loaded.
    QString shownVersion() const { return m_shownVersion; }

public slots:
    void initListView();
    void showSettingContextMenu(const QPoint& pos);
    void onListClicked(const QModelIndex& index);
    void onReplaceWith();

private:
    // Loads a cached version into a pane; false when its archive is missing.
    bool loadVersion(TolvarHtmlEditor* pane, const QString& version);
    void applyStyle(TolvarHtmlEditor* pane);

    QPointer<ZNote> currNote;
    QGridLayout* mainLayout = nullptr;
    QGridLayout* listLayout = nullptr;
    TolvarHtmlEditor* currEditor = nullptr;
    QListView* versionView = nullptr;
    TolvarHtmlEditor* histEditor = nullptr;
    QGroupBox* listGroup = nullptr;
    QAction* replaceAct = nullptr;
    ZSnapshotListModel* versionModel = nullptr;
    QPointer<ZNoteStoreCStorage> m_companion;
    QString m_shownVersion;
};

#endif

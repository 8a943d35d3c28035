#ifndef ZEXTDATAPANEL_H
#define ZEXTDATAPANEL_H

#include "zpropertypanels_global.h"

#include <QGroupBox>
#include <QList>
#include <QVariant>

class QAction;
class QFrame;
class QMenu;
class QMimeData;
class QScrollArea;
class QUrl;
class QVBoxLayout;
class ZExtData;
class ZExtWidget;
class ZNoteStore;

// What the links and attachments boxes of the note property panel share:
// the records (ZExtData) of one note or category, owned by the box, drawn as
// rows in a scroll area; each row's menu renames or deletes its record; the
// box takes pastes (Control+V or its context menu) and drops; and it keeps in
// step with the stores' extDataAdded and extDataDeleted signals.
class ZPROPERTYPANELS_EXPORT ZExtDataPanel : public QGroupBox
{
    Q_OBJECT
public:
    ~ZExtDataPanel() override;

    // Makes uid and records (now owned; the previous ones are released)
    // current and redraws after the box's list delay (at once for 0).
    void setExtDataList(const QString& uid, const QList<ZExtData*>& records);
    // The current uid's records as its store holds them now (its rows were
    // read anew): drawn again only when they differ from those shown;
    // records not taken are released.
    void followRecords(const QList<ZExtData*>& records);

    QString currentUid() const { return m_currentUid; }
    QList<ZExtData*> records() const { return m_records; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QMenu* pasteMenu() const { return m_pasteMenu; }
    QAction* delAction() const { return m_delAction; }
    QAction* addFromClipAction() const { return m_addFromClipAction; }
    // The rows drawn now, in order.
    QList<ZExtWidget*> rows() const;
    // Redraw delays in ms after a new list and after a record came or went;
    // tests shorten them.
    void setRedrawDelays(int listDelay, int changeDelay);

    // The row markup: a link to dest named name, both escaped.
    static QString rowText(const QString& dest, const QString& name);
    // The store new records for uid go to: the first open store holding a
    // note, else a category, with that uid; else the default store.
    static ZNoteStore* targetStore(const QString& uid);
    // The first open store holding the record uid.
    static ZNoteStore* storeOfRecord(const QString& recordUid);
    // At most this many dropped URLs are taken.
    static const int kMaxDroppedUrls = 32;

public slots:
    void onDelAction();
    void onExtDataAdded(ZNoteStore* store, const QString& id);
    void onExtDataDeleted(ZNoteStore* store, const QString& id);
    void clear();
    void onContextMenuRequested(const QPoint& pos);
    void onAddFromPaste();
    void onCommitEdit(const QString& txt, QVariant userData);
    virtual void onLinkActivated(const QString& link) = 0;
    virtual void reDrawLink() = 0;

protected:
    ZExtDataPanel(const QString& title, int listDelay, int changeDelay, QWidget* parent);

    // Whether an added record belongs in this box (its src is current).
    virtual bool accepts(const ZExtData* record) const;
    // Deletes a record the user chose to delete from the store holding it.
    virtual void deleteRecord(ZNoteStore* store, ZExtData* record);
    // Adds what a paste brings.
    virtual void addFromMime(const QMimeData* data) = 0;

    // A row for the record: its menu with the Delete action, the icon, the
    // text, renaming; when the box opens the link, the label hands clicks to
    // onLinkActivated.
    ZExtWidget* makeRow(ZExtData* record, const QString& iconName);
    // The name the record's row shows: its own, unless the box tells rows
    // apart by more.
    virtual QString shownName(ZExtData* record) const;
    void scheduleRedraw(int delay);
    // Empties the content layout; the old rows go once control returns to
    // the event loop.
    void clearRows();
    // Parts of a pasted text, split at commas, semicolons, line breaks and
    // tabs (empty parts kept).
    static QStringList splitParts(const QString& text);
    // Whether a pasted part names something: a valid URL whose scheme is
    // longer than two letters (a drive letter is no scheme).
    static bool isPastedUrl(const QUrl& url);

    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

    QString m_currentUid;
    QList<ZExtData*> m_records;
    QVBoxLayout* m_contentLayout = nullptr;
    QMenu* m_pasteMenu = nullptr;

private:
    void releaseRecords();

    QScrollArea* m_scrollArea = nullptr;
    QFrame* m_contentFrame = nullptr;
    QAction* m_delAction = nullptr;
    QAction* m_addFromClipAction = nullptr;
    int m_listDelay = 0;
    int m_changeDelay = 0;
};

#endif

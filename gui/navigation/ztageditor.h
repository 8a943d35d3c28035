#ifndef ZTAGEDITOR_H
#define ZTAGEDITOR_H

#include "tolvarnotegui_global.h"
#include "ztaglineedit.h"

#include <QGroupBox>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QVariant>

class QAction;
class QLayout;
class QMenu;
class QToolButton;
class ZFlowLayout;
class ZHtmlButton;
class ZHtmlLabelDelegate;
class ZMenuView;
class ZNote;
class ZNoteStore;
class ZNoteTag;

class ZTagListModel;
class ZThingMenuViewModel;

// The tag strip of one note: a button per tag of the note, flowing over as
// many lines as the width needs. The user adds a tag by typing its name (a
// new name creates the tag in the note's store), removes one, asks the main
// window to show one, and chooses how the buttons look. It follows the
// tagging and the note deletions of the open stores.
class TOLVARNOTEGUI_EXPORT ZTagEditor : public QGroupBox
{
    Q_OBJECT
public:
    explicit ZTagEditor(QWidget* parent = nullptr);
    ~ZTagEditor() override;

    ZNote* note() const { return m_note.data(); }
    int displayStyle() const { return m_displayStyle; }
    bool isNotePreview() const { return m_notePreview; }
    QList<ZHtmlButton*> buttons() const { return m_buttons; }
    ZTagLineEdit* tagLine() const { return m_tagLine.data(); }
    // The strip's menu, filled for the strip or for a button before it runs.
    QMenu* menu() const { return m_menu; }
    // The display-style menu (for a "Config" action elsewhere).
    QMenu* styleMenu() const;
    // The strip's context menu as it would pop up now (for the strip itself
    // when data is invalid, else for the button carrying data).
    QMenu* fillMenu(const QVariant& data = QVariant());

    static void clearLayout(QLayout* layout, bool deleteWidgets);

signals:
    void onTagChanged();
    void onTagView(ZNoteTag* tag);

public slots:
    void onNoteChanged(ZNote* note);
    // Shows no note: the strip empties (something other than a note is selected).
    void clearNote();
    void refreshTagView();
    void addTag(ZNoteTag* tag);
    void onTagListDoubleClicked(ZNoteTag* tag);
    void onTagMenuTriggered(const QModelIndex& index);
    void onAddTagAction();
    void onContextMenuRequested(const QPoint& pos);
    void onTagContextMenuRequested(const QPoint& pos, const QVariant& data);
    void onTagBtnClicked();
    void onTagBtnDoubleClicked(const QVariant& data);
    void onTagEditCommit(const QString& text);
    void onTagViewAction();
    void onTagDeleteAction();
    void onAddMoreTagAction();
    void onTagIconTextAction();
    void onTagIconOnlyAction();
    void onTagTextOnlyAction();
    void onTagNotePreviewAction();
    void onTagAdded(const QString& tagUid, const QString& noteUid);
    void onTagDeleted(const QString& tagUid, const QString& noteUid);
    // The shown note was deleted: the strip empties.
    void onNoteDeleted(ZNoteStore* store, const QString& noteUid);
    // The store read its rows anew (another copy's changes came in, its
    // database was swapped): once the step is over, the strip shows the
    // store's note of now, by uid, with its tags of now; a note no longer
    // stored leaves it empty. A tag name being typed keeps its line.
    void onStoreRowsReloaded(ZNoteStore* store);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followStore(ZNoteStore* store);
    void addTagLine(int maxWidth);
    void setDisplay(int style, QAction* checked);
    static ZNoteTag* tagOf(const QVariant& data);

    void followStoreRows(ZNoteStore* store);

    QPointer<ZNote> m_note;
    // The shown note's store and uid, which outlive an object the store let go.
    QPointer<ZNoteStore> m_noteStore;
    QString m_noteUid;
    int m_displayStyle = 4;
    bool m_notePreview = false;
    ZFlowLayout* m_flow = nullptr;
    QList<ZHtmlButton*> m_buttons;
    QPointer<ZTagLineEdit> m_tagLine;
    // What had the keyboard when the tag line opened (the text of the note
    // being written): it has it back once a name given with Return is in.
    QPointer<QWidget> m_keysBeforeLine;
    QMenu* m_menu = nullptr;
    QAction* m_actView = nullptr;
    QAction* m_actRemove = nullptr;
    QAction* m_actAddTag = nullptr;
    QAction* m_actIconText = nullptr;
    QAction* m_actIconOnly = nullptr;
    QAction* m_actTextOnly = nullptr;
    QAction* m_actNotePreview = nullptr;
    ZMenuView* m_tagMenu = nullptr;
    ZThingMenuViewModel* m_tagModel = nullptr;
    QToolButton* m_styleButton = nullptr;
    ZHtmlLabelDelegate* m_delegate = nullptr;
    ZTagListModel* m_listModel = nullptr;
};

#endif

#ifndef ZNOTECELLDELEGATE_H
#define ZNOTECELLDELEGATE_H

#include "tolvarnotegui_global.h"

#include <QHash>
#include <QModelIndex>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

#include "znotecelleditor.h"

class QAbstractItemView;
class QLayout;
class QVBoxLayout;
class ZNote;
class ZNoteCellWidget;
class ZNoteStore;

// The note grid's item delegate: paints each cell from its note (or from the
// note's thumbnail), sizes the rows with an optional fish-eye focus row, and
// edits a note in place by moving one of the two shared editor frames into
// the focused cell as its index widget.
//
// Definitions: painting and sizes in znotecelldelegate.cpp; the in-cell
// editor in znotecelldelegate_editing.cpp.
class TOLVARNOTEGUI_EXPORT ZNoteCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZNoteCellDelegate(QWidget* parent = nullptr);
    ~ZNoteCellDelegate() override;

    // Row heights until the settings name others.
    static constexpr unsigned int defaultNormalHeight = 160;
    static constexpr unsigned int defaultFocusHeight = 320;

    void setEditor(ZNoteCellEditor* text, ZNoteCellEditor* html);
    // Makes a shared frame the first time a note of its kind is opened, so
    // that no editor (and no web view) is built before one is needed.
    void setFrameSource(std::function<ZNoteCellEditor*(ZNoteEditorType_t)> source);
    bool isFishEyeMode() const { return m_fishEye; }
    void setFishEyeMode(bool on) { m_fishEye = on; }
    void setCellNormalHeight(unsigned int height) { m_normalHeight = height; }
    void setCellFocusHeight(unsigned int height) { m_focusHeight = height; }
    unsigned int cellNormalHeight() const { return m_normalHeight; }
    unsigned int cellFocusHeight() const { return m_focusHeight; }
    void pasteText(const QString& text);
    static void clearLayout(QLayout* layout, bool deleteWidgets);

    ZNoteCellEditor* currentFrame() const { return m_currentFrame; }
    QModelIndex editIndex() const { return m_editIndex; }
    // Before a road takes the notes from the shared frames (another list,
    // a deleted note; with a note, only a frame showing it): each frame
    // writes its edits, and when some cannot be written the user is asked
    // to keep editing (false: the road stops, the frames keep their notes)
    // or to discard these changes (true).
    bool letGoFrames(ZNote* note = nullptr);
    // Before the note is shown elsewhere (a tab, a window of its own): the
    // frames showing it write their edits and stay open, so that what the
    // user typed goes with the note. False when some could not be written
    // (the user was told; the edits stay in the frame).
    bool saveFrames(ZNote* note);
    // The caret of the grid's editor open on the note, as the editor keeps
    // it (TolvarEditorAbs::caretState); null when none is open on it.
    QVariant caretOf(ZNote* note) const;
    // The note of the shared frame open in a cell or maximised; null when
    // no editor is open.
    ZNote* editedNote() const;
    // While set, a reset refills the grid with the same list (the store
    // added or removed notes): an editor open in a cell stays on its note
    // and comes back in that note's cell, a maximised editor stays where it
    // is. Clean editors whose note left the list let go of it.
    void setRefilling(bool refilling) { m_refilling = refilling; }
    // Opens the note's editor in its cell as onOpenEditor does, without
    // taking the keyboard for the grid's window: the program opens it again
    // (its store's database swapped) while a dialog or another program may
    // have the keyboard. Its window gets it when the editor had it and no
    // one else took it since (ZKeyboardReturn).
    void reopenEditor(const QModelIndex& index);

    bool eventFilter(QObject* object, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    // The view lets go of a cell's widget (the cell's row filtered out, the
    // grid reset): the edited cell's box goes, never a shared frame in it,
    // which leaves first with its edits written (or kept when they cannot
    // be).
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // 1: cells are painted from the notes' thumbnails; else from their texts.
    int thumbnailMode = 0;

signals:
    void currentNoteChanged(ZNote* note);
    void onEditorMaxReq(ZNote* note);
    void newNoteReq(QPoint pos);
    // A note is being made for the user in an empty cell; it is about to
    // be added to its store.
    void noteMaking(ZNote* note);

public slots:
    void beforeResetTable();
    // After the grid's reset (the table view calls it): a frame whose edits
    // could not be written before the reset shows them again, in its note's
    // cell, or maximised (onEditorMaxReq) when the note is no longer listed.
    void afterResetTable();
    void commitAndCloseEditor();
    void onNoteTableChanged(const QModelIndex& current, const QModelIndex& previous);
    void onNoteTableFocused(const QModelIndex& current, const QModelIndex& previous);
    void onOpenEditor(const QModelIndex& index);
    void onNoteTableDoubleClicked(QMouseEvent* event);
    void onEditorSave(ZNote* note);
    void onNoteAdded(ZNoteStore* store, ZNote* note);
    void onNoteDeleted(ZNoteStore* store, ZNote* note);
    void onMaxNoteEditor(ZNote* note);
    void onEditorMined();

public:
    // The view style of a note with the background placeholder resolved;
    // empty when neither the note, its store nor the setting has one. The
    // preview pictures are drawn with the same style.
    static QString cellStyle(ZNote* note);
    // A stored view style made ready for a style sheet: the placeholder
    // "tolvarnote_backgroundpath" becomes the background folder, and a
    // picture's "url( path )" loses the blanks Qt would read as part of the
    // path.
    static QString resolvedStyle(const QString& style);

private:
    static ZNote* noteOf(const QModelIndex& index);
    // The store's object of now for the note of a cell, which an editor
    // opens on; null, the user told, when the note is no longer stored.
    ZNote* storedNoteOf(const QModelIndex& index) const;
    bool paintThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index, ZNote* note) const;
    QPixmap cellPixmap(ZNote* note, const QSize& size) const;
    ZNoteCellWidget* cellWidget(const QString& sheet) const;
    // Takes the frame out of the edited cell and drops the cell's group box.
    void detachFrame(const QModelIndex& cell);
    // The edited cell's box is going: the frames in it leave it.
    void leaveGroupBox();
    // Takes a shared frame out of its cell's layout and parent; with
    // closeNote it first writes and lets go of the note it shows, unless
    // the write failed: then the frame is kept for afterResetTable. With
    // keepNote as well it is kept as it is, nothing written.
    void releaseFrame(ZNoteCellEditor* frame, bool closeNote, bool keepNote = false);
    // Whether the frame shows a note in a cell or maximised.
    bool isOpen(const ZNoteCellEditor* frame) const;
    // A frame that holds another note's edit it cannot write is shown where
    // that note is (its cell, or maximised), not opened over.
    void showHeldEdit(ZNoteCellEditor* frame);
    void makeGroupBox(bool defaultSpacing);
    // Puts the frame, with whatever note it shows, into the cell as the
    // cell's editor.
    void embedFrame(ZNoteCellEditor* frame, const QModelIndex& cell);
    // The grid cell of the note; invalid when the grid does not list it.
    QModelIndex cellOf(ZNote* note) const;
    ZNoteCellEditor* frameFor(ZNote* note);
    void adoptFrame(ZNoteCellEditor* frame);
    // A note for an empty cell, made as "New Note" makes one: in the current
    // category of its store. Null when there is no such category.
    ZNote* createNoteForCell();
    void setRowHeights(int previousRow, int currentRow);

    QAbstractItemView* m_view = nullptr;
    QPointer<QWidget> m_groupBox;
    QVBoxLayout* m_groupLayout = nullptr;
    QPointer<ZNoteCellEditor> m_currentFrame;
    QPointer<ZNoteCellEditor> m_textFrame;
    QPointer<ZNoteCellEditor> m_htmlFrame;
    // The frame a reset could not take the note from: its edits are not
    // written yet.
    QPointer<ZNoteCellEditor> m_keptFrame;
    // The kept frame held the keyboard when the reset took it out.
    bool m_keptFrameHadKeys = false;
    // A maximised frame a refill leaves on its page: its cell gets the empty
    // group box back.
    QPointer<ZNoteCellEditor> m_refillMaxFrame;
    bool m_refilling = false;
    bool m_leavesKeyboard = false; // opening without taking the keyboard (reopenEditor)
    std::function<ZNoteCellEditor*(ZNoteEditorType_t)> m_frameSource;
    QPersistentModelIndex m_editIndex;
    bool m_fishEye = true;
    unsigned int m_normalHeight = defaultNormalHeight;
    unsigned int m_focusHeight = defaultFocusHeight;
    // One painted look per style sheet: setting a sheet is costly, a cell
    // widget is reused for every note of the same style.
    mutable QHash<QString, ZNoteCellWidget*> m_cellWidgets;
};

#endif

#ifndef ZNOTECELLEDITOR_H
#define ZNOTECELLEDITOR_H

#include "tolvarnotegui_global.h"
#include "znote.h"
#include "znotestore.h"

#include <QModelIndex>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QMenu;
class QAction;
class QTimer;
class QToolButton;
class TolvarEditorAbs;
class ZColorMenuViewModel;
class ZStyleEditor;
class ZMenuView;


class ZTabWidget;
class ZThingMenuViewModel;

// 0 the plain text editor, any other value the rich HTML editor.
enum ZNoteEditorType_t {
    ZNOTE_EDITOR_TEXT = 0,
    ZNOTE_EDITOR_HTML = 1
};

// Shows one note in a note editor and adds what the editor does not know
// about: the note. Loads body, font and display style, turns the editor's
// save requests into writes of the note, saves every 60 s, renders
// thumbnails, and offers style, colour, category and tag controls.
class TOLVARNOTEGUI_EXPORT ZNoteCellEditor : public QWidget
{
    Q_OBJECT
public:
    ZNoteCellEditor(ZNoteEditorType_t type, QWidget* parent = nullptr);
    ~ZNoteCellEditor() override;

    // The editor for a type; one place decides which editors exist.
    static TolvarEditorAbs* createEditor(ZNoteEditorType_t type, QWidget* parent);
    // The editor a note opens in, wherever it opens: plain text notes in
    // the text editor, every other note in the HTML editor.
    static ZNoteEditorType_t editorTypeFor(ZNote* note);
    // Smallest gap between two throttled thumbnails, and the process-wide
    // time of the last one (0 at start).
    static const qint64 ThumbnailIntervalMs = 6000;
    static qint64 lastThumbnailTime();
    static void resetThumbnailTime();
    // The view style a background colour gives; black reads as transparent.
    static QString colorStyleText(const QString& color);
    // The one note style dialog shared by all frames, made on first use.
    static ZStyleEditor* styleDialog();
    // Gives an editor the background a note is previewed on: the note's own
    // preview style, else notelist.previewStyle, else none (transparent).
    static void applyPreviewStyle(TolvarEditorAbs* editor, ZNote* note);

    void setNote(ZNote* note);
    ZNote* getNote() const { return m_note.data(); }
    void reload();
    TolvarEditorAbs* getEditor() const { return m_editor; }
    void setMaxEnable(bool enable);
    void setShowMaxMinTool(bool show);
    void setNormalView();
    void setParentTab(ZTabWidget* tab);
    void setSaveThumbnail(bool save);
    bool isSaveThumbnail() const { return m_saveThumbnail; }
    void setContextMenu(QMenu* menu);
    void pasteText(const QString& text);
    void setEnableCompat();
    bool isCompat() const { return m_compat; }

    // Whether the editor holds edits of its note that are not written.
    bool hasUnsavedEdits() const;
    // Before the frame goes: writes its edits; when they cannot be written,
    // asks the user to keep editing (false: the frame stays) or to discard
    // them (true, after discardEdits).
    bool letGo();
    // The same for several frames at once (their store closes, the program
    // exits): each writes its edits, and one question names every note
    // whose edits could not be written.
    static bool letGo(const QList<ZNoteCellEditor*>& frames, QWidget* parent);
    // Drops the edits the editor holds: the frame lets go of its note,
    // which keeps the text stored last, and nothing of them is written.
    void discardEdits();

    // The note as its centre tab names it: the tab title of the note's
    // name, or, without one, of the start of the text the editor holds.
    QString tabTitle() const;

    // Text of the last save failure; empty after a good save.
    QString lastError() const { return m_lastError; }
    // The last status text the frame reported (statusChanged).
    QString statusText() const { return m_statusText; }

    QToolButton* styleButton() const { return m_styleButton; }
    QToolButton* colorButton() const { return m_colorButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* maxMinButton() const { return m_maxMinButton; }
    ZMenuView* categoryMenu() const { return m_categoryMenu; }
    ZMenuView* tagMenu() const { return m_tagMenu; }
    ZMenuView* colorMenu() const { return m_colorMenu; }
    QMenu* editorMenu() const { return m_editorMenu; }
    QAction* setAsTagAction() const { return m_setAsTagAction; }
    QAction* setAsTitleAction() const { return m_setAsTitleAction; }
    QAbstractItemModel* categoryModel() const;
    QAbstractItemModel* tagModel() const;
    QAbstractItemModel* colorModel() const;
    // The frame's own context menu (outside the editor); caller owns it.
    QMenu* buildFrameMenu();

signals:
    void editingFinished();
    void closeEditorReq();
    void saveNote(ZNote* note);
    void deleteNote(ZNote* note);
    void minEditorReq(ZNote* note);
    void maxEditorReq(ZNote* note);
    void editorChanged(QVariant note, uint dirty, QString title);
    void statusChanged(QString text);
    // The edits go on with another object of the same note (its store put
    // another database in place): the owner follows it.
    void noteReplaced(ZNote* note);
    // The note went to another category through this editor's own menu.
    void noteMoved(ZNoteCategory* category);

public slots:
    // Writes unsaved edits; false when some are left unsaved (the write
    // failed and the user was told), so that the owner keeps the editor.
    bool saveData();
    void setFocus();
    void onEditorSaveReq(void* p);
    void onLoadNote(ZNote* note);
    void onEditorDirtyChanged(bool dirty);
    void contextMenuEvent(QContextMenuEvent* event) override;
    void onDeleteAction();
    void onTagAction();
    void onSetTitleThisAction();
    void onCloseBtn();
    void onMaxMinBtn();
    void onStyleBtn();
    void onTitleSaveReq(QString title);
    void onStyleSaveReq(QString title, QString titleStyle, QString viewStyle);
    void onThumbnailReq(void* p);
    // A note's stored body changed: when it is this frame's note and the
    // editor holds no unsaved edits, it shows what is stored now.
    void onNoteBodyWritten(ZNoteStore* store, const QString& uid);
    void onCatalogMenuTriggered(QModelIndex index);
    void onTagMenuTriggered(QModelIndex index);
    void onColorActivated(int position);
    void onColorMenuTriggered(QModelIndex index);
    // The note went (its store closed under the frame): the frame's tab no
    // longer names it.
    void onNoteDestroyed(QObject* note);
    // The note's store put another database in place (a download, a switch
    // to a snapshot) while the editor held edits nothing could write: they
    // go on with the note of the same uid in the rows that came in, so that
    // the next save that succeeds writes them there.
    void onStoreSwapped(ZNoteStore* store);
    // The note's store read its rows anew (another copy's changes came in
    // by a sync, or its database was swapped): the note object the frame
    // had is an old one. The frame goes on with the note of the same uid as
    // the rows hold it now, in place: an editor without edits shows the
    // stored text where it changed, its caret and keyboard kept; edits stay
    // in the editor for its next save.
    void onStoreRowsReloaded(ZNoteStore* store);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initGui(ZNoteEditorType_t type);
    // The frame's edits and save requests go on with note, the object the
    // store now holds for the frame's note; its tab and window follow.
    void takeStoredNote(ZNote* note);
    // The title the frame hands its tab: the note's name, or, without one,
    // the first characters of the text the editor holds.
    QString titleText() const;
    void applyDisplayStyle(const QString& style);
    void fillMenus(ZNoteStore* store);
    // Writes the note now: through the editor when dirty, else directly with
    // an unthrottled thumbnail.
    void saveOrRender();
    // Writes the note (its name and styles) now: through the editor when
    // dirty, else directly, saying so when that fails. True when written
    // directly.
    bool writeNote();
    // After a save the note holds what is stored: where that is a colour
    // another copy gave it, not the one shown (shownStyle), the editor
    // shows it.
    void showStoredStyle(ZNote* note, const QString& shownStyle);
    bool storeOpen() const;
    // Whether the editor holds edits of a store note whose store closed (or
    // took another database) under the frame: nothing can write them now.
    bool editsCutOff() const;
    void tellEditsCutOff();
    void reportSaveFailure(ZNote* note, const QString& what);
    // Before an edit goes into the note: when the note holds a body that is
    // neither the one this editor started from nor the edit (another editor
    // saved it meanwhile), that version is kept beside the note as a
    // conflicting copy, whose title goes to keptAs. False when it could not be.
    bool keepOtherVersion(ZNote* note, const QString& body, QString* keptAs);
    // Tells the user, in the status line and a message, that the version
    // another editor saved is kept as the note titled keptAs (when one is).
    void tellOtherVersionKept(const QString& keptAs);
    // Whether the note's row went while this frame had it open (removed on
    // another copy and synchronised here, or destroyed here): a save then
    // brings it back with what the frame holds.
    static bool rowGone(ZNote* note);
    // Whether the note's row is not there only until the next round puts
    // back the changes this copy kept when its store's database was
    // replaced (they could not go back over the new one): nothing is stored
    // in its place meanwhile, the edit waits in the frame, which says so.
    static bool rowComesBack(ZNote* note);
    bool waitForRow(ZNote* note);
    // Whether the frame's note waits for its row (rowComesBack) and was
    // given a title or colour meanwhile: nothing is written until it is back.
    bool fieldsWaitForRow() const;
    // Once the row is back: the title and colour given to the object that
    // stood in for the note (from) go on the note of the row (to). True
    // when there were any, to be written.
    static bool carryWaitingFields(ZNote* from, ZNote* to);
    // Tells the user that the removed note is stored again, and where.
    void tellNoteBack(ZNote* note);
    // Whether the note's row is in the trash; its category goes to
    // categoryId.
    static bool rowTrashed(ZNote* note, QString* categoryId);
    // The store moved a note to the trash: when it is this frame's, that
    // happened while the frame had it open.
    void onNoteTrashed(ZNoteStore* store, const QString& uid);
    // After a save into a note moved to the trash (here or on another copy)
    // while this frame had it open: the note comes out of it, back into its
    // category, and the user is told where; when that category is gone or
    // the restore fails, the user is told the text is saved in the trash.
    void bringBackFromTrash(ZNote* note, const QString& categoryId);
    // The frame works on the archive of note (none for null): its store
    // keeps it from removal until the frame lets go of it.
    void holdArchiveOf(ZNote* note);
    void clearFailure();

    TolvarEditorAbs* m_editor = nullptr;
    QPointer<ZNote> m_note;
    // The note last loaded into the editor: its save requests carry it.
    QPointer<ZNote> m_editorNote;
    // The body the editor started from: loaded, or written by its last save.
    QString m_loadedBody;
    // The note was in the trash when the frame opened it (the user opened it
    // from the trash) and has not left it since: a save keeps it there.
    bool m_openedInTrash = false;
    QPointer<ZNoteStore> m_menuStore;
    // The store and uid whose archive the frame holds from removal.
    QPointer<ZNoteStore> m_heldStore;
    QString m_heldUid;
    // The title of the note last loaded, as it was when the editor last
    // changed: edits cut off from their note are named by it.
    QString m_heldTitle;
    // The frame was given a store note's object its store had let go of
    // already (a view held it from before a swap): what is typed into it
    // reaches no store, also once the object is gone.
    bool m_letGoNote = false;
    bool m_maximized = true;
    bool m_saveThumbnail = true;
    bool m_compat = false;
    QPointer<ZTabWidget> m_parentTab;
    QTimer* m_autosaveTimer = nullptr;
    QMenu* m_editorMenu = nullptr;
    QToolButton* m_styleButton = nullptr;
    QToolButton* m_colorButton = nullptr;
    ZMenuView* m_colorMenu = nullptr;
    ZColorMenuViewModel* m_colorModel = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_maxMinButton = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_setAsTagAction = nullptr;
    QAction* m_setAsTitleAction = nullptr;
    ZMenuView* m_categoryMenu = nullptr;
    ZThingMenuViewModel* m_categoryModel = nullptr;
    ZMenuView* m_tagMenu = nullptr;
    ZThingMenuViewModel* m_tagModel = nullptr;
    QStringList m_colorList;
    QString m_lastError;
    QString m_statusText;
};

#endif

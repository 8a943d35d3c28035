#ifndef TOLVAREDITORABS_H
#define TOLVAREDITORABS_H

#include "tolvareditor_global.h"

#include <QKeySequence>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class QAction;
class QKeyEvent;
class QMenu;

// The note editor as its owner sees it. An owner loads a body with loadHtml,
// hands the note over with setUserData and calls fileSave(); an editor with
// unsaved edits and no file of its own then emits onSaveReq(userData), during
// which the owner stores htmlString() and htmlDigestString(), and afterwards
// counts as saved (dirtyChanged(false)).
class TOLVAREDITOR_EXPORT TolvarEditorAbs : public QWidget
{
    Q_OBJECT
public:
    explicit TolvarEditorAbs(QWidget* parent = nullptr);
    ~TolvarEditorAbs() override;

    virtual QWidget* getEditor() = 0;
    virtual bool loadFile(const QString& path) = 0;
    virtual bool loadHtml(const QString& content, const QUrl& base) = 0;
    virtual QString htmlString() = 0;
    virtual QString htmlDigestString() = 0;
    virtual bool isDirty() = 0;
    virtual void addToolbarWidget(QWidget* widget, int placement) = 0;
    virtual void saveThumbnail(const QString& path) = 0;
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual QString getSelectedText() = 0;
    virtual bool searchText(const QString& text, int flags) = 0;
    virtual void pasteText(const QString& text) = 0;
    virtual void setDisplayStyle(const QString& style) = 0;
    virtual void setFontStyle(const QString& font) = 0;
    virtual QString getFontStyle() = 0;
    virtual void* getUserData();
    virtual void setUserData(void* data);
    // Called by the owner while it answers onSaveReq when it could not store
    // the content: the edits stay pending and fileSave() reports failure.
    void keepDirty() { m_keepDirty = true; }
    // Ctrl+S, for the editor and everything inside it.
    QAction* saveAction() const { return m_saveAction; }

    // Whether a key edits, moves or selects in a text, whatever modifiers
    // come with it: the arrows, Home, End, the Page keys, Delete and
    // Backspace. An editor keeps them: no shortcut of its owner runs on them
    // (they are taken in ShortcutOverride), and they never go on to the
    // widgets around it (a grid would move or delete its note).
    static bool isTextKey(const QKeyEvent* event);
    // The text keys, and Return and Enter: those stay in the editor too
    // unless a shortcut took them first (Ctrl+Return, Open In Tab, in a
    // grid cell).
    static bool keepsKey(const QKeyEvent* event);

    // Where the caret stands, with the selection and the place scrolled to,
    // as restoreCaret takes it back after the same note was loaded again
    // (another editor wrote it): the caret stays by the text it stood by,
    // not at the top of the note. Null when there is none to keep.
    virtual QVariant caretState() { return QVariant(); }
    virtual void restoreCaret(const QVariant& state) { Q_UNUSED(state); }
    // Called once the editing area has the keyboard focus: an area without
    // a caret (a page just loaded) gets one at the start of its text; a
    // caret that is there stays where it is.
    virtual void placeCaret() {}

public slots:
    virtual bool fileSave() = 0;

signals:
    void onSaveReq(void* userData);
    void onThumbnailReq(void* userData);
    void dirtyChanged(bool dirty);
    void statusChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    // Asks the owner to store the edits (onSaveReq): false when it kept
    // them pending. A save the owner lets run while it answers (the save
    // every minute, while a message about this one is up) answers only for
    // itself: it never makes a save that failed count as done.
    bool ownerStores();
    // An action on the platform's key for `key` (Bold, Italic, Underline ...)
    // that works while the focus is in the editor, whatever else in the
    // window has that key.
    QAction* addEditorKey(QKeySequence::StandardKey key, const QString& name);

    void* m_userData = nullptr;
    bool m_keepDirty = false;

private:
    QAction* m_saveAction = nullptr;
};

#endif

#ifndef TOLVAREDITORABS_H
#define TOLVAREDITORABS_H

#include "tolvareditor_global.h"

#include <QKeySequence>
#include <QUrl>
#include <QWidget>

class QAction;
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

public slots:
    virtual bool fileSave() = 0;

signals:
    void onSaveReq(void* userData);
    void onThumbnailReq(void* userData);
    void dirtyChanged(bool dirty);
    void statusChanged(const QString& text);

protected:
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

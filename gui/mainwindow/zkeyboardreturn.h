#ifndef ZKEYBOARDRETURN_H
#define ZKEYBOARDRETURN_H

#include "tolvarnotegui_global.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class ZNoteCellEditor;

// The keyboard of an editor that opens again where it was: it goes back to
// the editor, unless a dialog has it or is coming up to take it (keys typed
// into a dialog are the dialog's) or another program has it. A dialog that
// has it gives it back to the editor when it closes.
class TOLVARNOTEGUI_EXPORT ZKeyboardReturn : public QObject
{
    Q_OBJECT

public:
    // Who has the keyboard the editor gets back: whoever the window system
    // gave it to, or the editor, whose keyboard the program itself took
    // (it closed the editor's window) and the user did not take elsewhere
    // since. Then neither another program nor a window the program put up
    // by itself (shown without taking the keyboard) keeps it.
    enum Keys { WhereItIs, EditorsByRight };
    // The dialogs up now, for dialogUp.
    static QList<QPointer<QWidget>> dialogsShown();
    // A dialog that has the keyboard, or is coming up to take it: a modal
    // one, the active window when it is a dialog (not one the program put
    // up by itself, when the keyboard is the editor's by right), or a
    // dialog shown that was not among `before` (unless shown without taking
    // the keyboard). Null when there is none.
    static QWidget* dialogUp(const QList<QPointer<QWidget>>& before, Keys keys = WhereItIs);
    // Gives `editor` the keyboard: its window comes up with it. Over a
    // dialog that has it (`before`: as for dialogUp), the editor takes it
    // once the dialog closes; while another program has it, the editor has
    // it when its window is next brought up, unless the keyboard is the
    // editor's by right. True when its window comes up with the keyboard
    // now.
    static bool giveTo(ZNoteCellEditor* editor, const QList<QPointer<QWidget>>& before, Keys keys = WhereItIs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZKeyboardReturn(QWidget* dialog, ZNoteCellEditor* editor);
    // Brings up the editor's window and gives the editor the keyboard.
    static void bringUp(ZNoteCellEditor* editor);
    void giveBack();

    QPointer<QWidget> m_dialog;
    QPointer<ZNoteCellEditor> m_editor;
    // The dialog has the keyboard; it keeps it until it closes unless the
    // user takes it elsewhere while it is up.
    bool m_dialogHasKeys = false;
};

#endif

#include "zkeyboardreturn.h"

#include "znotecelleditor.h"
#include "ztipswidget.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

QList<QPointer<QWidget>> ZKeyboardReturn::dialogsShown()
{
    QList<QPointer<QWidget>> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget) && widget->isVisible())
            shown << widget;
    }
    return shown;
}

QWidget* ZKeyboardReturn::dialogUp(const QList<QPointer<QWidget>>& before, Keys keys)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    // The window system may hand the keyboard of a window the program
    // closed to one the program put up by itself: the user did not go there.
    const bool raisedByProgram = active && active->testAttribute(Qt::WA_ShowWithoutActivating);
    if (qobject_cast<QDialog*>(active) && active->isVisible() && !(keys == EditorsByRight && raisedByProgram))
        return active;
    // Shown, the window system gives it the keyboard in a moment; not one
    // the program put up without the keyboard (its previews made after a
    // full version): the user's keys go on where they went.
    for (const QPointer<QWidget>& dialog : dialogsShown()) {
        if (!before.contains(dialog) && !dialog->testAttribute(Qt::WA_ShowWithoutActivating))
            return dialog;
    }
    return nullptr;
}

bool ZKeyboardReturn::giveTo(ZNoteCellEditor* editor, const QList<QPointer<QWidget>>& before, Keys keys)
{
    if (!editor)
        return false;
    // The latest opening decides where its keyboard goes.
    qDeleteAll(editor->findChildren<ZKeyboardReturn*>(QString(), Qt::FindDirectChildrenOnly));
    // The editor holds its window's keyboard: the window has it back with
    // the editor whenever it comes up.
    editor->setFocus();
    if (QWidget* dialog = dialogUp(before, keys)) {
        new ZKeyboardReturn(dialog, editor);
        return false;
    }
    // Typed into another program the user went to, keys stay that
    // program's; one the window system gave the keyboard of the window the
    // program closed gives it back.
    if (!QApplication::activeWindow() && keys != EditorsByRight)
        return false;
    bringUp(editor);
    return true;
}

void ZKeyboardReturn::bringUp(ZNoteCellEditor* editor)
{
    QWidget* window = editor->window();
    QApplication::setActiveWindow(window);
    window->raise();
    window->activateWindow();
    editor->setFocus();
}

ZKeyboardReturn::ZKeyboardReturn(QWidget* dialog, ZNoteCellEditor* editor)
    : QObject(editor), m_dialog(dialog), m_editor(editor), m_dialogHasKeys(dialog->isActiveWindow())
{
    dialog->installEventFilter(this);
    // A dialog gone without being hidden (deleted) leaves the keyboard to
    // whatever the window system gives it.
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
}

bool ZKeyboardReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        m_dialogHasKeys = true;
        return false;
    case QEvent::WindowDeactivate:
        // Left for another window (a tip takes none), or another program,
        // while the dialog is up: the keyboard stays where the user took it.
        if (!m_dialog->isHidden() && !qobject_cast<ZTipsWidget*>(QApplication::activeWindow()))
            m_dialogHasKeys = false;
        return false;
    case QEvent::Hide:
        break;
    default:
        return false;
    }
    m_dialog->removeEventFilter(this);
    disconnect(m_dialog, nullptr, this, nullptr);
    if (!m_dialogHasKeys && QApplication::activeWindow() != m_dialog) {
        deleteLater();
        return false;
    }
    // Once the dialog is gone and the window system has moved on.
    QTimer::singleShot(0, this, &ZKeyboardReturn::giveBack);
    return false;
}

void ZKeyboardReturn::giveBack()
{
    deleteLater();
    if (!m_editor || !m_editor->isVisible())
        return;
    // Another dialog that took it keeps it until it closes too.
    if (QWidget* dialog = dialogUp(dialogsShown())) {
        new ZKeyboardReturn(dialog, m_editor);
        return;
    }
    bringUp(m_editor);
}

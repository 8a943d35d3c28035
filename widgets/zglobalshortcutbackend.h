#ifndef ZGLOBALSHORTCUTBACKEND_H
#define ZGLOBALSHORTCUTBACKEND_H

#include "tolvarnotewidget_global.h"

#include <QObject>

#include <functional>

// What a desktop offers for system-wide hot keys: grabbing a key with its
// modifiers, releasing it again, and reporting presses of grabbed keys.
// Keys and modifiers are Qt's (Shift, Control, Alt, Meta).
class TOLVARNOTEWIDGET_EXPORT ZGlobalShortcutBackend : public QObject
{
    Q_OBJECT
public:
    explicit ZGlobalShortcutBackend(QObject* parent = nullptr);
    ~ZGlobalShortcutBackend() override;

    // True when the combination now reaches this process from anywhere.
    virtual bool registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods) = 0;
    virtual bool unregisterShortcut(Qt::Key key, Qt::KeyboardModifiers mods) = 0;
    // A command run while no window of ours has the keyboard opens one that
    // will: the keys typed until it takes the keyboard are kept for it,
    // where the desktop lets the back end hold them.
    virtual void holdKeysForOurWindow() {}
    // The program closes the window of ours that has the keyboard, to open
    // it again: the keys typed until it has the keyboard back are kept for
    // it, whatever window of ours, not a modal one, the desktop hands the
    // keyboard to meanwhile, as long as holdLasts(). Whoever opens it again
    // lets them go (releaseHeldKeys) once it has the keyboard; the user's
    // click into any window lets them go at once.
    virtual void holdKeysForReturningWindow() {}
    // No window of ours comes for what is held: it goes at once, in order,
    // to where it was typed.
    virtual void releaseHeldKeys() {}
    // Asked when a hold has lasted its longest wait: true while a command
    // still makes the window the keys are for (a category's script runs, a
    // busy machine), and the hold goes on. One for all back ends.
    static void setHoldLasts(std::function<bool()> lasts);
    static bool holdLasts();

signals:
    // A registered combination was pressed (GUI thread).
    void activated(Qt::Key key, Qt::KeyboardModifiers mods);
    // The user moved to another program's window (a click there) while keys
    // were held: what was held went on to where it was typed.
    void userWentElsewhere();
};

// Where no desktop grabbing exists (offscreen, Wayland): nothing registers.
class TOLVARNOTEWIDGET_EXPORT ZNullShortcutBackend : public ZGlobalShortcutBackend
{
    Q_OBJECT
public:
    explicit ZNullShortcutBackend(QObject* parent = nullptr);

    bool registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override;
    bool unregisterShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override;
};

#endif

#ifndef ZX11SHORTCUTBACKEND_H
#define ZX11SHORTCUTBACKEND_H

#include "zglobalshortcutbackend.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QPair>

class QTimer;
class QWindow;
class ZX11ClickWatch;

// Hot keys on an X11 desktop: the key is grabbed on the root window with
// its modifiers, once plain and once with each of NumLock and CapsLock, and
// key presses arrive through a native event filter. Meta is the Super key.
// A hot key itself takes no keys: the keyboard stops at its press (the grab
// is synchronous) only until its command has run, so that what is typed
// right after it, however late a busy machine reads the press, is either
// held for the command's window or goes on as typed. A command that opens
// a window of ours for typing while no window of ours has the keyboard
// holds the keys typed until that window takes it: the keyboard is frozen
// (a synchronous grab), so the X server keeps what is typed in its order,
// and on release hands it out as the ordinary input it is to the window
// that has the keyboard then, ours or, when ours did not come, the one it
// was typed in. The hold ends as soon as a window of ours takes the
// keyboard, when the command says none will, when the user clicks into
// another program's window (userWentElsewhere), or after kHoldWait ms
// unless the command still makes the window (holdLasts). Keys held for a
// window of ours the program closed and opens again
// (holdKeysForReturningWindow) wait for that one: another window of ours
// that takes the keyboard
// meanwhile (the main window the desktop activates, a dialog the program
// put up by itself) ends the hold only when it is modal, or once nothing
// holds it any longer; a click on a window of ours ends it too.
class TOLVARNOTEWIDGET_EXPORT ZX11ShortcutBackend : public ZGlobalShortcutBackend,
                                                    public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit ZX11ShortcutBackend(QObject* parent = nullptr);
    ~ZX11ShortcutBackend() override;

    // True when the application runs on an X11 display.
    static bool isAvailable();

    bool registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override;
    bool unregisterShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override;

    void holdKeysForOurWindow() override;
    void holdKeysForReturningWindow() override;
    void releaseHeldKeys() override;
    // True while typed keys are held for a window of ours.
    bool isHolding() const { return m_holding; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // The X key code and modifier mask a Qt combination is grabbed as;
    // false for a key that the keyboard map lacks.
    static bool nativeCombination(Qt::Key key, Qt::KeyboardModifiers mods,
                                  quint32* keycode, quint32* modifiers);

    // How long (ms) typed keys wait for our window at most while no command
    // still makes it.
    static const int kHoldWait = 3000;
    // Another longest wait (tests).
    void setHoldWait(int ms);

private:
    void onFocusWindow(QWindow* window);
    void onHoldWaitOver();
    void onClick();
    // Freezes the keyboard; false when the X server refused.
    bool startHolding();
    void endHolding();

    bool m_holding = false;
    // The keys are held for a window of ours that comes back.
    bool m_returning = false;
    QTimer* m_holdTimer = nullptr;
    ZX11ClickWatch* m_clicks = nullptr;

    // (keycode, modifier mask) -> (Qt key, Qt modifiers)
    QHash<QPair<quint32, quint32>, QPair<Qt::Key, Qt::KeyboardModifiers>> m_grabs;
};

#endif

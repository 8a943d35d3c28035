#ifndef ZX11SHORTCUTBACKEND_H
#define ZX11SHORTCUTBACKEND_H

#include "zglobalshortcutbackend.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

class QTimer;
class QWindow;

// Hot keys on an X11 desktop: the key is grabbed on the root window with
// its modifiers, once plain and once with each of NumLock and CapsLock, and
// key presses arrive through a native event filter. Meta is the Super key.
// A hot key pressed while no window of ours has the keyboard is followed by
// keys typed for the window it opens: until one of our windows takes the
// keyboard (at most kHoldWait ms) the keyboard is grabbed, and the keys
// then go to that window in their order, with the keys typed after them
// until typing pauses (at the wait's end, to the window that has the
// keyboard).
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

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // The X key code and modifier mask a Qt combination is grabbed as;
    // false for a key that the keyboard map lacks.
    static bool nativeCombination(Qt::Key key, Qt::KeyboardModifiers mods,
                                  quint32* keycode, quint32* modifiers);

    // How long (ms) keys typed after a hot key wait for our window.
    static const int kHoldWait = 3000;
    // Once our window has the keyboard, the pause in typing (ms) after
    // which keys go to it directly again.
    static const int kQuietEnd = 250;

private:
    void startHolding();
    void onFocusWindow(QWindow* window);
    void onHoldWaitOver();
    // Sends the held keys, in order, to the X window `target`.
    void sendHeld(unsigned long target);
    void endHolding();

    bool m_holding = false;
    // Our window that took the keyboard: held keys are passed on to it.
    unsigned long m_target = 0;
    // Key events as the X server sent them, in order.
    QList<QByteArray> m_held;
    // Keys whose press is held: only their releases are held too.
    QSet<quint8> m_heldDown;
    QTimer* m_holdTimer = nullptr;
    QTimer* m_quietTimer = nullptr;

    // (keycode, modifier mask) -> (Qt key, Qt modifiers)
    QHash<QPair<quint32, quint32>, QPair<Qt::Key, Qt::KeyboardModifiers>> m_grabs;
};

#endif

#ifndef ZX11SHORTCUTBACKEND_H
#define ZX11SHORTCUTBACKEND_H

#include "zglobalshortcutbackend.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QPair>

// Hot keys on an X11 desktop: the key is grabbed on the root window with
// its modifiers, once plain and once with each of NumLock and CapsLock, and
// key presses arrive through a native event filter. Meta is the Super key.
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

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // The X key code and modifier mask a Qt combination is grabbed as;
    // false for a key that the keyboard map lacks.
    static bool nativeCombination(Qt::Key key, Qt::KeyboardModifiers mods,
                                  quint32* keycode, quint32* modifiers);

private:
    // (keycode, modifier mask) -> (Qt key, Qt modifiers)
    QHash<QPair<quint32, quint32>, QPair<Qt::Key, Qt::KeyboardModifiers>> m_grabs;
};

#endif

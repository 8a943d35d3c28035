#ifndef ZGLOBALSHORTCUT_H
#define ZGLOBALSHORTCUT_H

#include "tolvarnotewidget_global.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class ZGlobalShortcutBackend;

// A system-wide hot key: a key combination that fires activated() even
// while another program has the focus. The combination is held by the
// desktop only while the shortcut is enabled; disabling or destroying the
// shortcut releases it. Without a desktop that offers hot keys (offscreen,
// Wayland) registration answers false.
class TOLVARNOTEWIDGET_EXPORT ZGlobalShortcut : public QObject
{
    Q_OBJECT
public:
    explicit ZGlobalShortcut(QObject* parent = nullptr);
    explicit ZGlobalShortcut(const QKeySequence& shortcut, QObject* parent = nullptr);
    ~ZGlobalShortcut() override;

    QKeySequence shortcut() const;
    // Binds the first combination of `shortcut`; true when the desktop now
    // delivers it (or, while disabled, when there is one to register later).
    bool setShortcut(const QKeySequence& shortcut);

    bool isEnabled() const;

    // The back end every shortcut registers with: the one installed with
    // setBackend, else X11 on an X11 display, else the null back end.
    static ZGlobalShortcutBackend* backend();
    // Installs a back end (not owned; tests use ZFakeShortcutBackend);
    // null returns to the platform's own.
    static void setBackend(ZGlobalShortcutBackend* backend);

public slots:
    void setEnabled(bool enabled = true);
    void setDisabled(bool disabled = true);

signals:
    void activated();

private:
    friend class ZGlobalShortcutRegistry;
    bool registerNow();
    void unregisterNow();

    Qt::Key m_key = Qt::Key(0);
    Qt::KeyboardModifiers m_mods;
    bool m_enabled = true;
    bool m_registered = false;
    QPointer<ZGlobalShortcutBackend> m_backend;
};

#endif

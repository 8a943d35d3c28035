/*
 * Keeps track of which shortcut object holds each key combination and passes key presses on to it.
 * Setting or enabling a shortcut leads to registerNow, which records it only when the combination
 * is free and the back end accepts it; unregisterNow undoes both. A press travels from the back
 * end through the registry's lookup to activated() of the holder. All shortcuts share the one
 * registry.
 */
#include "zglobalshortcut.h"

#include "zglobalshortcutbackend.h"
#include "zx11shortcutbackend.h"
#include "zlog.h"

#include <QHash>
#include <QPair>

// Which shortcut holds which combination, and the back ends in use.
class ZGlobalShortcutRegistry : public QObject
{
public:
    static ZGlobalShortcutRegistry& instance()
    {
        static ZGlobalShortcutRegistry registry;
        return registry;
    }

    ZGlobalShortcutBackend* backend()
    {
        // An installed back end goes first. The platform's own is chosen on first need and then
        // kept, so it is ready again once the installed one is removed or destroyed.
        if (m_installed)
            return m_installed;
        if (!m_platform) {
            if (ZX11ShortcutBackend::isAvailable())
                m_platform = new ZX11ShortcutBackend(this);
            else
                m_platform = new ZNullShortcutBackend(this);
            connectBackend(m_platform);
        }
        return m_platform;
    }

    void install(ZGlobalShortcutBackend* backend)
    {
        // Cuts off presses from the old back end, and keeps one installed twice in a row from
        // reporting each press twice. Shortcuts already registered are not moved to the new back
        // end.
        if (m_installed)
            disconnect(m_installed, nullptr, this, nullptr);
        m_installed = backend;
        if (backend)
            connectBackend(backend);
    }

    typedef QPair<int, int> Combination;
    // At most one holder for a combination. The pointers are not owned; each shortcut's destructor
    // removes its entry.
    QHash<Combination, ZGlobalShortcut*> holders;

private:
    void connectBackend(ZGlobalShortcutBackend* backend)
    {
        connect(backend, &ZGlobalShortcutBackend::activated, this,
                [this](Qt::Key key, Qt::KeyboardModifiers mods) {
                    ZGlobalShortcut* shortcut = holders.value(Combination(int(key), int(mods)));
                    if (shortcut && shortcut->isEnabled())
                        emit shortcut->activated();
                });
    }

    QPointer<ZGlobalShortcutBackend> m_installed;
    ZGlobalShortcutBackend* m_platform = nullptr;
};

namespace {
// Other modifier bits, such as the keypad's, are dropped, so they play no part in matching.
const int kModifierKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                          | Qt::MetaModifier;
}

ZGlobalShortcut::ZGlobalShortcut(QObject* parent)
    : QObject(parent)
{
}

ZGlobalShortcut::ZGlobalShortcut(const QKeySequence& shortcut, QObject* parent)
    : QObject(parent)
{
    setShortcut(shortcut);
}

ZGlobalShortcut::~ZGlobalShortcut()
{
    unregisterNow();
}

QKeySequence ZGlobalShortcut::shortcut() const
{
    if (m_key == 0)
        return QKeySequence();
    return QKeySequence(int(m_key) | int(m_mods));
}

bool ZGlobalShortcut::setShortcut(const QKeySequence& shortcut)
{
    // Must run before m_key and m_mods change, as they are what finds the old entry and releases
    // the old grab.
    unregisterNow();
    if (shortcut.isEmpty()) {
        m_key = Qt::Key(0);
        m_mods = Qt::NoModifier;
        return false;
    }
    // Ctrl+Alt+K arrives as one number; masking splits it into the key K and the modifiers Ctrl
    // and Alt.
    const int code = shortcut[0];
    m_key = Qt::Key(code & ~int(Qt::KeyboardModifierMask));
    m_mods = Qt::KeyboardModifiers(code & kModifierKeys);
    if (!m_enabled)
        return true;
    // If this fails the combination is still remembered, so shortcut() returns it and disabling
    // and enabling again makes another attempt.
    return registerNow();
}

bool ZGlobalShortcut::isEnabled() const
{
    return m_enabled;
}

void ZGlobalShortcut::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Set before registering. A failed registration leaves the shortcut enabled but without the
    // key, and only the log tells.
    m_enabled = enabled;
    if (!enabled)
        unregisterNow();
    else if (m_key != 0)
        registerNow();
}

void ZGlobalShortcut::setDisabled(bool disabled)
{
    setEnabled(!disabled);
}

ZGlobalShortcutBackend* ZGlobalShortcut::backend()
{
    return ZGlobalShortcutRegistry::instance().backend();
}

void ZGlobalShortcut::setBackend(ZGlobalShortcutBackend* backend)
{
    ZGlobalShortcutRegistry::instance().install(backend);
}

bool ZGlobalShortcut::registerNow()
{
    if (m_registered)
        return true;
    ZGlobalShortcutRegistry& registry = ZGlobalShortcutRegistry::instance();
    const ZGlobalShortcutRegistry::Combination combination{int(m_key), int(m_mods)};
    ZGlobalShortcutBackend* target = registry.backend();
    // The table is asked first, so the back end never gets a request for a combination that
    // another shortcut here already holds.
    if (registry.holders.contains(combination) || !target->registerShortcut(m_key, m_mods)) {
        ZLOG_WARN() << "global hot key not registered:"
                    << shortcut().toString(QKeySequence::PortableText);
        return false;
    }
    registry.holders.insert(combination, this);
    // Remembered because another back end may be installed before the release, which must go to
    // the one that made the grab.
    m_backend = target;
    m_registered = true;
    return true;
}

void ZGlobalShortcut::unregisterNow()
{
    if (!m_registered)
        return;
    m_registered = false;
    ZGlobalShortcutRegistry& registry = ZGlobalShortcutRegistry::instance();
    registry.holders.remove(ZGlobalShortcutRegistry::Combination(int(m_key), int(m_mods)));
    // Null when the back end was destroyed first; then only the table entry needs removing.
    if (m_backend)
        m_backend->unregisterShortcut(m_key, m_mods);
    m_backend.clear();
}

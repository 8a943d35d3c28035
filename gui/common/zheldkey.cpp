#include "zheldkey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

// QtGui's own road for a key as the window system delivers it: the shortcut
// override, then the shortcuts (what QTest uses too). True when a shortcut
// took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

QPointer<QPlatformInputContext> gHeldKeyInputContext;

QPlatformInputContext* heldKeyInputContext()
{
    if (gHeldKeyInputContext)
        return gHeldKeyInputContext;
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->inputContext() : nullptr;
}

// Whether the input method's text would reach `widget`: it is, or holds,
// the object with the keyboard.
bool inputMethodTypesInto(const QWidget* widget)
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    if (focus == widget)
        return true;
    const auto* focused = qobject_cast<const QWidget*>(focus);
    return focused && widget->isAncestorOf(focused);
}

} // namespace

void ZHeldKey::setInputContext(QPlatformInputContext* context)
{
    gHeldKeyInputContext = context;
}

ZHeldKey::ZHeldKey(QWidget* target, const QKeyEvent* key)
    : m_target(target)
    , m_type(key->type())
    , m_key(key->key())
    , m_modifiers(key->modifiers())
    , m_text(key->text())
    , m_autoRepeat(key->isAutoRepeat())
    , m_count(ushort(key->count()))
    , m_scanCode(key->nativeScanCode())
    , m_virtualKey(key->nativeVirtualKey())
    , m_nativeModifiers(key->nativeModifiers())
    , m_timestamp(key->timestamp())
    , m_characters(key->type() == QEvent::KeyPress ? typedCharacters(key) : 0)
{
}

ZHeldKey::ZHeldKey(QWidget* target, const QInputMethodEvent* input)
    : m_target(target)
    , m_type(input->type())
    , m_key(0)
    , m_autoRepeat(false)
    , m_count(0)
    , m_scanCode(0)
    , m_virtualKey(0)
    , m_nativeModifiers(0)
    , m_timestamp(0)
    , m_characters(input->commitString().size())
    , m_input(std::make_shared<const QInputMethodEvent>(*input))
{
}

int ZHeldKey::typedCharacters(const QKeyEvent* key)
{
    if (!key->text().isEmpty())
        return key->text().size();
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return 0;
    default:
        return 1;
    }
}

void ZHeldKey::sendTo(QWidget* widget) const
{
    if (!widget)
        return;
    if (m_input) {
        QInputMethodEvent input(*m_input);
        QCoreApplication::sendEvent(widget, &input);
        return;
    }
    QKeyEvent event(m_type, m_key, m_modifiers, m_scanCode, m_virtualKey, m_nativeModifiers, m_text, m_autoRepeat,
                    m_count);
    event.setTimestamp(m_timestamp);
    // The window system passes a typed press to the input method before
    // anything else; one typed while no editor had the keyboard did not
    // get there.
    if (isPress() && inputMethodTypesInto(widget)) {
        QPlatformInputContext* context = heldKeyInputContext();
        if (context && context->filterEvent(&event))
            return;
    }
    if (isPress() && qt_sendShortcutOverrideEvent(widget, m_timestamp, m_key, m_modifiers, m_text, m_autoRepeat, m_count))
        return;
    QCoreApplication::sendEvent(widget, &event);
}

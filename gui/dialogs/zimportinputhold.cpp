#include "zimportinputhold.h"

#include "zguiclock.h"
#include "zlog.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

ZImportInputHold::ZImportInputHold(QWidget* dialog, QWidget* control)
    : m_dialog(dialog)
    , m_control(control)
{
    qApp->installEventFilter(this);
}

ZImportInputHold::~ZImportInputHold()
{
    qApp->removeEventFilter(this);
    for (const ZHeldKey& held : qAsConst(m_heldKeys)) {
        if (held.target())
            held.sendTo(held.target());
    }
}

void ZImportInputHold::letEventsThroughIfDue()
{
    const qint64 now = ZGuiClock::nowMs();
    if (m_lastEvents >= 0 && now - m_lastEvents < kEventsInterval && now >= m_lastEvents)
        return;
    m_lastEvents = now;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

bool ZImportInputHold::reaches(const QObject* watched, const QWidget* widget) const
{
    for (const QObject* object = watched; object && widget; object = object->parent()) {
        if (object == widget)
            return true;
    }
    return false;
}

bool ZImportInputHold::eventFilter(QObject* watched, QEvent* event)
{
    // Held where the application hands an event to a widget: the window
    // system's windows pass it on to them.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return !reaches(watched, m_control);
    case QEvent::ShortcutOverride:
        // The key goes to the widget (where it is kept), not to a shortcut.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape in the dialog stops the import as its Stop does.
        if (key->key() == Qt::Key_Escape && reaches(watched, m_dialog))
            return false;
        if (m_heldKeys.size() < kMostHeldKeys)
            m_heldKeys.append(ZHeldKey(widget, key));
        else
            ZLOG_WARN() << "key typed during an import not kept";
        return true;
    }
    case QEvent::InputMethod:
        if (m_heldKeys.size() < kMostHeldKeys)
            m_heldKeys.append(ZHeldKey(widget, static_cast<QInputMethodEvent*>(event)));
        return true;
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

#include "zimportinputhold.h"

#include "zguiclock.h"
#include "zlog.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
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
    for (const Held& held : qAsConst(m_held)) {
        if (held.key) {
            if (held.key->target())
                held.key->sendTo(held.key->target());
        } else if (held.close) {
            if (held.target)
                held.target->close();
        } else if (held.target) {
            // A control disabled or gone meanwhile takes no click, as then.
            QMouseEvent click(held.click->type(), held.click->localPos(), held.click->windowPos(),
                              held.click->screenPos(), held.click->button(), held.click->buttons(),
                              held.click->modifiers(), held.click->source());
            click.setTimestamp(held.click->timestamp());
            QCoreApplication::sendEvent(held.target, &click);
        }
    }
}

void ZImportInputHold::keep(Held held)
{
    if (m_held.size() < kMostHeldKeys)
        m_held.append(std::move(held));
    else
        ZLOG_WARN() << "input made during an import not kept";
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
    case QEvent::MouseButtonDblClick: {
        if (reaches(watched, m_control))
            return false;
        // Kept for the widget under the pointer (taken: no parent gets it
        // too), delivered in its place among the keys.
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto copy = std::make_shared<QMouseEvent>(mouse->type(), mouse->localPos(), mouse->windowPos(),
                                                  mouse->screenPos(), mouse->button(), mouse->buttons(),
                                                  mouse->modifiers(), mouse->source());
        copy->setTimestamp(mouse->timestamp());
        keep(Held{nullptr, copy, widget, false});
        event->accept();
        return true;
    }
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
        keep(Held{std::make_shared<ZHeldKey>(widget, key), nullptr, nullptr, false});
        return true;
    }
    case QEvent::InputMethod:
        keep(Held{std::make_shared<ZHeldKey>(widget, static_cast<QInputMethodEvent*>(event)), nullptr, nullptr, false});
        return true;
    case QEvent::Close:
        // Refused now (a close let go on would take the window away under
        // the import) and made once the source is in.
        event->ignore();
        keep(Held{nullptr, nullptr, widget, true});
        return true;
    case QEvent::Wheel:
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

#include "zheldinput.h"

#include "zkeytextfilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// A copy of an input event that is held (keys and input method text), to be
// sent again later; null for any other event.
std::shared_ptr<QEvent> copyOf(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        return std::make_shared<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                           key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                           key->isAutoRepeat(), ushort(key->count()));
    }
    case QEvent::InputMethod:
        return std::make_shared<QInputMethodEvent>(*static_cast<QInputMethodEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A click moves the caret: it waits with the keys, so that keys
        // typed before it land where the caret was then.
        auto* mouse = static_cast<QMouseEvent*>(event);
        return std::make_shared<QMouseEvent>(mouse->type(), mouse->localPos(), mouse->windowPos(),
                                             mouse->screenPos(), mouse->button(), mouse->buttons(),
                                             mouse->modifiers(), mouse->source());
    }
    default:
        return nullptr;
    }
}

// Whether the event puts text into an editing widget.
bool typesText(QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return !ZKeyTextFilter::typeableText(static_cast<QKeyEvent*>(event)->text()).isEmpty();
    if (event->type() == QEvent::InputMethod)
        return !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    return false;
}

}

ZHeldInput::ZHeldInput(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
}

ZHeldInput::~ZHeldInput() = default;

void ZHeldInput::hold()
{
    m_holding = true;
}

void ZHeldInput::add(const std::function<void()>& step, bool edit)
{
    if (m_holding)
        keep(step, edit);
    else
        step();
}

void ZHeldInput::keep(const std::function<void()>& step, bool edit)
{
    m_steps.append(step);
    if (edit && !m_edits) {
        m_edits = true;
        emit editHeld();
    }
}

void ZHeldInput::release()
{
    const QList<std::function<void()>> steps = m_steps;
    drop();
    QPointer<ZHeldInput> self(this);
    for (const auto& step : steps) {
        // A step may start holding again (the page loads anew): what is
        // left belonged to the page before.
        if (!self || m_holding)
            return;
        step();
    }
}

void ZHeldInput::drop()
{
    m_holding = false;
    m_edits = false;
    m_steps.clear();
}

bool ZHeldInput::eventFilter(QObject* watched, QEvent* event)
{
    if (m_holding && watched == m_widget && takeEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool ZHeldInput::takeEvent(QEvent* event)
{
    const std::shared_ptr<QEvent> copy = copyOf(event);
    if (!copy)
        return false;
    QPointer<QWidget> widget(m_widget);
    keep([widget, copy]() {
        if (widget)
            QCoreApplication::sendEvent(widget, copy.get());
    }, typesText(event));
    event->accept();
    return true;
}

#include "zusermovewatch.h"

#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"

#include <QEvent>
#include <QGuiApplication>

ZUserMoveWatch::ZUserMoveWatch(QObject* parent)
    : QObject(parent)
    , m_focus(QGuiApplication::focusWindow())
{
    // Installed last, it sees the keys before a hold takes them.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ZUserMoveWatch::onFocusWindowChanged);
    // A click into another program while the desktop held the keys.
    connect(ZGlobalShortcut::backend(), &ZGlobalShortcutBackend::userWentElsewhere, this, [this]() { m_moved = true; });
}

bool ZUserMoveWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_userInput = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_userInput = true;
        m_moved = true;
        break;
    default:
        break;
    }
    return false;
}

void ZUserMoveWatch::onFocusWindowChanged(QWindow* window)
{
    // A window the program hid or closed lost the keyboard by the
    // program's doing, whatever the user typed into it just before.
    if (!window && m_userInput && m_focus && m_focus->isVisible())
        m_moved = true;
    m_focus = window;
}

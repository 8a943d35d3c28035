#include "zusermovewatch.h"

#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"

#include <QEvent>
#include <QGuiApplication>

ZUserMoveWatch::ZUserMoveWatch(QObject* parent)
    : QObject(parent)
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
    if (!window && m_userInput)
        m_moved = true;
}

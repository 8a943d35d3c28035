/*
 * Filters the window's events until its first Hide, then asks the shortcut backend to hold keys;
 * events are passed on, never swallowed.
 */
#include "zclosingwindowkeys.h"

#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"

#include <QEvent>
#include <QWidget>

ZClosingWindowKeys::ZClosingWindowKeys(QWidget* window)
    : m_window(window)
{
    if (window)
        window->installEventFilter(this);
}

ZClosingWindowKeys::~ZClosingWindowKeys()
{
    // The QPointer is null when the window was destroyed first.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool ZClosingWindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Hide)
        return false;
    // Removed first, so that one object asks for the hold at most once.
    m_window->removeEventFilter(this);
    ZGlobalShortcut::backend()->holdKeysForReturningWindow();
    return false;
}

#include "zmovefollow.h"

#include "znoteguibroker.h"

#include <QMetaObject>
#include <QObject>

void ZMoveFollow::noteMoved()
{
    // The window's slot, by name: other windows need not have one. Queued:
    // the menu that moved the note is still on the stack.
    auto* window = dynamic_cast<QObject*>(ZNoteGuiBroker::getInstance()->target);
    if (window && window->metaObject()->indexOfSlot("onListsFollow()") >= 0)
        QMetaObject::invokeMethod(window, "onListsFollow", Qt::QueuedConnection);
}

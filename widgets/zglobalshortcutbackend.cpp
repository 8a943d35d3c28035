#include "zglobalshortcutbackend.h"

ZGlobalShortcutBackend::ZGlobalShortcutBackend(QObject* parent)
    : QObject(parent)
{
}

ZGlobalShortcutBackend::~ZGlobalShortcutBackend() = default;

ZNullShortcutBackend::ZNullShortcutBackend(QObject* parent)
    : ZGlobalShortcutBackend(parent)
{
}

bool ZNullShortcutBackend::registerShortcut(Qt::Key, Qt::KeyboardModifiers)
{
    return false;
}

bool ZNullShortcutBackend::unregisterShortcut(Qt::Key, Qt::KeyboardModifiers)
{
    return false;
}

/*
 * Keeps one process-wide check on whether held keys should go on being held, and supplies a back
 * end that refuses each registration. ZGlobalShortcut takes that refusal as an ordinary failure,
 * logs it and stays unregistered.
 */
#include "zglobalshortcutbackend.h"

namespace {

std::function<bool()>& holdLastsCheck()
{
    // Created on first use, so it does not depend on the order of static initialisation.
    static std::function<bool()> check;
    return check;
}

} // namespace

ZGlobalShortcutBackend::ZGlobalShortcutBackend(QObject* parent)
    : QObject(parent)
{
}

ZGlobalShortcutBackend::~ZGlobalShortcutBackend() = default;

void ZGlobalShortcutBackend::setHoldLasts(std::function<bool()> lasts)
{
    holdLastsCheck() = std::move(lasts);
}

bool ZGlobalShortcutBackend::holdLasts()
{
    // Tested first because calling an empty std::function throws; with no check set the answer is
    // false.
    return holdLastsCheck() && holdLastsCheck()();
}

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

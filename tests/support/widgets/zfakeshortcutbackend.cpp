/*
 * Keeps each registered combination as one int, key and modifier bits joined, which is also the
 * form QKeySequence takes. Registering, listing and pressing therefore all compare the same
 * number.
 */
#include "zfakeshortcutbackend.h"

namespace {
int combine(Qt::Key key, Qt::KeyboardModifiers mods)
{
    return int(key) | int(mods);
}
}

ZFakeShortcutBackend::ZFakeShortcutBackend(QObject* parent)
    : ZGlobalShortcutBackend(parent)
{
}

bool ZFakeShortcutBackend::registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods)
{
    const int code = combine(key, mods);
    // Codes stay unique in the list, so the single removal in unregisterShortcut frees a
    // combination entirely.
    if (m_refusing || m_registered.contains(code))
        return false;
    m_registered.append(code);
    return true;
}

bool ZFakeShortcutBackend::unregisterShortcut(Qt::Key key, Qt::KeyboardModifiers mods)
{
    return m_registered.removeOne(combine(key, mods));
}

void ZFakeShortcutBackend::setRefusing(bool refusing)
{
    m_refusing = refusing;
}

QList<QKeySequence> ZFakeShortcutBackend::registered() const
{
    QList<QKeySequence> out;
    for (int code : m_registered)
        out.append(QKeySequence(code));
    return out;
}

bool ZFakeShortcutBackend::isRegistered(const QKeySequence& sequence) const
{
    return !sequence.isEmpty() && m_registered.contains(sequence[0]);
}

bool ZFakeShortcutBackend::press(const QKeySequence& sequence)
{
    if (!isRegistered(sequence))
        return false;
    const int code = sequence[0];
    // Takes the joined number apart again: Ctrl+A is 0x04000041, which gives key 0x41 and
    // modifiers 0x04000000.
    emit activated(Qt::Key(code & ~int(Qt::KeyboardModifierMask)),
                   Qt::KeyboardModifiers(code & int(Qt::KeyboardModifierMask)));
    return true;
}

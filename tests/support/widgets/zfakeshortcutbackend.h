#ifndef ZFAKESHORTCUTBACKEND_H
#define ZFAKESHORTCUTBACKEND_H

#include "zglobalshortcutbackend.h"

#include <QKeySequence>
#include <QList>

// A hot key back end for tests: it remembers what is registered, can be
// told to refuse, and "presses" a combination on request.
class ZFakeShortcutBackend : public ZGlobalShortcutBackend
{
    Q_OBJECT
public:
    explicit ZFakeShortcutBackend(QObject* parent = nullptr);

    bool registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override;
    bool unregisterShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override;

    // Makes every later registration fail (true) or succeed (false).
    void setRefusing(bool refusing);
    // The combinations registered now, as key sequences.
    QList<QKeySequence> registered() const;
    bool isRegistered(const QKeySequence& sequence) const;
    // Presses the first combination of `sequence`; it reaches the
    // application only while registered. Returns whether it was delivered.
    bool press(const QKeySequence& sequence);

private:
    QList<int> m_registered;
    bool m_refusing = false;
};

#endif

#ifndef ZPAGEFILENAMES_H
#define ZPAGEFILENAMES_H

#include "tolvarnotecore_global.h"

#include <QHash>
#include <QSet>
#include <QString>

// Names for the files of a note written beside an exported page: an
// archive entry's last part made safe (separators, control characters, a
// NUL and characters that stood for bytes that were no UTF-8 become "_"),
// without leading dots, short enough for any file system with room for a
// number, and none taken twice (ignoring case): a taken name is numbered
// "name-2.png", "name-3.png" ...
// Each name is found in time independent of how many came before it.
class TOLVARNOTECORE_EXPORT ZPageFileNames
{
public:
    // Longest name before its number, in bytes of its UTF-8 form.
    static constexpr int kMaxNameBytes = 200;

    // taken: names (lower case) no file may get.
    explicit ZPageFileNames(const QSet<QString>& taken);

    // The name for an entry; it is taken from then on.
    QString give(const QString& entry);

    // How many names were looked at so far. For tests.
    qint64 tries() const { return m_tries; }

private:
    QSet<QString> m_taken;
    // For each name (lower case), the number to try next.
    QHash<QString, int> m_next;
    qint64 m_tries = 0;
};

#endif

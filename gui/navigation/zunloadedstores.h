#ifndef ZUNLOADEDSTORES_H
#define ZUNLOADEDSTORES_H

#include "tolvarnotegui_global.h"

#include <QString>
#include <QStringList>

// The stores the user unloaded, newest first, kept in Settings.ini (array
// "UnloadedStores", key "storefile") so that an unloaded store stays easy to
// reach: Load NoteStore starts in the folder of the last one. A store leaves
// the list when it is opened again.
class TOLVARNOTEGUI_EXPORT ZUnloadedStores
{
public:
    static const int kMaxEntries = 10;
    // The most entries read from the file (empty and repeated ones count).
    static const int kMaxReadEntries = 100;

    static QStringList list();
    static void remember(const QString& storeFile);
    static void forget(const QString& storeFile);
    // The folder holding the newest unloaded store that still exists; "" when none.
    static QString lastFolder();

private:
    static void write(const QStringList& files);
};

#endif

#ifndef ZSTORESNAPSHOT_H
#define ZSTORESNAPSHOT_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class ZNoteStoreCStorage;

// Makes, lists and removes the snapshots of one store: frozen copies of its
// cloud folder's revisions and note archives under
// <folder>/snapshots/<creation time in ms>, copied inside the cloud.
class TOLVARNOTECORE_EXPORT ZStoreSnapshot : public QObject
{
    Q_OBJECT
public:
    explicit ZStoreSnapshot(ZNoteStoreCStorage* owner);

    // Snapshot names of the default storage, in listing order.
    QStringList listSnapshot();
    // Whether name reads as a snapshot name: a decimal number above 1.
    static bool isSnapshotName(const QString& name);
    // Cloud requests of the last addSnapshot that failed.
    int failedRequests() const { return m_failed; }

    ZNoteStoreCStorage* owner; // not owned

public slots:
    int addSnapshot();
    int removeSnapshot(QVariant name);
    int switch2Snapshot(QVariant name);
    int back2Current();

private:
    int m_failed = 0;
};

#endif

#ifndef ZNOTESTORECSTORAGE_H
#define ZNOTESTORECSTORAGE_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class ZNoteStore;
class ZCloudTask;

// The cloud synchronisation companion of one loaded store. Without a cloud
// storage bound to the store every transfer is a no-op that reports so.
class TOLVARNOTECORE_EXPORT ZNoteStoreCStorage : public QObject
{
    Q_OBJECT
public:
    ZNoteStoreCStorage(ZNoteStore* store, QObject* parent = nullptr);

    int addDirtyNote(const QString& uid);
    // Notes whose archives changed since the last check-in, in order of first change.
    QStringList dirtyNoteList() const { return m_dirtyNotes; }
    void clearDirtyNotes()
    {
        m_dirtyNotes.clear();
        m_dirtySet.clear();
    }

    void downloadFiles(QList<QString> uids);
    // Uids whose archive downloads were requested and not yet started.
    QStringList pendingDownloads() const { return m_pendingDownloads; }

    QString cloudFolder() const { return m_cloudFolder; }
    bool hasStorage() const { return !m_storageNames.isEmpty(); }
    // Display names of the storages bound to the store, default first.
    QStringList storageNames() const { return m_storageNames; }
    void setStorageNames(const QStringList& names) { m_storageNames = names; }

public slots:
    int loadSetting();
    int syncAll();
    int cancelAllTask();
    int downloadFull();
    int uploadFull(QList<ZCloudTask*> preTaskList);
    int addAttachFile(const QString& fileName);
    int removeAttachFile(const QString& fileName);

private:
    ZNoteStore* m_store;
    QString m_cloudFolder;
    QStringList m_storageNames;
    QStringList m_dirtyNotes;
    QSet<QString> m_dirtySet; // the same uids, for membership tests
    QStringList m_pendingDownloads;
    QSet<QString> m_pendingSet;
};

#endif

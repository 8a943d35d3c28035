#include "znotestorecstorage.h"

#include "zlog.h"
#include "znotestore.h"

ZNoteStoreCStorage::ZNoteStoreCStorage(ZNoteStore* store, QObject* parent)
    : QObject(parent), m_store(store)
{
    QString fileName = store ? store->getStoreFileFullName() : QString();
    fileName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    fileName.remove(QStringLiteral(".zns"));
    m_cloudFolder = QStringLiteral("/") + fileName;
}

int ZNoteStoreCStorage::addDirtyNote(const QString& uid)
{
    if (!m_dirtySet.contains(uid)) {
        m_dirtySet.insert(uid);
        m_dirtyNotes.append(uid);
    }
    return 0;
}

void ZNoteStoreCStorage::downloadFiles(QList<QString> uids)
{
    if (!hasStorage())
        return;
    for (const QString& uid : qAsConst(uids)) {
        if (!m_pendingSet.contains(uid)) {
            m_pendingSet.insert(uid);
            m_pendingDownloads.append(uid);
        }
    }
}

int ZNoteStoreCStorage::loadSetting()
{
    // The store's entry of the account profile lists its storages; no
    // account profile is loaded in this process, so the list stays empty.
    m_storageNames.clear();
    return 0;
}

int ZNoteStoreCStorage::syncAll()
{
    if (!hasStorage()) {
        ZLOG_INFO() << "No Available Cloud Storage";
        return -1;
    }
    return 0;
}

int ZNoteStoreCStorage::cancelAllTask()
{
    return 0;
}

int ZNoteStoreCStorage::downloadFull()
{
    return hasStorage() ? 0 : -1;
}

int ZNoteStoreCStorage::uploadFull(QList<ZCloudTask*> preTaskList)
{
    if (!hasStorage())
        return -1;
    return preTaskList.size();
}

int ZNoteStoreCStorage::addAttachFile(const QString&)
{
    return 0;
}

int ZNoteStoreCStorage::removeAttachFile(const QString&)
{
    return 0;
}

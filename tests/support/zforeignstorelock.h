#ifndef ZFOREIGNSTORELOCK_H
#define ZFOREIGNSTORELOCK_H

#include <QProcess>
#include <QString>

// A store folder held open by another program: a live process ("sleep")
// named by the folder's lock file, as that program's lock would name it.
// The process ends and the lock file goes with this object.
class ZForeignStoreLock
{
public:
    explicit ZForeignStoreLock(const QString& storeFolder);
    ~ZForeignStoreLock();

    // Whether the process runs and the lock file names it.
    bool isHeld() const { return m_held; }
    qint64 processId() const { return m_process.processId(); }
    QString lockFile() const { return m_lockFile; }

private:
    QProcess m_process;
    QString m_lockFile;
    bool m_held = false;
};

#endif

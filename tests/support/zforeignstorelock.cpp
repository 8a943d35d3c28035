/*
 * Starts a `sleep` process and writes the store folder's lock file in its name, taking the layout
 * from a lock that QLockFile makes in a scratch folder. An early return leaves m_held false.
 */
#include "zforeignstorelock.h"

#include "zstorelock.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

ZForeignStoreLock::ZForeignStoreLock(const QString& storeFolder)
    : m_lockFile(ZStoreLock::lockFilePath(storeFolder))
{
    m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!m_process.waitForStarted())
        return;
    // A lock file as this Qt writes it (process, program, host, machine),
    // with the other process and its program put in.
    QTemporaryDir scratch;
    QByteArray contents;
    {
        QLockFile model(scratch.filePath(QStringLiteral("model.lock")));
        if (!model.tryLock(0))
            return;
        QFile file(scratch.filePath(QStringLiteral("model.lock")));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QList<QByteArray> lines = file.readAll().split('\n');
        if (lines.size() < 3)
            return;
        lines[0] = QByteArray::number(m_process.processId());
        lines[1] = "sleep";
        contents = lines.join('\n');
    }
    QFile lock(m_lockFile);
    // NewOnly makes the opening fail when a lock file already stands there, so another holder's
    // lock is neither overwritten here nor, with m_held still false, removed by the destructor.
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    m_held = lock.write(contents) == contents.size();
}

ZForeignStoreLock::~ZForeignStoreLock()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits until the killed process has ended.
        m_process.waitForFinished();
    }
    if (m_held)
        QFile::remove(m_lockFile);
}

#ifndef ZIPFIXTURE_H
#define ZIPFIXTURE_H

#include "zlog.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Shared by the tests of the archive library and the archive engine.
namespace ZipFixture {

// Collects the logger's lines as "LEVEL message".
class CaptureDestination : public ZLogging::Destination
{
public:
    void write(const QString& message, ZLogging::Level level) override
    {
        lines << ZLogging::levelName(level) + QLatin1Char(' ') + message;
    }
    QStringList lines;
};

inline quint16 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
inline quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Base of the archive tests: every test function gets a fresh temporary
// folder and the logger's lines written while it runs; init() calls
// startTest() and cleanup() endTest().
class ZipTest : public QObject
{
protected:
    void startTest()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_log.lines.clear();
        ZLogging::gStaticLog.addDestination(&m_log);
    }
    void endTest()
    {
        ZLogging::gStaticLog.removeDestination(&m_log);
        delete m_dir;
        m_dir = nullptr;
    }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    QTemporaryDir* m_dir = nullptr;
    CaptureDestination m_log;
};

} // namespace ZipFixture

#endif

// One running instance per user: messages from a later start reach the main
// window, a later start hands its file over and exits, and nothing but ""
// or an existing note, store or template path gets through.
#include "zsingleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestZSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void allowedMessages_data();
    void allowedMessages();
    void messageReachesReceiver_data();
    void messageReachesReceiver();
    void noRunningInstance();
    void secondProcessHandsOver();

private:
    QString serverName(const QString& tag) const { return m_dir.filePath(tag + ".sock"); }
    QString touch(const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir m_dir;
};

void TestZSingleInstance::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestZSingleInstance::allowedMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("store") << touch("a.zns") << true;
    QTest::newRow("note") << touch("b.znf") << true;
    QTest::newRow("template upper case") << touch("c.ZNT") << true;
    QTest::newRow("missing store") << m_dir.filePath("missing.zns") << false;
    QTest::newRow("relative") << QStringLiteral("a.zns") << false;
    QTest::newRow("other suffix") << touch("d.txt") << false;
    QTest::newRow("folder") << m_dir.path() << false;
    QTest::newRow("command") << QStringLiteral("--exec rm -rf /") << false;
}

void TestZSingleInstance::allowedMessages()
{
    QFETCH(QString, message);
    QFETCH(bool, allowed);
    QCOMPARE(ZSingleInstance::isAllowedMessage(message), allowed);
}

void TestZSingleInstance::messageReachesReceiver_data()
{
    allowedMessages_data();
}

void TestZSingleInstance::messageReachesReceiver()
{
    QFETCH(QString, message);
    QFETCH(bool, allowed);
    ZSingleInstance first(serverName(QTest::currentDataTag()));
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZSingleInstance::messageReceived);

    ZSingleInstance second(first.serverName());
    QVERIFY(second.sendMessage(message));
    if (allowed) {
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), message);
    } else {
        // Give the receiver its turn, then check nothing got through.
        QTest::qWait(200);
        QCOMPARE(received.size(), 0);
    }
}

void TestZSingleInstance::noRunningInstance()
{
    const QString name = serverName("nobody");
    ZSingleInstance lone(name);
    QVERIFY(!lone.sendMessage(QString(), 500));
    // A socket file left behind by a crashed start does not block listening.
    QFile stale(name);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QVERIFY(lone.listen());
    QVERIFY(lone.isListening());
}

void TestZSingleInstance::secondProcessHandsOver()
{
    // The build makes the launcher before this test: it must be there.
    const QString launcher = QStringLiteral(TOLVARNOTE_LAUNCHER);
    QVERIFY2(QFileInfo(launcher).isExecutable(), qPrintable(launcher));
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ZSingleInstance first;
    QCOMPARE(first.serverName(), QDir(runtime.path()).filePath("tolvarnote.instance"));
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZSingleInstance::messageReceived);

    const QString store = touch("handed.zns");
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(m_dir.path());
    // A relative path is made absolute by the sender.
    second.start(launcher, {"handed.zns"});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 15000);
    QCOMPARE(received.first().first().toString(), store);
    // The sender may have ended while the wait above ran the event loop;
    // waitForFinished() answers false for a process that already ended.
    if (second.state() != QProcess::NotRunning)
        QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

QTEST_MAIN(TestZSingleInstance)
#include "tst_zsingleinstance.moc"

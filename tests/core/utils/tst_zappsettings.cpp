#include "zappsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestZAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstReadFromFileThenCache();
    void listValueBecomesText();
    void setQuickValueNeverWritesFile();
    void missingKey();

private:
    void writeKey(const QString& key, const QVariant& value);
    QTemporaryDir m_dir;
};

void TestZAppSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ZAppSettings::setAppDirPath(m_dir.path());
    QCOMPARE(ZAppSettings::settingsFilePath(), m_dir.path() + QStringLiteral("/Settings.ini"));
}

void TestZAppSettings::writeKey(const QString& key, const QVariant& value)
{
    QSettings s(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Settings"));
    s.setValue(key, value);
    s.endGroup();
    s.sync();
}

void TestZAppSettings::firstReadFromFileThenCache()
{
    writeKey(QStringLiteral("app.flag"), QStringLiteral("true"));
    const QVariant first = ZAppSettings::getQuickValue(QStringLiteral("app.flag"));
    QCOMPARE(first.userType(), int(QMetaType::QString));
    QCOMPARE(first.toString(), QStringLiteral("true"));
    QVERIFY(first.toBool());

    // Another writer changes the file without telling the cache.
    writeKey(QStringLiteral("app.flag"), QStringLiteral("false"));
    const QVariant second = ZAppSettings::getQuickValue(QStringLiteral("app.flag"));
    QCOMPARE(second.toString(), QStringLiteral("true"));

    // Keys are case-sensitive: another spelling is another first read.
    writeKey(QStringLiteral("App.Flag"), QStringLiteral("abc"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("App.Flag")).toString(), QStringLiteral("abc"));
}

void TestZAppSettings::listValueBecomesText()
{
    writeKey(QStringLiteral("app.list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    const QVariant first = ZAppSettings::getQuickValue(QStringLiteral("app.list"));
    QCOMPARE(first.toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const QVariant second = ZAppSettings::getQuickValue(QStringLiteral("app.list"));
    QCOMPARE(second.userType(), int(QMetaType::QString));
    QCOMPARE(second.toString(), first.toString());
}

void TestZAppSettings::setQuickValueNeverWritesFile()
{
    QFile ini(ZAppSettings::settingsFilePath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();

    ZAppSettings::setQuickValue(QStringLiteral("app.fresh"), true);
    const QVariant v = ZAppSettings::getQuickValue(QStringLiteral("app.fresh"));
    QCOMPARE(v.userType(), int(QMetaType::QString));
    QCOMPARE(v.toString(), QStringLiteral("true"));

    // A cached key stays cached when a writer updates it through setQuickValue.
    ZAppSettings::setQuickValue(QStringLiteral("app.flag"), QStringLiteral("changed"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.flag")).toString(), QStringLiteral("changed"));

    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void TestZAppSettings::missingKey()
{
    const QVariant first = ZAppSettings::getQuickValue(QStringLiteral("no.such.key"));
    QVERIFY(!first.isValid());
    const QVariant second = ZAppSettings::getQuickValue(QStringLiteral("no.such.key"));
    QCOMPARE(second.userType(), int(QMetaType::QString));
    QVERIFY(second.toString().isEmpty());
    QVERIFY(!second.toBool());
    QCOMPARE(second.toInt(), 0);
}

QTEST_GUILESS_MAIN(TestZAppSettings)
#include "tst_zappsettings.moc"

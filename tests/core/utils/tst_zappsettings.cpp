/*
 * Checks how settings are read, cached and located, against real ini files in temporary folders.
 * Test slots run in the order they are declared and share one process-wide cache, so a value read
 * in one slot is still cached in the next. writeKey changes the file behind the cache's back, and
 * the tests then compare what getQuickValue returns with what the file holds. folders points the
 * same static settings at a fresh folder tree for each row and afterwards points them back at
 * m_dir.
 */
#include "zappsettings.h"

#include <QDir>
#include <QFile>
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
    void folders_data();
    void folders();
    void canWrite();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    void writeKey(const QString& key, const QVariant& value);
    QTemporaryDir m_dir;
};

void TestZAppSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ZAppSettings::setAppDirPath(m_dir.path());
    // The one-argument call acts like the "test folder" row of folders: the ini file sits in the
    // given folder itself, although no portable marker is there.
    QCOMPARE(ZAppSettings::settingsFilePath(), m_dir.path() + QStringLiteral("/Settings.ini"));
}

// Uses a QSettings of its own, so the cache learns nothing of the change. The key goes into the
// group "Settings", and sync puts it on disk before the caller's next read.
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
    // An ini file holds plain text, so the flag comes back as a string; QVariant reads "true" as
    // true and "false" as false.
    QCOMPARE(first.userType(), int(QMetaType::QString));
    QCOMPARE(first.toString(), QStringLiteral("true"));
    QVERIFY(first.toBool());

    // Another writer changes the file without telling the cache.
    writeKey(QStringLiteral("app.flag"), QStringLiteral("false"));
    // The file now says "false", so "true" can only come from the cache.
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
    // The first read hands on the list as QSettings parsed it; only the cached copy is flattened
    // to text.
    QCOMPARE(first.toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const QVariant second = ZAppSettings::getQuickValue(QStringLiteral("app.list"));
    QCOMPARE(second.userType(), int(QMetaType::QString));
    // QVariant turns a list into a string only when it has exactly one entry. With "a" and "b"
    // both sides are therefore empty text, and the second read no longer holds the entries.
    QCOMPARE(second.toString(), first.toString());
}

void TestZAppSettings::setQuickValueNeverWritesFile()
{
    QFile ini(ZAppSettings::settingsFilePath());
    // Opening for reading does not create the file, so this needs the ini file that the earlier
    // slots wrote.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();

    // The bool goes in as true and comes out as the string "true", the same type a value has after
    // a first read from the file.
    ZAppSettings::setQuickValue(QStringLiteral("app.fresh"), true);
    const QVariant v = ZAppSettings::getQuickValue(QStringLiteral("app.fresh"));
    QCOMPARE(v.userType(), int(QMetaType::QString));
    QCOMPARE(v.toString(), QStringLiteral("true"));

    // A cached key stays cached when a writer updates it through setQuickValue.
    ZAppSettings::setQuickValue(QStringLiteral("app.flag"), QStringLiteral("changed"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.flag")).toString(), QStringLiteral("changed"));

    // Same QFile, reopened so that reading starts at the beginning. An added app.fresh or a
    // changed app.flag would make the bytes differ.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void TestZAppSettings::missingKey()
{
    const QVariant first = ZAppSettings::getQuickValue(QStringLiteral("no.such.key"));
    // Only the first read tells a missing key by an invalid variant. That read caches empty text,
    // so the second is a valid string that converts to false and 0.
    QVERIFY(!first.isValid());
    const QVariant second = ZAppSettings::getQuickValue(QStringLiteral("no.such.key"));
    QCOMPARE(second.userType(), int(QMetaType::QString));
    QVERIFY(second.toString().isEmpty());
    QVERIFY(!second.toBool());
    QCOMPARE(second.toInt(), 0);
}

// Where each kind of file lives, for a build's (or copied) application
// folder with and without the portable marker and for an installed tree.
void TestZAppSettings::folders_data()
{
    // The layout steers what folders builds on disk; the other columns are the paths expected from
    // it.
    QTest::addColumn<QString>("layout");    // "flat", "portable", "installed", "override"
    QTest::addColumn<QString>("shipped");   // relative to the temporary root
    QTest::addColumn<QString>("plugins");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("data");

    QTest::newRow("flat, no marker") << "flat" << "app" << "app/Extensions" << "home-config/tst_zappsettings"
                                     << "home-data/tst_zappsettings";
    QTest::newRow("flat, portable") << "portable" << "app" << "app/Extensions" << "app" << "app";
    // The only row where shipped files and plugins have different parents. folders makes
    // share/tolvarnote/assets but nothing under lib, so the plugin path is expected even though
    // that folder does not exist.
    QTest::newRow("installed") << "installed" << "share/tolvarnote" << "lib/tolvarnote/Extensions"
                               << "home-config/tst_zappsettings" << "home-data/tst_zappsettings";
    QTest::newRow("test folder") << "override" << "app" << "app/Extensions" << "app" << "app";
}

void TestZAppSettings::folders()
{
    QFETCH(QString, layout);
    QFETCH(QString, shipped);
    QFETCH(QString, plugins);
    QFETCH(QString, config);
    QFETCH(QString, data);

    // A new root for each row keeps one row's marker or assets folder from deciding the layout of
    // the next.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString r = root.path() + QLatin1Char('/');
    // Set before the folders are asked for, so that the home-config and home-data rows resolve
    // inside the root and not in the real home folder.
    qputenv("XDG_CONFIG_HOME", (r + "home-config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (r + "home-data").toLocal8Bit());
    QString launcherDir = r + "app";
    // Here the launcher's folder has no assets beside it; they lie under share next to bin. In the
    // other layouts assets sits directly in the launcher's folder.
    if (layout == QLatin1String("installed")) {
        launcherDir = r + "bin";
        QVERIFY(QDir().mkpath(r + "share/tolvarnote/assets"));
    } else {
        QVERIFY(QDir().mkpath(launcherDir + "/assets"));
    }
    QVERIFY(QDir().mkpath(launcherDir));
    if (layout == QLatin1String("portable")) {
        // Opening for writing creates an empty file; its presence is enough, as nothing is written
        // into it.
        QFile marker(launcherDir + "/portable");
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    ZAppSettings::setAppDirPath(launcherDir, layout == QLatin1String("override"));

    QCOMPARE(ZAppSettings::appDirPath(), launcherDir);
    // True for two rows, "flat, portable" and "test folder": the override counts as portable
    // without a marker.
    QCOMPARE(ZAppSettings::isPortable(), config == QLatin1String("app"));
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::Assets), r + shipped + "/assets");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::Icons), r + shipped + "/icons");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::NoteTemplates), r + shipped + "/NoteTemplates");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::Extensions), r + plugins);
    QCOMPARE(ZAppSettings::settingsFilePath(), r + config + "/Settings.ini");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::Logs), r + data + "/logs");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::ExampleStore), r + data + "/example");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::CustomIcons), r + data + "/CustomIcons");
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::UserNoteTemplates), r + data + "/NoteTemplates");

    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    // The path is static state that outlives this row, whose root is deleted on return.
    ZAppSettings::setAppDirPath(m_dir.path());
}

// A file that can be made is not left behind; one that exists is not
// changed; a folder that cannot be made (a file stands in its way) fails.
void TestZAppSettings::canWrite()
{
    const QString fresh = m_dir.path() + QStringLiteral("/sub/fresh.ini");
    // The folder sub does not exist yet. canWrite has to create it to try the file, and it leaves
    // the folder but not the file.
    QVERIFY(ZAppSettings::canWrite(fresh));
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(QDir(m_dir.path() + QStringLiteral("/sub")).exists());

    QFile existing(m_dir.path() + QStringLiteral("/sub/kept.ini"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // Known content shows whether the probe truncated the file: opening it for plain writing would
    // leave it empty.
    existing.write("[Settings]\n");
    existing.close();
    QVERIFY(ZAppSettings::canWrite(existing.fileName()));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("[Settings]\n"));

    // kept.ini is a file, so no folder "below" can be made inside it.
    QVERIFY(!ZAppSettings::canWrite(existing.fileName() + QStringLiteral("/below/Settings.ini")));
}

QTEST_GUILESS_MAIN(TestZAppSettings)
#include "tst_zappsettings.moc"

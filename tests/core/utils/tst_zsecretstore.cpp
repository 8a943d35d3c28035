// The secret store: values sealed under the installation's key, older clear
// values still read, files for the user alone, a failed write told.
#include "filesizelimit.h"
#include "zlogcapture.h"
#include "zsecretstore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs on a temporary folder of its own. The store's file path is static, so init points
// it into that folder and cleanup resets it; a test that changed the path elsewhere would pass its
// state on to the next one.
class TestZSecretStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sealedRoundTrip_data();
    void sealedRoundTrip();
    void olderClearValueRead();
    void otherInstallationCannotRead();
    void emptyRemoves();
    void fullDiskKeepsOldValue();

private:
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // Gives an empty array also when the file cannot be opened, so a check that some text is
    // absent means nothing unless an empty result is ruled out.
    static QByteArray fileText(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    QTemporaryDir* m_dir = nullptr;
};

void TestZSecretStore::init()
{
    m_dir = new QTemporaryDir;
    // The folder conf does not exist at this point; the first write has to create it along with
    // the files.
    ZSecretStore::setFilePath(path("conf/secrets.json"));
}

void TestZSecretStore::cleanup()
{
    // Reset before the folder is deleted, so that the static path does not point into a folder
    // that is gone.
    ZSecretStore::setFilePath(QString());
    delete m_dir;
}

void TestZSecretStore::sealedRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    // Characters no sealed (base64) text holds, so a chance match cannot fail the check.
    QTest::newRow("short") << "p!w";
    QTest::newRow("hex") << "1de5e3b09c7d159a8019141e1475ca71";
    // 103 bytes: six blocks of 16 and 7 bytes over, so the last block is not full.
    QTest::newRow("long, several blocks") << QString(100, QLatin1Char('x')) + QStringLiteral("end");
    // Five characters but eight bytes in UTF-8 (1 + 2 + 1 + 1 + 3); a length counted in characters
    // would cut the value.
    QTest::newRow("non-ASCII") << QStringLiteral("p\u00e4ss\u2603");
}

void TestZSecretStore::sealedRoundTrip()
{
    QFETCH(QString, value);
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), value));
    QCOMPARE(ZSecretStore::read(QStringLiteral("k")), value);
    const QByteArray text = fileText(ZSecretStore::filePath());
    // An unreadable file would give an empty text, which lacks the clear value too and would let
    // the next check pass.
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains(value.toUtf8()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Only the group and other bits are compared; the owner's bits are left open.
    QCOMPARE(QFile::permissions(ZSecretStore::filePath()) & others, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(path("conf/installation.key")) & others, QFileDevice::Permissions());
    // Writing the same value again changes nothing; another value is sealed anew.
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), value));
    QCOMPARE(fileText(ZSecretStore::filePath()), text);
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), value + QStringLiteral("2")));
    QCOMPARE(ZSecretStore::read(QStringLiteral("k")), value + QStringLiteral("2"));
}

void TestZSecretStore::olderClearValueRead()
{
    // Nothing has been written through the store yet, so the test makes the folder itself.
    QDir().mkpath(path("conf"));
    QFile file(ZSecretStore::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("app.proxyPasswd"), QStringLiteral("clear-pw")}}).toJson());
    // Closed here so that the text is on disk before the store opens the same file.
    file.close();
    QCOMPARE(ZSecretStore::read(QStringLiteral("app.proxyPasswd")), QStringLiteral("clear-pw"));
    // Written again, it is sealed.
    QVERIFY(ZSecretStore::write(QStringLiteral("app.proxyPasswd"), QStringLiteral("clear-pw")));
    QVERIFY(!fileText(ZSecretStore::filePath()).contains("clear-pw"));
    QCOMPARE(ZSecretStore::read(QStringLiteral("app.proxyPasswd")), QStringLiteral("clear-pw"));
}

void TestZSecretStore::otherInstallationCannotRead()
{
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), QStringLiteral("value")));
    // The values file without its key (copied elsewhere): nothing readable.
    QVERIFY(QFile::remove(path("conf/installation.key")));
    // Capturing starts after the write, so the warning found below comes from the read.
    ZLogCapture log;
    QCOMPARE(ZSecretStore::read(QStringLiteral("k")), QString());
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("secret not readable:")));
    QVERIFY(!log.text().contains(QStringLiteral("value")));
    // A key of another installation does not open it either.
    QFile other(path("conf/installation.key"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(16, 'z'));
    other.close();
    QCOMPARE(ZSecretStore::read(QStringLiteral("k")), QString());
}

void TestZSecretStore::emptyRemoves()
{
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), QStringLiteral("value")));
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), QString()));
    QCOMPARE(ZSecretStore::read(QStringLiteral("k")), QString());
    // An empty result from read does not tell a removed entry from one stored empty, so the file
    // itself is parsed.
    QVERIFY(!QJsonDocument::fromJson(fileText(ZSecretStore::filePath())).object().contains(QStringLiteral("k")));
}

void TestZSecretStore::fullDiskKeepsOldValue()
{
    QVERIFY(ZSecretStore::write(QStringLiteral("k"), QStringLiteral("old")));
    const QByteArray before = fileText(ZSecretStore::filePath());
    QSettings settings(path("Settings.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("app.proxyPasswd"), QStringLiteral("clear-pw"));
    const QString longValue(600, QLatin1Char('v'));
    // Declared outside the block so that the result can be compared after the limit has ended.
    QString taken;
    {
        // No file may grow past a few bytes: the values file cannot be replaced.
        FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        QVERIFY(!ZSecretStore::write(QStringLiteral("k"), longValue));
        taken = ZSecretStore::takeFromSettings(settings, QStringLiteral("app.proxyPasswd"));
    }
    QCOMPARE(fileText(ZSecretStore::filePath()), before);
    QCOMPARE(ZSecretStore::read(QStringLiteral("k")), QStringLiteral("old"));
    // A password that could not be moved stays where it was.
    QCOMPARE(taken, QStringLiteral("clear-pw"));
    QCOMPARE(settings.value(QStringLiteral("app.proxyPasswd")).toString(), QStringLiteral("clear-pw"));
}

QTEST_MAIN(TestZSecretStore)
#include "tst_zsecretstore.moc"

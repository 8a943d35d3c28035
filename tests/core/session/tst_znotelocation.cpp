#include "urlfixture.h"
#include "znotelocation.h"
#include "zuid.h"

#include <QtTest>

using namespace UrlFixture;

// A note location names a note archive inside an open store's notes folder;
// a note archive that is a link to a file elsewhere names nothing, and
// nothing is read or written through it.
class TestZNoteLocation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    NoteStoreFiles m_files;

    QString location(const QString& uid) const
    {
        return QStringLiteral("note://tolvarnote/%1/notes/%2.znf").arg(m_files.rootId, uid);
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        StoreFixture::initApp(m_dir);
        m_files = openStore(m_dir.path(), QStringLiteral("LocStore"));
        QVERIFY(m_files.store);
        QVERIFY(ZZipEngine::appendContentToArchive(m_files.archive(), "<html></html>", QStringLiteral("index.htm")));
    }
    void cleanupTestCase() { SessionFixture::closeAll(ZNoteSession::getInstance()); }

    // The store's own archive is found; a plain path of the same form is not
    // a location.
    void ownArchive()
    {
        QString uid;
        QCOMPARE(ZNoteLocation::storeOf(location(m_files.noteUid), &uid), m_files.store);
        QCOMPARE(uid, m_files.noteUid);
        ZNoteLocation resolver;
        QCOMPARE(QFileInfo(resolver.archivePath(location(m_files.noteUid))).canonicalFilePath(),
                 QFileInfo(m_files.archive()).canonicalFilePath());
        QVERIFY(!ZNoteLocation::storeOf(QStringLiteral("/%1/notes/%2.znf").arg(m_files.rootId, m_files.noteUid),
                                        &uid));
    }

    // Links in the notes folder to a note archive outside the store, and to
    // a file of the store outside its notes folder.
    void linkOutOfNotes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("archive outside the store") << QStringLiteral("outside.znf");
        QTest::newRow("store file outside notes") << QStringLiteral("LocStore/kept.znf");
    }
    void linkOutOfNotes()
    {
        QFETCH(QString, target);
        const QString targetPath = m_dir.path() + QLatin1Char('/') + target;
        QFile::remove(targetPath);
        QVERIFY(ZZipEngine::appendContentToArchive(targetPath, "secret", QStringLiteral("index.htm")));
        const QByteArray before = bytesOf(targetPath);
        const QString uid = ZUid::create();
        QVERIFY(QFile::link(targetPath, m_files.root + QStringLiteral("/notes/") + uid + QStringLiteral(".znf")));

        QString named = QStringLiteral("untouched");
        QVERIFY(!ZNoteLocation::storeOf(location(uid), &named));
        QCOMPARE(named, QStringLiteral("untouched"));
        ZNoteLocation resolver;
        QVERIFY(resolver.archivePath(location(uid)).isEmpty());
        QVERIFY(!resolver.addEntry(location(uid), "picture", QStringLiteral("shot.png")));
        QCOMPARE(bytesOf(targetPath), before);
    }
};

QTEST_MAIN(TestZNoteLocation)
#include "tst_znotelocation.moc"

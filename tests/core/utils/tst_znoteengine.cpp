/*
 * Checks which file names the note engine handler takes over and that the other names still open
 * as before. Each row asks the handler directly for an engine and then goes through QFile, which
 * consults the registered handlers. Constructing a handler registers it and destroying it removes
 * it, so the order in which handlers are created and released matters here.
 */
#include "zipfixture.h"
#include "znoteenginehandler.h"
#include "zzipenginehandler.h"

#include <QFileInfo>

using ZipFixture::CaptureDestination;

// The file-engine hook for names given as note: URLs: it claims every note:
// name and opens none; other names keep their own engines.
class TestZNoteEngine : public ZipFixture::ZipTest
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around every data row, so each row gets its own start and
    // end.
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void claimsNoteUrlsOnly_data();
    void claimsNoteUrlsOnly();
    void nullName();
};

void TestZNoteEngine::claimsNoteUrlsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("claimed");

    QTest::newRow("note url") << "note://tolvarnote/0123ab/notes/x.znf/a.png" << true;
    QTest::newRow("note url without path") << "note://tolvarnote" << true;
    // The table is filled before init() runs, so <dir> stands for the directory and is replaced in
    // the test itself.
    QTest::newRow("local file") << "<dir>/plain.txt" << false;
    QTest::newRow("archive entry") << "<dir>/n.znf/index.htm" << false;
    QTest::newRow("file url") << "file://<dir>/plain.txt" << false;
}

void TestZNoteEngine::claimsNoteUrlsOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, claimed);

    // Needed for the archive entry row, where QFile has to read index.htm from inside n.znf.
    ZZipEngineHandler zipHandler;
    const QString dir = m_dir->path();
    QVERIFY(ZZipEngine::appendContentToArchive(dir + QStringLiteral("/n.znf"), "<p>entry</p>", QStringLiteral("index.htm")));
    {
        QFile plain(dir + QStringLiteral("/plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("plain");
    }
    name.replace(QLatin1String("<dir>"), dir);
    // Taken before the note handler exists, as the baseline for names it must leave alone.
    const bool existedBefore = QFile::exists(name);

    // Held by pointer so that the test can remove the handler before its end.
    QScopedPointer<ZNoteEngineHandler> handler(new ZNoteEngineHandler);
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::DebugLevel);
    // Drops lines logged during the setup, so the counts below cover the handler alone.
    m_log.lines.clear();
    ZNoteEngine* engine = handler->create(name);
    QCOMPARE(engine != nullptr, claimed);
    if (engine) {
        // The engine's name is the path without the host: /0123ab/notes/x.znf/a.png for the first
        // row.
        QCOMPARE(engine->fileName(QAbstractFileEngine::DefaultName), QUrl(name).path());
        QVERIFY(!engine->open(QIODevice::ReadOnly));
        // An engine returned by create() belongs to the caller.
        delete engine;
        QCOMPARE(m_log.lines.filter(QStringLiteral("NoteEngine: \"tolvarnote\"")).size(), 1);
        QVERIFY(m_log.lines.first().startsWith(QLatin1String("WARN")));
        // Registered, it answers file objects on such names: nothing opens.
        QFile file(name);
        QVERIFY(!file.open(QIODevice::ReadOnly));
    } else {
        QVERIFY(m_log.lines.isEmpty());
        // Other names keep their engines.
        QCOMPARE(QFile::exists(name), existedBefore);
        // QFile expects a path, not a file: URL, so that row is converted first.
        QFile file(name.startsWith(QLatin1String("file:")) ? QUrl(name).toLocalFile() : name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().isEmpty());
    }
    handler.reset();
    // With the handler gone, the name falls through to the remaining engines, which find no such
    // file.
    QVERIFY(!QFileInfo(QStringLiteral("note://tolvarnote/x")).exists());
}

void TestZNoteEngine::nullName()
{
    ZNoteEngineHandler handler;
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::DebugLevel);
    m_log.lines.clear();
    // This is the four-letter text null, not a null string. It gets no engine and leaves a single
    // debug line.
    QCOMPARE(handler.create(QStringLiteral("null")), nullptr);
    QCOMPARE(m_log.lines.size(), 1);
    QVERIFY(m_log.lines.first().startsWith(QLatin1String("DEBUG")));
    QVERIFY(m_log.lines.first().contains(QLatin1String("NoteEngine :  \"null\"")));
}

QTEST_GUILESS_MAIN(TestZNoteEngine)
#include "tst_znoteengine.moc"

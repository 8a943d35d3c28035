/*
 * Checks the logger from the macro call to the text a destination receives. Most tests attach
 * in-memory destinations to the global logger through a scoped fixture, log through the macros and
 * inspect the captured lines. The logger and its level are shared by the whole process, so each
 * change has to be undone before the next test. Other tests cover the size rule of the file
 * destination and the lookup of level names.
 */
#include "zlog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps each message and its level in two parallel lists, so entry i of one belongs to entry i of
// the other.
class CaptureDestination : public ZLogging::Destination
{
public:
    void write(const QString& message, ZLogging::Level level) override
    {
        lines << message;
        levels << level;
    }
    QStringList lines;
    QList<ZLogging::Level> levels;
};

// Attaches destinations for the length of one test and restores the level.
class LogFixture
{
public:
    // The destinations must be declared before the fixture in a test: locals are destroyed in
    // reverse order, so the fixture then detaches them while they still exist.
    explicit LogFixture(QList<ZLogging::Destination*> dests) : m_dests(dests)
    {
        // Saved before the test changes it, because the destructor puts this value back.
        m_level = ZLogging::gStaticLog.loggingLevel();
        for (auto* d : m_dests)
            ZLogging::gStaticLog.addDestination(d);
    }
    ~LogFixture()
    {
        for (auto* d : m_dests)
            ZLogging::gStaticLog.removeDestination(d);
        ZLogging::gStaticLog.setLoggingLevel(m_level);
    }

private:
    // Not owned: the fixture only attaches and detaches these pointers.
    QList<ZLogging::Destination*> m_dests;
    ZLogging::Level m_level;
};

// Group 1 is the level field of exactly five characters, group 2 the time to the millisecond and
// group 3 the message. The dot option lets a message contain line breaks.
const QRegularExpression linePattern(
    QStringLiteral("^(.{5}) (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) (.*)$"),
    QRegularExpression::DotMatchesEverythingOption);

} // namespace

class TestZLog : public QObject
{
    Q_OBJECT
private slots:
    void lineFormat_data();
    void lineFormat();
    void quotedStringItem();
    void levelGating();
    void lineAsUnbracedIfBody();
    void helperBelowLevelIsStillWritten();
    void twoDestinationsSameOrder();
    void noDestinationDoesNotFail();
    void fileDestinationSizeRule_data();
    void fileDestinationSizeRule();
    void levelNames();
};

void TestZLog::lineFormat_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("field");
    QTest::newRow("trace") << 0 << "TRACE";
    QTest::newRow("debug") << 1 << "DEBUG";
    // Four-letter names are padded on the left, so the field stays five wide and the times line
    // up.
    QTest::newRow("info") << 2 << " INFO";
    QTest::newRow("warn") << 3 << " WARN";
    QTest::newRow("error") << 4 << "ERROR";
    QTest::newRow("fatal") << 5 << "FATAL";
}

void TestZLog::lineFormat()
{
    QFETCH(int, level);
    QFETCH(QString, field);
    CaptureDestination cap;
    LogFixture fx({&cap});
    // The lowest level lets all six rows through the macro's level check.
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::TraceLevel);

    // The time in the line must fall between two clock readings, widened by a millisecond on each
    // side. It carries no zone, so it is parsed as local time, like the readings.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    ZLOG_AT(ZLogging::Level(level)) << "hello" << 42;
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    QCOMPARE(cap.lines.size(), 1);
    const QRegularExpressionMatch m = linePattern.match(cap.lines.first());
    QVERIFY2(m.hasMatch(), qPrintable(cap.lines.first()));
    QCOMPARE(m.captured(1), field);
    const QDateTime t = QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    QVERIFY(t.isValid());
    QVERIFY(t >= before && t <= after);
    // Each streamed item is followed by a space, hence the one at the end.
    QCOMPARE(m.captured(3), QStringLiteral("hello 42 "));
    QCOMPARE(int(cap.levels.first()), level);
}

void TestZLog::quotedStringItem()
{
    CaptureDestination cap;
    LogFixture fx({&cap});
    // A QString is put in quotes while a plain literal is not, which sets the path apart from the
    // text around it.
    ZLOG_ERROR() << "open db error:" << QStringLiteral("/tmp/store/index.zns");
    QCOMPARE(cap.lines.size(), 1);
    QVERIFY(cap.lines.first().endsWith(QStringLiteral(" open db error: \"/tmp/store/index.zns\" ")));
}

void TestZLog::levelGating()
{
    CaptureDestination cap;
    LogFixture fx({&cap});
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::InfoLevel);
    // Counts how often the streamed expressions are evaluated. Below the level the macro skips
    // them entirely, so built stays 0; arguments with side effects must not be relied on in log
    // lines.
    int built = 0;
    ZLOG_TRACE() << ++built;
    ZLOG_DEBUG() << ++built;
    QCOMPARE(built, 0);
    QCOMPARE(cap.lines.size(), 0);
    ZLOG_INFO() << ++built;
    ZLOG_WARN() << ++built;
    ZLOG_ERROR() << ++built;
    ZLOG_FATAL() << ++built;
    QCOMPARE(built, 4);
    QCOMPARE(cap.lines.size(), 4);

    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);
    ZLOG_WARN() << "dropped";
    QCOMPARE(cap.lines.size(), 4);
}

// A log line is one expression: as the body of an unbraced if, the caller's
// else stays with the caller's if (and the build warns of no ambiguity).
void TestZLog::lineAsUnbracedIfBody()
{
    CaptureDestination cap;
    LogFixture fx({&cap});
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::InfoLevel);
    // The loop takes each branch once, so one line and one else are expected. If the else bound to
    // an if inside the macro, the counts would differ.
    int elseTaken = 0;
    for (bool fails : {true, false}) {
        if (fails)
            ZLOG_WARN() << "failed";
        else
            ++elseTaken;
    }
    QCOMPARE(elseTaken, 1);
    QCOMPARE(cap.lines.size(), 1);
    QVERIFY(cap.lines.first().endsWith(QStringLiteral(" failed ")));
}

void TestZLog::helperBelowLevelIsStillWritten()
{
    CaptureDestination cap;
    LogFixture fx({&cap});
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::FatalLevel);
    // The level check belongs to the macros. A Helper made directly bypasses it, so a trace line
    // gets out even at the fatal level.
    ZLogging::Helper(ZLogging::TraceLevel).stream() << "forced";
    QCOMPARE(cap.lines.size(), 1);
}

void TestZLog::twoDestinationsSameOrder()
{
    CaptureDestination a;
    CaptureDestination b;
    LogFixture fx({&a, &b});
    for (int i = 0; i < 5; ++i)
        ZLOG_INFO() << "line" << i;
    QCOMPARE(a.lines.size(), 5);
    // Whole lines are compared, times included, so both destinations must get identical text in
    // the same order.
    QCOMPARE(a.lines, b.lines);
    for (int i = 0; i < 5; ++i)
        QVERIFY(a.lines.at(i).endsWith(QStringLiteral("line %1 ").arg(i)));
}

namespace {
// Lives outside the test because a Qt message handler is a plain function pointer and cannot carry
// state of its own.
int qtMessages = 0;
void countQtMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++qtMessages;
}
} // namespace

void TestZLog::noDestinationDoesNotFail()
{
    // A destination taken off gets nothing, and the logger has no output
    // of its own to fall back to.
    CaptureDestination removed;
    ZLogging::gStaticLog.addDestination(&removed);
    ZLogging::gStaticLog.removeDestination(&removed);
    qtMessages = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countQtMessage);
    ZLOG_FATAL() << "nowhere" << QStringLiteral("to go");
    // Put back before the checks, since a failing check returns at once and would leave the
    // counting handler installed.
    qInstallMessageHandler(previous);
    QVERIFY(removed.lines.isEmpty());
    QCOMPARE(qtMessages, 0);
}

void TestZLog::fileDestinationSizeRule_data()
{
    QTest::addColumn<qint64>("initialSize");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("small") << qint64(100) << false;
    // 10 MiB is 10 * 1024 * 1024 = 10485760 bytes. A file of exactly that size is kept and
    // appended to; one byte more and it is emptied on opening.
    QTest::newRow("exactly 10 MiB") << qint64(10485760) << false;
    QTest::newRow("one byte more") << qint64(10485761) << true;
}

void TestZLog::fileDestinationSizeRule()
{
    QFETCH(qint64, initialSize);
    QFETCH(bool, emptied);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.log"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the size without writing the content byte by byte.
        QVERIFY(f.resize(initialSize));
    }
    {
        // The fixture comes after the pointer and so detaches the destination before the pointer
        // lets go of it. The block closes before the file is read back.
        ZLogging::DestinationPtr dest = ZLogging::DestinationFactory::MakeFileDestination(path);
        LogFixture fx({dest.data()});
        ZLOG_INFO() << "after open";
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const qint64 size = f.size();
    if (emptied) {
        // Only the new line may remain, and it is far shorter than 200 bytes.
        QVERIFY(size < 200);
        const QByteArray content = f.readAll();
        QVERIFY(content.startsWith(" INFO "));
        QVERIFY(content.endsWith("after open \n"));
    } else {
        QVERIFY(size > initialSize);
        // Skips the old bytes: the new line must start exactly where they ended.
        f.seek(initialSize);
        QVERIFY(f.readAll().startsWith(" INFO "));
    }
}

void TestZLog::levelNames()
{
    // Names match in either case and give the level's number; an unknown name gives -1.
    QCOMPARE(ZLogging::levelFromName(QStringLiteral("warn")), 3);
    QCOMPARE(ZLogging::levelFromName(QStringLiteral("TRACE")), 0);
    QCOMPARE(ZLogging::levelFromName(QStringLiteral("verbose")), -1);
}

QTEST_GUILESS_MAIN(TestZLog)
#include "tst_zlog.moc"

// The question before a save replaces what has the name a save dialog's
// answer was completed to.
#include "fakedialogprovider.h"
#include "zcompletedname.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The table names what lies in the folder and how the user would answer; the test builds that
// folder anew for a row, asks once, and compares both the permission and whether a question was
// put at all.
class TestZCompletedName : public QObject
{
    Q_OBJECT

private slots:
    void replaceCompleted_data();
    void replaceCompleted();
};

void TestZCompletedName::replaceCompleted_data()
{
    QTest::addColumn<QString>("answered");  // the name the dialog gave
    QTest::addColumn<QString>("completed"); // with the ending added
    QTest::addColumn<QString>("there");     // what has the completed name
    QTest::addColumn<int>("answer");        // the user's answer, if asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("allowed");

    // Kept as int because the answer column is of that type, and a value streamed into a row must
    // match its column.
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    // The prepared answer is No, yet saving is allowed: with nothing to replace, the answer isn't
    // consulted.
    QTest::newRow("nothing there") << "meeting" << "meeting.znf" << "" << no << false << true;
    QTest::newRow("a file, no") << "meeting" << "meeting.znf" << "file" << no << true << false;
    QTest::newRow("a file, yes") << "meeting" << "meeting.znf" << "file" << yes << true << true;
    // Anything but Yes refuses, so closing the box must count like No.
    QTest::newRow("a file, the box closed") << "meeting" << "meeting.znf" << "file" << int(QMessageBox::Cancel) << true
                                            << false;
    QTest::newRow("a link to a file") << "meeting" << "meeting.znf" << "link" << no << true << false;
    // QFile::exists() follows links and answers false for this one, so the entry itself has to be
    // looked at for the question to be asked.
    QTest::newRow("a link that leads nowhere") << "meeting" << "meeting.znf" << "dangling" << no << true << false;
    QTest::newRow("a pipe") << "meeting" << "meeting.znf" << "pipe" << no << true << false;
    QTest::newRow("a folder") << "meeting" << "meeting.znf" << "folder" << no << true << false;
    // The dialog asked about the name it answered itself.
    QTest::newRow("no ending added") << "meeting.znf" << "meeting.znf" << "file" << no << false << true;
    // Without a name there is nothing to ask about, and the result is true with no box shown.
    QTest::newRow("cancelled") << "" << "" << "" << no << false << true;
}

void TestZCompletedName::replaceCompleted()
{
    QFETCH(QString, answered);
    QFETCH(QString, completed);
    QFETCH(QString, there);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty name stays empty. Passed through filePath() it would become the path of the
    // temporary folder, which exists.
    const QString answeredPath = answered.isEmpty() ? QString() : dir.filePath(answered);
    const QString path = completed.isEmpty() ? QString() : dir.filePath(completed);
    const QString other = dir.filePath(QStringLiteral("other"));
    {
        // The inner block closes the file, so its content is on disk before a link is made to it.
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("other") == 5);
    }
    if (there == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
    } else if (there == QLatin1String("link")) {
        // The first argument is the target and the second the name of the new link, so the
        // completed name leads to an existing file.
        QVERIFY(QFile::link(other, path));
    } else if (there == QLatin1String("dangling")) {
        // Nothing called "gone" is ever created, which leaves the link without a target.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    } else if (there == QLatin1String("pipe")) {
        // Qt has no call for making a pipe, hence the POSIX one, which wants the name in the
        // encoding of the file system and answers 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (there == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }

    // Its constructor makes it the provider in use and its destructor withdraws it, so it must
    // exist before the call under test and reach no further than this row.
    FakeDialogProvider dialogs;
    dialogs.warningAnswer = QMessageBox::StandardButton(answer);
    QWidget parent;
    QCOMPARE(ZCompletedName::mayReplace(&parent, QStringLiteral("Export to..."), answeredPath, path), allowed);
    // The fake records one text for a box it is asked to show, so the size of the list tells
    // whether the user was asked.
    QCOMPARE(dialogs.warnings.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(dialogs.warningTitles.first(), QStringLiteral("Export to..."));
        // The question names the completed path, not the one the dialog answered, since that is
        // what would be replaced.
        QCOMPARE(dialogs.warnings.first(),
                 QDir::toNativeSeparators(path) + QStringLiteral(" already exists.\nDo you want to replace it?"));
    }
}

QTEST_MAIN(TestZCompletedName)
#include "tst_zcompletedname.moc"

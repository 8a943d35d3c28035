#include "../store/storefixture.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// A folder cloud that fails one request in four while it is flaky: a
// failure comes before the request reaches the folder, or, for half the
// uploads and deletions, after it was carried out (a reply lost on its way
// back). The availability check always answers.
class FlakyCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    FlakyCloud(const QString& root, quint32 seed) : ZDirCloudStorage(root), m_random(seed) {}

    bool flaky = false;
    int failures = 0;

public slots:
    QVariant requestMetadata(QString path) override
    {
        if (fails())
            return failure();
        return ZDirCloudStorage::requestMetadata(path);
    }
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (fails())
            return failure();
        return ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
    }
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        if (fails())
            return m_random.bounded(2) ? (ZDirCloudStorage::requestUpload(localFile, cloudFolder, overwrite), failure())
                                       : failure();
        return ZDirCloudStorage::requestUpload(localFile, cloudFolder, overwrite);
    }
    QVariant requestDelete(QString cloudPath) override
    {
        if (fails())
            return m_random.bounded(2) ? (ZDirCloudStorage::requestDelete(cloudPath), failure()) : failure();
        return ZDirCloudStorage::requestDelete(cloudPath);
    }
    QVariant requestCreateFolder(QString cloudPath) override
    {
        if (fails())
            return failure();
        return ZDirCloudStorage::requestCreateFolder(cloudPath);
    }

private:
    bool fails()
    {
        if (!flaky || m_random.bounded(4) != 0)
            return false;
        ++failures;
        return true;
    }
    QVariant failure()
    {
        ++stat->errorRequest;
        return QVariant(false);
    }

    QRandomGenerator m_random;
};

namespace {

// The words of every note body of a copy, trashed notes included.
QSet<QString> wordsOf(const ZSyncScenario& scenario, ZNoteStore* store)
{
    static const QRegularExpression word(QStringLiteral("[AB]\\d+x\\d+"));
    QSet<QString> words;
    for (const QString& line : scenario.notesOf(store)) {
        auto it = word.globalMatch(line.mid(line.indexOf(QLatin1String(": "))));
        while (it.hasNext())
            words.insert(it.next().captured(0));
    }
    return words;
}

bool renameNote(ZNoteStore* store, const QString& uid, const QString& title)
{
    ZNote* note = store->loadNote(uid);
    if (!note)
        return false;
    note->setName(title);
    return store->saveNote(uid, note, false);
}

QString titleOf(ZNoteStore* store, const QString& uid)
{
    QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
    query.prepare(QStringLiteral("SELECT title FROM note WHERE uid = ?"));
    query.addBindValue(uid);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

int conflictCopies(ZNoteStore* store)
{
    QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
    query.exec(QStringLiteral("SELECT count(*) FROM note WHERE title LIKE '%(conflicting copy %'"));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// One note changed on two copies of a store before they synced, through a
// folder cloud: nothing either copy wrote is lost, the copy that publishes
// second keeps the note, and both end equal.
class tst_ZEditConflict : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_dir = nullptr;

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        StoreFixture::initApp(*m_dir);
    }
    void cleanup()
    {
        ZcsManager::getInstance()->storages.clear();
        delete m_dir;
        m_dir = nullptr;
    }

    void bodyEditedOnBoth()
    {
        ZDirCloudStorage forA(m_dir->filePath("cloud"));
        ZDirCloudStorage forB(m_dir->filePath("cloud"));
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        scenario.editSameNoteOnBoth();
    }

    // Only one copy changes the body, the other the title or the trash
    // flag: no copy is made, the body edit is kept in the note, and the
    // row of the copy that publishes second wins.
    void bodyOnOneRowOnOther_data()
    {
        QTest::addColumn<bool>("bodyOnA");
        QTest::addColumn<bool>("trash");
        QTest::newRow("body on A, title on B") << true << false;
        QTest::newRow("title on A, body on B") << false << false;
        QTest::newRow("body on A, trashed on B") << true << true;
    }
    void bodyOnOneRowOnOther()
    {
        QFETCH(bool, bodyOnA);
        QFETCH(bool, trash);
        ZDirCloudStorage forA(m_dir->filePath("cloud"));
        ZDirCloudStorage forB(m_dir->filePath("cloud"));
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* note = scenario.addNote(a, "first", "<p>one</p>");
        QVERIFY(note);
        const QString uid = note->getUid();
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));

        const QString body = "<p>one, edited</p>";
        ZNoteStore* editor = bodyOnA ? a : b;
        ZNoteStore* other = bodyOnA ? b : a;
        QVERIFY(scenario.editNote(editor, uid, body));
        if (trash)
            QVERIFY(other->deleteNote(uid));
        else
            QVERIFY(renameNote(other, uid, "first, renamed"));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.sync(a));

        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        const uint version = a->getSetting("store_ver").toUInt();
        QVERIFY(scenario.atRest(a, version));
        QVERIFY(scenario.atRest(b, version));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(scenario.bodyOf(store, uid), body);
            QCOMPARE(conflictCopies(store), 0);
            if (!trash)
                QCOMPARE(titleOf(store, uid), bodyOnA ? QString("first, renamed") : QString("first"));
        }
        if (trash) {
            QSqlQuery flag(QSqlDatabase::database(a->getStoreFileFullName(), false));
            QVERIFY(flag.exec(QStringLiteral("SELECT noteflag FROM note WHERE uid='%1'").arg(uid)) && flag.next());
            QCOMPARE(flag.value(0).toInt(), 1);
        }
    }

    // Two copies append words to the same few notes and sync over a cloud
    // that fails a quarter of its requests, for many rounds: once the
    // failures stop, both copies end equal and at rest, and every word
    // either copy ever wrote is in some note of both.
    void flakyCloudManyRounds_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 1234u, 90210u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void flakyCloudManyRounds()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        FlakyCloud forA(m_dir->filePath("cloud"), seed * 2 + 1);
        FlakyCloud forB(m_dir->filePath("cloud"), seed * 2 + 2);
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();

        QSet<QString> written;
        QStringList uids;
        for (int n = 0; n < 3; ++n) {
            const QString word = QStringLiteral("A0x%1").arg(n);
            ZNote* note = scenario.addNote(a, QStringLiteral("note %1").arg(n), "<p>" + word + "</p>");
            QVERIFY(note);
            uids << note->getUid();
            written.insert(word);
        }
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        forA.flaky = forB.flaky = true;
        const int rounds = 14;
        for (int round = 1; round <= rounds; ++round) {
            QList<ZNoteStore*> order{a, b};
            if (random.bounded(2))
                std::swap(order[0], order[1]);
            for (ZNoteStore* store : order) {
                const QString side = store == a ? "A" : "B";
                const int edits = int(random.bounded(3));
                for (int e = 0; e < edits; ++e) {
                    const QString uid = uids.at(int(random.bounded(uids.size())));
                    const QString word = QStringLiteral("%1%2x%3").arg(side).arg(round).arg(e);
                    QString body = scenario.bodyOf(store, uid);
                    QVERIFY2(!body.isNull(), qPrintable(side + " cannot read " + uid));
                    body.replace("</p>", " " + word + "</p>");
                    QVERIFY(scenario.editNote(store, uid, body));
                    written.insert(word);
                }
                QVERIFY2(scenario.sync(store, 30000), qPrintable(side + " round " + QString::number(round)));
            }
        }
        forA.flaky = forB.flaky = false;
        QVERIFY(forA.failures + forB.failures > 0);

        bool converged = false;
        for (int round = 0; round < 6 && !converged; ++round) {
            QVERIFY(scenario.sync(a, 30000));
            QVERIFY(scenario.sync(b, 30000));
            const uint version = a->getSetting("store_ver").toUInt();
            converged = scenario.differences().isEmpty() && scenario.atRest(a, version)
                        && scenario.atRest(b, version);
        }
        QVERIFY2(converged, qPrintable(scenario.differences().join("\n")));
        for (ZNoteStore* store : {a, b}) {
            const QSet<QString> kept = wordsOf(scenario, store);
            QStringList lost;
            for (const QString& word : qAsConst(written)) {
                if (!kept.contains(word))
                    lost << word;
            }
            lost.sort();
            QVERIFY2(lost.isEmpty(), qPrintable("lost: " + lost.join(' ')));
        }
        qInfo("seed %u: %d failed requests, %d conflicting copies", seed, forA.failures + forB.failures,
              conflictCopies(a));
    }
};

QTEST_MAIN(tst_ZEditConflict)
#include "tst_zeditconflict.moc"

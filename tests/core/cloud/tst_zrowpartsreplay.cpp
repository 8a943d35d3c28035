// Two copies change different parts of one row before either syncs: each
// key of a style map, and a tag link, ends as the copy that changed it left
// it, on both copies, which end equal and "Synced".
#include "../store/storefixture.h"
#include "copyfixture.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "znotetag.h"
#include "zsyncscenario.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

class tst_ZRowPartsReplay : public ScenarioTest
{
    Q_OBJECT

private:
    static QVariantMap styleOf(ZNoteStore* store, const QString& table, const QString& uid)
    {
        QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
        query.prepare(QStringLiteral("SELECT style FROM %1 WHERE uid = ?").arg(table));
        query.addBindValue(uid);
        if (!query.exec() || !query.next())
            return QVariantMap{{QStringLiteral("<no row>"), true}};
        return ZJsonParser::parse(query.value(0).toString()).toMap();
    }
    static ZNoteTag* tagNamed(ZNoteStore* store, const QString& name)
    {
        for (ZNoteTag* tag : store->fetchTagList()) {
            if (tag->getName() == name)
                return tag;
        }
        return nullptr;
    }
    static int links(ZNoteStore* store, const QString& tagUid, const QString& noteUid)
    {
        QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
        query.prepare(QStringLiteral("SELECT count(*) FROM metadata WHERE startUid = ? AND endUid = ?"));
        query.addBindValue(tagUid);
        query.addBindValue(noteUid);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }
    // Copies of Work over one cloud (A and B, with three C too) holding the
    // note "Packing list", a note "Filler" and the tag "#red", made on A and
    // synced to each copy in turn; start() is false when a step failed.
    struct TaggedCopies : BoundCopies<>
    {
        TaggedCopies(const QString& base, bool three = false)
            : BoundCopies(base, three), forC(base + QStringLiteral("/cloud"))
        {
        }
        bool start()
        {
            if (!bind(scenario.c() ? &forC : nullptr))
                return false;
            copies = {scenario.a(), scenario.b()};
            if (scenario.c())
                copies << scenario.c();
            ZNoteStore* a = scenario.a();
            ZNote* note = ZSyncScenario::addNote(a, QStringLiteral("Packing list"), QStringLiteral("<p>socks</p>"));
            ZNote* filler = ZSyncScenario::addNote(a, QStringLiteral("Filler"), QStringLiteral("<p>filler</p>"));
            if (!note || !filler || !scenario.addTag(a, QStringLiteral("#red")))
                return false;
            noteUid = note->getUid();
            fillerUid = filler->getUid();
            tagUid = tagNamed(a, QStringLiteral("#red"))->getUid();
            for (ZNoteStore* copy : qAsConst(copies)) {
                if (!scenario.sync(copy))
                    return false;
            }
            return true;
        }
        ZDirCloudStorage forC;
        QList<ZNoteStore*> copies;
        QString noteUid;
        QString fillerUid;
        QString tagUid;
    };
    static constexpr const char* kKeptKey = "kept_key";
    // A note, a category or a tag (table) made on A, its style holding a key
    // every copy keeps as it is, and a note "Filler" (its uid in fillerUid),
    // synced to A and B, which end equal; the row's uid, empty when a step
    // failed.
    static QString styledRowOnBoth(ZSyncScenario& scenario, const QString& table, QString* fillerUid = nullptr)
    {
        ZNoteStore* a = scenario.a();
        QString uid;
        if (table == QLatin1String("note")) {
            ZNote* note = ZSyncScenario::addNote(a, QStringLiteral("Packing list"), QStringLiteral("<p>socks</p>"));
            if (!note)
                return QString();
            note->setStyle(QLatin1String(kKeptKey), QStringLiteral("as it was"));
            uid = note->saveNote() ? note->getUid() : QString();
        } else if (table == QLatin1String("category")) {
            ZNoteCategory* category = ZSyncScenario::addCategory(a, QStringLiteral("Travel"));
            if (!category)
                return QString();
            category->setStyle(QLatin1String(kKeptKey), QStringLiteral("as it was"));
            uid = category->save() ? category->getUid() : QString();
        } else {
            ZNoteTag* tag = scenario.addTag(a, QStringLiteral("#red"));
            if (!tag)
                return QString();
            tag->setStyle(QLatin1String(kKeptKey), QStringLiteral("as it was"));
            uid = tag->save() ? tag->getUid() : QString();
        }
        ZNote* filler = ZSyncScenario::addNote(a, QStringLiteral("Filler"), QStringLiteral("<p>filler</p>"));
        if (uid.isEmpty() || !filler || !scenario.sync(a) || !scenario.sync(scenario.b())
            || !scenario.differences().isEmpty())
            return QString();
        if (fillerUid)
            *fillerUid = filler->getUid();
        return uid;
    }
    // One key of the row's style set on a copy, through the store.
    static bool setKey(ZNoteStore* store, const QString& table, const QString& uid, const QString& key,
                       const QString& value)
    {
        if (table == QLatin1String("note")) {
            ZNote* note = store->loadNote(uid);
            if (!note)
                return false;
            note->setStyle(key, value);
            return note->saveNote();
        }
        if (table == QLatin1String("category")) {
            ZNoteCategory* category = store->loadCategory(uid, true);
            if (!category)
                return false;
            category->setStyle(key, value);
            return category->save();
        }
        ZNoteTag* tag = tagNamed(store, QStringLiteral("#red"));
        if (!tag)
            return false;
        tag->setStyle(key, value);
        return tag->save();
    }
    static void rowTables()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("note") << "note" << "znote_preview_style";
        QTest::newRow("category") << "category" << "category_display_style";
        QTest::newRow("tag") << "tag" << "tag_display_style";
    }
    // Rounds of the copies in the order given (A, then B, then A unless
    // told): each says "Synced", and the copies end equal.
    static void syncRounds(ZSyncScenario& scenario, QList<ZNoteStore*> order = QList<ZNoteStore*>())
    {
        if (order.isEmpty())
            order = {scenario.a(), scenario.b(), scenario.a()};
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        for (ZNoteStore* copy : qAsConst(order)) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        }
        QCOMPARE(scenario.differences(), QStringList());
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // A sets one key of a row's style, B another (or the same: the value B
    // publishes second stays), neither synced; A syncs (and goes on until
    // B is too far behind for patches, where asked), then B, then A.
    void styleKeysOfBothCopies_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyOnA");
        QTest::addColumn<QString>("keyOnB");
        QTest::addColumn<bool>("fullVersion");
        for (bool full : {false, true}) {
            const QString road = full ? QStringLiteral(", through a full version") : QString();
            QTest::newRow(qPrintable("note coloured on A, title style on B" + road))
                << "note" << "znote_preview_style" << "znote_preview_title" << full;
            QTest::newRow(qPrintable("note title style on A, coloured on B" + road))
                << "note" << "znote_preview_title" << "znote_preview_style" << full;
            QTest::newRow(qPrintable("note coloured on both" + road))
                << "note" << "znote_preview_style" << "znote_preview_style" << full;
            QTest::newRow(qPrintable("category styled on A, given an icon style on B" + road))
                << "category" << "category_display_style" << "category_icon_style" << full;
            QTest::newRow(qPrintable("tag styled on A, given an icon style on B" + road))
                << "tag" << "tag_display_style" << "tag_icon_style" << full;
        }
    }
    void styleKeysOfBothCopies()
    {
        QFETCH(QString, table);
        QFETCH(QString, keyOnA);
        QFETCH(QString, keyOnB);
        QFETCH(bool, fullVersion);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();

        // The row on both copies, with a key both keep as it is.
        QString fillerUid;
        const QString uid = styledRowOnBoth(scenario, table, &fillerUid);
        QVERIFY(!uid.isEmpty());

        QVERIFY(setKey(a, table, uid, keyOnA, QStringLiteral("color:#c00000")));
        QVERIFY(setKey(b, table, uid, keyOnB, QStringLiteral("font-weight:bold")));

        if (fullVersion) {
            for (int n = 0; n < 12; ++n) {
                QVERIFY(ZSyncScenario::editNote(a, fillerUid, QStringLiteral("<p>filler %1</p>").arg(n)));
                QVERIFY(scenario.sync(a));
            }
        }
        syncRounds(scenario);
        if (QTest::currentTestFailed())
            return;
        QVariantMap expected{{QLatin1String(kKeptKey), QStringLiteral("as it was")}};
        expected.insert(keyOnA, QStringLiteral("color:#c00000"));
        expected.insert(keyOnB, QStringLiteral("font-weight:bold"));
        for (ZNoteStore* copy : {a, b})
            QCOMPARE(styleOf(copy, table, uid), expected);
        if (fullVersion)
            QVERIFY(QFile::exists(b->getStoreFileFullName() + QStringLiteral(".bak"))); // the database was replaced
    }

    // B writes a style that is no key map over the row (as an older
    // program wrote styles), A sets one key of it, neither synced; B syncs
    // first, then A, then B. The style is judged whole: A's, published
    // second, stays on both copies with its unsent key.
    void styleNoKeyMapOverUnsentKey_data() { rowTables(); }
    void styleNoKeyMapOverUnsentKey()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = styledRowOnBoth(scenario, table);
        QVERIFY(!uid.isEmpty());

        QVERIFY(setKey(a, table, uid, key, QStringLiteral("color:#c00000")));
        QSqlQuery whole(QSqlDatabase::database(b->getStoreFileFullName(), false));
        whole.prepare(QStringLiteral("UPDATE %1 SET style = 'color:red' WHERE uid = ?").arg(table));
        whole.addBindValue(uid);
        QVERIFY2(whole.exec(), qPrintable(whole.lastError().text()));
        QCOMPARE(whole.numRowsAffected(), 1);

        syncRounds(scenario, {b, a, b});
        if (QTest::currentTestFailed())
            return;
        const QVariantMap expected{{QLatin1String(kKeptKey), QStringLiteral("as it was")},
                                   {key, QStringLiteral("color:#c00000")}};
        for (ZNoteStore* copy : {a, b})
            QCOMPARE(styleOf(copy, table, uid), expected);
    }

    // A tags a note and takes the tag off again, B tags it with the same
    // tag, neither synced: B's tag stays on both copies.
    void tagLinkPutInOnOneCopyOnly()
    {
        TaggedCopies tagged(m_dir->path());
        QVERIFY(tagged.start());
        ZSyncScenario& scenario = tagged.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString noteUid = tagged.noteUid;
        const QString tagUid = tagged.tagUid;

        ZNote* onA = a->loadNote(noteUid);
        QVERIFY(onA && a->tagNote(onA, tagNamed(a, QStringLiteral("#red"))));
        QVERIFY(a->detagNote(onA, tagNamed(a, QStringLiteral("#red"))));
        ZNote* onB = b->loadNote(noteUid);
        QVERIFY(onB && b->tagNote(onB, tagNamed(b, QStringLiteral("#red"))));

        syncRounds(scenario);
        if (QTest::currentTestFailed())
            return;
        for (ZNoteStore* copy : {a, b})
            QCOMPARE(links(copy, tagUid, noteUid), 1);
    }

    // Every copy tags one note with one tag while apart (A now; the others,
    // whose clocks are behind, a day earlier each), then each syncs in turn
    // (the last one far behind, through a full version, where asked): one
    // link row per tag and note on every copy, equal. One copy takes the
    // tag off again: no link row on any copy.
    void tagLinkPutInOnEveryCopy_data()
    {
        QTest::addColumn<bool>("three");
        QTest::addColumn<bool>("fullVersion");
        QTest::newRow("two copies") << false << false;
        QTest::newRow("three copies") << true << false;
        QTest::newRow("two copies, through a full version") << false << true;
    }
    void tagLinkPutInOnEveryCopy()
    {
        QFETCH(bool, three);
        QFETCH(bool, fullVersion);
        TaggedCopies tagged(m_dir->path(), three);
        QVERIFY(tagged.start());
        ZSyncScenario& scenario = tagged.scenario;
        const QList<ZNoteStore*> copies = tagged.copies;
        const QString noteUid = tagged.noteUid;
        const QString fillerUid = tagged.fillerUid;
        const QString tagUid = tagged.tagUid;

        for (int i = 0; i < copies.size(); ++i) {
            ZNoteStore* copy = copies.at(i);
            ZNote* onCopy = copy->loadNote(noteUid);
            QVERIFY(onCopy);
            if (i == 0) {
                QVERIFY(copy->tagNote(onCopy, tagNamed(copy, QStringLiteral("#red"))));
                continue;
            }
            QSqlQuery tagged(QSqlDatabase::database(copy->getStoreFileFullName(), false));
            tagged.prepare(QStringLiteral("INSERT INTO metadata (startUid, endUid, createtime) VALUES (?, ?, ?)"));
            tagged.addBindValue(tagUid);
            tagged.addBindValue(noteUid);
            tagged.addBindValue(QStringLiteral("2026-01-0%1 10:00:00").arg(i));
            QVERIFY2(tagged.exec(), qPrintable(tagged.lastError().text()));
        }
        if (fullVersion) {
            for (int n = 0; n < 12; ++n) {
                QVERIFY(ZSyncScenario::editNote(copies.first(), fillerUid, QStringLiteral("<p>filler %1</p>").arg(n)));
                QVERIFY(scenario.sync(copies.first()));
            }
        }
        auto roundsUntilEqual = [&]() {
            QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
            for (int round = 0; round < 2; ++round) {
                for (ZNoteStore* copy : qAsConst(copies)) {
                    status.clear();
                    QVERIFY(scenario.sync(copy));
                    QVERIFY(!status.isEmpty());
                    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
                }
            }
            for (ZNoteStore* copy : qAsConst(copies))
                QCOMPARE(scenario.differences(copies.first(), copy), QStringList());
        };
        roundsUntilEqual();
        if (QTest::currentTestFailed())
            return;
        for (ZNoteStore* copy : qAsConst(copies))
            QCOMPARE(links(copy, tagUid, noteUid), 1);
        if (fullVersion)
            QVERIFY(QFile::exists(copies.at(1)->getStoreFileFullName() + QStringLiteral(".bak")));

        ZNoteStore* untagging = copies.last();
        QVERIFY(untagging->detagNote(untagging->loadNote(noteUid), tagNamed(untagging, QStringLiteral("#red"))));
        roundsUntilEqual();
        if (QTest::currentTestFailed())
            return;
        for (ZNoteStore* copy : qAsConst(copies))
            QCOMPARE(links(copy, tagUid, noteUid), 0);
    }

    // Both copies hold two rows of one link, as earlier replays left them.
    // The tag is put on again on one copy and taken off on the other: the
    // link is gone from both, then put on again once on both.
    void tagLinkHeldTwiceByEarlierReplays()
    {
        TaggedCopies tagged(m_dir->path());
        QVERIFY(tagged.start());
        ZSyncScenario& scenario = tagged.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString noteUid = tagged.noteUid;
        const QString tagUid = tagged.tagUid;
        for (ZNoteStore* copy : {a, b}) {
            QSqlQuery held(QSqlDatabase::database(copy->getStoreFileFullName(), false));
            for (int i = 0; i < 2; ++i) {
                held.prepare(QStringLiteral("INSERT INTO metadata (startUid, endUid) VALUES (?, ?)"));
                held.addBindValue(tagUid);
                held.addBindValue(noteUid);
                QVERIFY(held.exec());
            }
            QVERIFY(held.exec(QStringLiteral("DELETE FROM history")));
            QCOMPARE(links(copy, tagUid, noteUid), 2);
        }

        QVERIFY(a->tagNote(a->loadNote(noteUid), tagNamed(a, QStringLiteral("#red"))));
        QVERIFY(b->detagNote(b->loadNote(noteUid), tagNamed(b, QStringLiteral("#red"))));
        QCOMPARE(links(b, tagUid, noteUid), 0);
        syncRounds(scenario);
        if (QTest::currentTestFailed())
            return;
        for (ZNoteStore* copy : {a, b})
            QCOMPARE(links(copy, tagUid, noteUid), 0);

        QVERIFY(a->tagNote(a->loadNote(noteUid), tagNamed(a, QStringLiteral("#red"))));
        QVERIFY(b->tagNote(b->loadNote(noteUid), tagNamed(b, QStringLiteral("#red"))));
        syncRounds(scenario);
        if (QTest::currentTestFailed())
            return;
        for (ZNoteStore* copy : {a, b})
            QCOMPARE(links(copy, tagUid, noteUid), 1);
    }
};

QTEST_MAIN(tst_ZRowPartsReplay)
#include "tst_zrowpartsreplay.moc"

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
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* note = ZSyncScenario::addNote(a, QStringLiteral("Packing list"), QStringLiteral("<p>socks</p>"));
        QVERIFY(note && scenario.addTag(a, QStringLiteral("#red")));
        const QString noteUid = note->getUid();
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        const QString tagUid = tagNamed(a, QStringLiteral("#red"))->getUid();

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
};

QTEST_MAIN(tst_ZRowPartsReplay)
#include "tst_zrowpartsreplay.moc"

#include "../store/storefixture.h"
#include "copyfixture.h"
#include "../store/storewatch.h"
#include "archive.h"
#include "zcsmanager.h"
#include "zcsfileinfo.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "znotestorecstorage.h"
#include "znotetag.h"
#include "zsyncscenario.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>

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
    // Downloads of these cloud paths fail, flaky or not.
    QStringList lostDownloads;
    // While set, every upload fails, flaky or not.
    bool refuseUploads = false;

public slots:
    QVariant requestMetadata(QString path) override
    {
        if (fails())
            return failure();
        return ZDirCloudStorage::requestMetadata(path);
    }
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (lostDownloads.contains(cloudPath) || fails())
            return failure();
        return ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
    }
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        if (refuseUploads)
            return failure();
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

// A folder cloud whose notes listing a provider cuts short after its
// first entries; it notes every archive sent up into the notes folder.
class CutListingCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    using ZDirCloudStorage::ZDirCloudStorage;

    int cut = 1000;
    // The notes listing is refused, as a service does for a folder too
    // large to list.
    bool refuseListing = false;
    // Archives asked about one by one after each notes listing.
    QList<int> askedAfterListing;
    QStringList sentArchives;
    // Every file sent up, whatever its folder.
    QStringList uploads;
    // Archives whose next question fails, once each.
    QStringList failOnce;
    // Run once, as the answer to the next question about an archive
    // arrives: what the user may do while the cloud is waited for.
    std::function<void()> whileAnswering;

public slots:
    QVariant requestMetadata(QString path) override
    {
        if (failOnce.removeOne(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))) {
            ++stat->errorRequest;
            return QVariant();
        }
        if (path.endsWith(QLatin1String("/notes")))
            askedAfterListing << 0;
        else if (path.endsWith(QLatin1String(".znf")) && !askedAfterListing.isEmpty())
            ++askedAfterListing.last();
        if (refuseListing && path.endsWith(QLatin1String("/notes"))) {
            ++stat->errorRequest;
            return QVariant();
        }
        QVariantList listing = ZDirCloudStorage::requestMetadata(path).toList();
        if (path.endsWith(QLatin1String("/notes"))) {
            while (listing.size() > cut + 1)
                delete listing.takeLast().value<ZcsFileInfo*>();
        }
        if (whileAnswering && path.endsWith(QLatin1String(".znf")))
            std::exchange(whileAnswering, nullptr)();
        return listing;
    }
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        uploads << cloudFolder + QLatin1Char('/') + QFileInfo(localFile).fileName();
        if (cloudFolder.endsWith(QLatin1String("/notes")))
            sentArchives << QFileInfo(localFile).fileName();
        return ZDirCloudStorage::requestUpload(localFile, cloudFolder, overwrite);
    }
};

namespace {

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

// Note archives in a notes folder that no row of the copy names.
QStringList unnamedArchives(ZNoteStore* store, const QString& notesFolder)
{
    QSet<QString> named;
    QSqlQuery rows(QSqlDatabase::database(store->getStoreFileFullName(), false));
    rows.exec(QStringLiteral("SELECT uid FROM note"));
    while (rows.next())
        named.insert(rows.value(0).toString() + QStringLiteral(".znf"));
    QStringList out;
    for (const QString& name : QDir(notesFolder).entryList({QStringLiteral("*.znf")}, QDir::Files)) {
        if (!named.contains(name))
            out << name;
    }
    return out;
}

// Archive notes of a copy whose archive is missing or not the one the row's
// hash names, trashed notes included.
QStringList rowsApartFromArchives(ZNoteStore* store)
{
    QStringList out;
    QSqlQuery rows(QSqlDatabase::database(store->getStoreFileFullName(), false));
    rows.exec(QStringLiteral("SELECT uid, hash, title FROM note WHERE contenttype & 1"));
    while (rows.next()) {
        QFile file(store->noteArchivePath(rows.value(0).toString()));
        const QByteArray digest = file.open(QIODevice::ReadOnly)
                                      ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()
                                      : QByteArray("missing");
        if (digest != rows.value(1).toString().toLatin1())
            out << rows.value(2).toString() + QStringLiteral(": ") + QString::fromLatin1(digest);
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool putBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray md5Of(const QString& path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Md5).toHex();
}

int conflictCopies(ZNoteStore* store)
{
    QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
    query.exec(QStringLiteral("SELECT count(*) FROM note WHERE title LIKE '%(conflicting copy %'"));
    return query.next() ? query.value(0).toInt() : -1;
}

// A edits the note `uid` and publishes it, round after round, until B is
// more versions behind than a copy bridges with patches; `bodies` holds %1
// for the round's number. False when an edit or a round failed.
bool publishPastPatches(ZSyncScenario& scenario, const QString& uid, const QString& bodies)
{
    for (int n = 0; n < 12; ++n) {
        if (!scenario.editNote(scenario.a(), uid, bodies.arg(n)) || !scenario.sync(scenario.a()))
            return false;
    }
    return true;
}

// What keeps the two copies from being in step: rows, archives or hashes
// that differ, or a copy not at rest at A's version. Empty when in step.
QString outOfStep(const ZSyncScenario& scenario)
{
    QStringList apart = scenario.differences();
    const uint version = scenario.a()->getSetting("store_ver").toUInt();
    for (ZNoteStore* store : {scenario.a(), scenario.b()}) {
        if (!scenario.atRest(store, version))
            apart << store->getStoreFileFullName() + QStringLiteral(" is not at rest at version ") + QString::number(version);
    }
    return apart.join(QStringLiteral("; "));
}

// Lines of the copy's notes (out of the trash) that no category of its tree
// holds, walking the loaded tree from the root as the window does.
QStringList notesOutOfTree(ZNoteStore* store)
{
    QSet<QString> inTree;
    QList<ZNoteCategory*> todo{store->getRootCategory()};
    while (!todo.isEmpty()) {
        ZNoteCategory* category = todo.takeFirst();
        if (inTree.contains(category->getUid()))
            continue;
        inTree.insert(category->getUid());
        store->fetchSubCategorys(category);
        todo << category->getChildList();
    }
    QStringList out;
    QSqlQuery rows(QSqlDatabase::database(store->getStoreFileFullName(), false));
    rows.exec(QStringLiteral("SELECT title, categoryId FROM note WHERE (noteflag & 1) = 0"));
    while (rows.next()) {
        if (!inTree.contains(rows.value(1).toString()))
            out << rows.value(0).toString() + QStringLiteral(" in ") + rows.value(1).toString();
    }
    return out;
}

// Two copies over one folder cloud, A's through a storage whose notes
// listing is cut short. fill() gives A that many small notes in one bulk
// write and syncs them up; `names` are then the archives of the cloud's
// notes folder `notes`, in name order (the order of the listing).
struct CutListingCopies
{
    explicit CutListingCopies(const QString& base)
        : forA(base + QStringLiteral("/cloud")), forB(base + QStringLiteral("/cloud")),
          scenario(base + QStringLiteral("/copies"))
    {
    }

    void fill(int count)
    {
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        {
            ZNoteStoreBulk bulk(a);
            for (int i = 0; i < count; ++i) {
                ZNote* note = new ZNote;
                note->setStore(a);
                note->setName(QStringLiteral("note %1").arg(i));
                note->setContentType(ZNOTE_TYPE_ZNF);
                note->setContent(QStringLiteral("<p>note %1</p>").arg(i));
                QVERIFY(a->importNote(note, nullptr));
            }
            QVERIFY(bulk.commit());
        }
        QVERIFY(scenario.sync(a, 60000));
        notes = forA.localPath("/Work/notes");
        names = QDir(notes).entryList({"*.znf"}, QDir::Files, QDir::Name);
        QCOMPARE(names.size(), count);
    }

    CutListingCloud forA;
    ZDirCloudStorage forB;
    ZSyncScenario scenario;
    QString notes;
    QStringList names;
};

} // namespace

// One note changed on two copies of a store before they synced, through a
// folder cloud: nothing either copy wrote is lost, the copy that publishes
// second keeps the note, and both end equal.
class tst_ZEditConflict : public ScenarioTest
{
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void bodyEditedOnBoth()
    {
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        scenario.editSameNoteOnBoth();
    }

    // Only one copy changes the body, the other the title or the trash
    // flag: no copy is made, the body edit is kept in the note, and the
    // other copy's change of the row stays with it.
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
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());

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

        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(scenario.bodyOf(store, uid), body);
            QCOMPARE(conflictCopies(store), 0);
            if (!trash)
                QCOMPARE(titleOf(store, uid), QString("first, renamed"));
        }
        if (trash) {
            QSqlQuery flag(QSqlDatabase::database(a->getStoreFileFullName(), false));
            QVERIFY(flag.exec(QStringLiteral("SELECT noteflag FROM note WHERE uid='%1'").arg(uid)) && flag.next());
            QCOMPARE(flag.value(0).toInt(), 1);
        }
    }

    // A and B change one row, of a category or a note, before they sync,
    // each another column of it (in the last row the same one); A syncs,
    // then B (by patches, or so far behind that it takes a full version),
    // then A. Each copy's change stays on both copies, which end equal, at
    // rest and "Synced"; a column changed on both ends with B's value,
    // published second.
    void changesToOneRowOnBoth_data()
    {
        QTest::addColumn<QString>("onA");
        QTest::addColumn<QString>("onB");
        QTest::addColumn<bool>("fullVersion"); // B takes A's change with a full version
        const QStringList pairs = {"category renamed on A, note added to it on B|rename category|add note",
                                   "category renamed on A, moved on B|rename category|move category",
                                   "note retitled on A, moved on B|retitle note|move note",
                                   "category coloured on A, renamed on B|colour category|rename category",
                                   "note retitled on A, tagged on B|retitle note|tag note",
                                   "category renamed on both|rename category|rename category"};
        for (bool full : {false, true}) {
            for (const QString& pair : pairs) {
                const QStringList row = pair.split('|');
                QTest::newRow(qPrintable(row.at(0) + (full ? ", through a full version" : "")))
                    << row.at(1) << row.at(2) << full;
            }
        }
    }
    void changesToOneRowOnBoth()
    {
        QFETCH(QString, onA);
        QFETCH(QString, onB);
        QFETCH(bool, fullVersion);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();

        // Travel with a note in it, Places with a category in it, a tag.
        ZNoteCategory* travel = ZSyncScenario::addCategory(a, "Travel");
        ZNoteCategory* places = ZSyncScenario::addCategory(a, "Places");
        QVERIFY(travel && places);
        ZNoteCategory* inner = new ZNoteCategory;
        inner->setName("Harbours");
        inner->setStore(a);
        QVERIFY(a->insertCategory(inner, places));
        ZNote* plan = ZSyncScenario::addNote(a, "Plan", "<p>plan</p>", travel);
        ZNote* filler = ZSyncScenario::addNote(a, "Filler", "<p>filler</p>");
        QVERIFY(plan && filler && scenario.addTag(a, "#red"));
        const QString travelUid = travel->getUid();
        const QString placesUid = places->getUid();
        const QString innerUid = inner->getUid();
        const QString planUid = plan->getUid();
        const QString fillerUid = filler->getUid();
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        // What a change touches, read from a copy's rows.
        auto fact = [&](ZNoteStore* store, const QString& name) {
            const QMap<QString, QString> queries = {
                {"category name", "SELECT name FROM category WHERE uid=:category"},
                {"category parent", "SELECT parentUid FROM category WHERE uid=:category"},
                {"category style", "SELECT style FROM category WHERE uid=:category"},
                {"notes in category", "SELECT count(*) FROM note WHERE categoryId=:category"},
                {"note title", "SELECT title FROM note WHERE uid=:note"},
                {"note category", "SELECT categoryId FROM note WHERE uid=:note"},
                {"note tags", "SELECT count(*) FROM metadata WHERE endUid=:note"}};
            const QString text = queries.value(name);
            QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
            query.prepare(text);
            query.bindValue(text.contains(":note") ? ":note" : ":category", text.contains(":note") ? planUid : travelUid);
            if (!query.exec() || !query.next())
                return QStringLiteral("<unread>");
            return query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString();
        };
        // Each change: the fact it changes and how it is made.
        struct Change
        {
            QString fact;
            std::function<bool(ZNoteStore*, const QString&)> make;
        };
        auto category = [&](ZNoteStore* store) { return store->loadCategory(travelUid, true); };
        const QMap<QString, Change> changes = {
            {"rename category",
             {"category name",
              [&](ZNoteStore* store, const QString& side) {
                  ZNoteCategory* c = category(store);
                  if (!c)
                      return false;
                  c->setName("Journeys of " + side);
                  return store->saveCategory(travelUid, c);
              }}},
            {"colour category",
             {"category style",
              [&](ZNoteStore* store, const QString&) {
                  ZNoteCategory* c = category(store);
                  if (!c)
                      return false;
                  c->setStyle("category_display_style", "color:#c00000");
                  return c->save();
              }}},
            {"move category",
             {"category parent",
              [&](ZNoteStore* store, const QString&) {
                  ZNoteCategory* c = category(store);
                  ZNoteCategory* before = store->loadCategory(innerUid, true);
                  return c && before && store->moveCategoryBefore(c, before);
              }}},
            {"add note",
             {"notes in category",
              [&](ZNoteStore* store, const QString& side) {
                  return ZSyncScenario::addNote(store, "Ticket of " + side, "<p>ticket</p>", category(store)) != nullptr;
              }}},
            {"retitle note",
             {"note title",
              [&](ZNoteStore* store, const QString& side) { return renameNote(store, planUid, "Plan of " + side); }}},
            {"move note",
             {"note category",
              [&](ZNoteStore* store, const QString&) {
                  ZNote* note = store->loadNote(planUid);
                  return note && store->moveNote2Category(note, category(store), store->loadCategory(placesUid, true));
              }}},
            {"tag note",
             {"note tags",
              [&](ZNoteStore* store, const QString&) {
                  ZNote* note = store->loadNote(planUid);
                  const QList<ZNoteTag*> tags = store->fetchTagList();
                  ZNoteTag* tag = nullptr;
                  for (ZNoteTag* each : tags) {
                      if (each->getName() == "#red")
                          tag = each;
                  }
                  return note && tag && store->tagNote(note, tag);
              }}}};
        QVERIFY(changes.contains(onA) && changes.contains(onB));

        // Every fact as it is, then as the changes leave it on their copy
        // (B's come second).
        QMap<QString, QString> expected;
        for (const Change& change : changes)
            expected.insert(change.fact, fact(a, change.fact));
        const QMap<QString, QString> before = expected;
        for (ZNoteStore* copy : {a, b}) {
            const Change& change = changes.value(copy == a ? onA : onB);
            QVERIFY(change.make(copy, copy == a ? "A" : "B"));
            QVERIFY2(fact(copy, change.fact) != before.value(change.fact), qPrintable(change.fact));
            for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
                if (fact(copy, it.key()) != it.value())
                    expected.insert(it.key(), fact(copy, it.key()));
            }
        }

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(scenario.sync(a));
        if (fullVersion) {
            // A goes on until B is too far behind for patches.
            const QString fillerUid = filler->getUid();
            QVERIFY(publishPastPatches(scenario, fillerUid, QStringLiteral("<p>filler %1</p>")));
        }
        for (ZNoteStore* copy : {b, a}) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(0).toString(), QString("Synced"));
        }
        if (fullVersion)
            QVERIFY(QFile::exists(b->getStoreFileFullName() + ".bak")); // the database was replaced
        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* copy : {a, b}) {
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
                QCOMPARE(QString(it.key() + ": " + fact(copy, it.key())), QString(it.key() + ": " + it.value()));
            QCOMPARE(conflictCopies(copy), 0);
            // The category the tree shows is the row's.
            ZNoteCategory* shown = copy->loadCategory(travelUid, false);
            QVERIFY(shown);
            QCOMPARE(shown->getName(), expected.value("category name"));
            QCOMPARE(shown->getParentUid(), expected.value("category parent"));
        }
    }

    // A deletes the empty category Drafts while B files something in it: a
    // new note, a note moved there, or a new category holding a note. Either
    // copy publishes first, then the other (by patches, or so far behind
    // that it takes a full version), then the first again. What B
    // filed goes where a restored note whose category is gone goes, the
    // default category, on both copies, and the copy that moved it says so
    // once; after each round the copy that synced holds every note in its
    // tree, and the copies end equal and at rest, also after a later round
    // of each.
    void categoryDeletedWhileFilled_data()
    {
        QTest::addColumn<QString>("filling");
        QTest::addColumn<bool>("deleteFirst"); // A's delete is published before B's filling
        QTest::addColumn<bool>("fullVersion"); // B takes A's delete with a full version
        for (bool deleteFirst : {true, false}) {
            for (const char* filling : {"new note", "moved note", "new category with a note"}) {
                QTest::newRow(qPrintable(QString(filling) + (deleteFirst ? ", delete published first"
                                                                        : ", filling published first")))
                    << QString(filling) << deleteFirst << false;
            }
        }
        QTest::newRow("new category with a note, delete published first, through a full version")
            << QString("new category with a note") << true << true;
    }
    void categoryDeletedWhileFilled()
    {
        QFETCH(QString, filling);
        QFETCH(bool, deleteFirst);
        QFETCH(bool, fullVersion);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();

        ZNoteCategory* drafts = ZSyncScenario::addCategory(a, "Drafts");
        // Its name, shown in the status's rich text, is not taken for markup.
        ZNoteCategory* inbox = ZSyncScenario::addCategory(a, "In & <b>box</b>");
        ZNoteCategory* travel = ZSyncScenario::addCategory(a, "Travel");
        QVERIFY(drafts && inbox && travel);
        ZNote* plan = ZSyncScenario::addNote(a, "Plan", "<p>plan</p>", travel);
        ZNote* filler = ZSyncScenario::addNote(a, "Filler", "<p>filler</p>", travel);
        QVERIFY(plan && filler);
        a->setDefaultCategory(inbox->getUid());
        const QString draftsUid = drafts->getUid();
        const QString inboxUid = inbox->getUid();
        const QString travelUid = travel->getUid();
        const QString planUid = plan->getUid();
        const QString fillerUid = filler->getUid();
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        QVERIFY(a->deleteCategory(draftsUid));
        ZNoteCategory* draftsOnB = b->loadCategory(draftsUid, true);
        QVERIFY(draftsOnB);
        // The category B's filling is in.
        QString filled;
        if (filling == "new note") {
            QVERIFY(ZSyncScenario::addNote(b, "Ticket typed on B", "<p>ticket</p>", draftsOnB));
            filled = "SELECT categoryId FROM note WHERE title = 'Ticket typed on B'";
        } else if (filling == "moved note") {
            ZNote* moved = b->loadNote(planUid);
            QVERIFY(moved && b->moveNote2Category(moved, b->loadCategory(travelUid, true), draftsOnB));
            filled = "SELECT categoryId FROM note WHERE title = 'Plan'";
        } else {
            ZNoteCategory* letters = new ZNoteCategory;
            letters->setName("Letters");
            letters->setStore(b);
            QVERIFY(b->insertCategory(letters, draftsOnB));
            QVERIFY(ZSyncScenario::addNote(b, "Ticket typed on B", "<p>ticket</p>", letters));
            filled = "SELECT parentUid FROM category WHERE name = 'Letters'";
        }

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        const QList<ZNoteStore*> rounds = deleteFirst ? QList<ZNoteStore*>{a, b, a, b, a} : QList<ZNoteStore*>{b, a, b, a, b};
        for (int round = 0; round < rounds.size(); ++round) {
            QVERIFY(scenario.sync(rounds.at(round)));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
            // The copy that synced shows every note at once.
            QCOMPARE(notesOutOfTree(rounds.at(round)), QStringList());
            if (fullVersion && round == 0) {
                // A goes on until B is too far behind for patches.
                QVERIFY(publishPastPatches(scenario, fillerUid, QStringLiteral("<p>filler %1</p>")));
            }
        }
        if (fullVersion)
            QVERIFY(QFile::exists(b->getStoreFileFullName() + ".bak")); // the database was replaced

        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(notesOutOfTree(copy), QStringList());
            QVERIFY(!copy->loadCategory(draftsUid, true));
            QSqlQuery query(QSqlDatabase::database(copy->getStoreFileFullName(), false));
            QVERIFY(query.exec(filled) && query.next());
            QCOMPARE(query.value(0).toString(), inboxUid);
        }
        QStringList told;
        for (const QList<QVariant>& shown : qAsConst(status)) {
            if (shown.at(0).toString().contains("while another copy deleted it"))
                told << shown.at(0).toString();
        }
        QCOMPARE(told, QStringList{"Synced. A note or category was filed in a category while another copy deleted "
                                   "it: it is now in \"In &amp; &lt;b&gt;box&lt;/b&gt;\""});
    }

    // A moves Letters under Travel while B, not synced since, moves Travel
    // under Letters; a third copy C has taken neither. Either copy publishes
    // first, or A holds the two in a loop already (a store that came by it
    // before) and forces its version up, which B takes whole. The copy whose
    // round closes the loop moves the one of the two with the least uid to
    // the default category, as a category whose parent is gone goes, and
    // says so once; the other stays below it. After each round the copy that
    // synced shows every note in its tree, and the three end equal.
    void categoriesMovedIntoEachOther_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("A's move published first") << "A first";
        QTest::newRow("B's move published first") << "B first";
        QTest::newRow("a full version holding the loop") << "full version";
    }
    void categoriesMovedIntoEachOther()
    {
        QFETCH(QString, road);
        ZDirCloudStorage forC(m_dir->filePath("cloud"));
        BoundCopies<> bound(m_dir->path(), true);
        QVERIFY(bound.bind(&forC));
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNoteStore* c = scenario.c();

        ZNoteCategory* inbox = ZSyncScenario::addCategory(a, "Inbox");
        // The names are shown in the status's rich text, never as markup.
        ZNoteCategory* letters = ZSyncScenario::addCategory(a, "Letters & <i>cards</i>");
        ZNoteCategory* travel = ZSyncScenario::addCategory(a, "Travel <b>2024</b>");
        QVERIFY(inbox && letters && travel);
        QList<ZNoteCategory*> subs;
        for (ZNoteCategory* parent : {letters, travel}) {
            ZNoteCategory* sub = new ZNoteCategory;
            sub->setName(parent == letters ? "Sent" : "Trips");
            sub->setStore(a);
            QVERIFY(a->insertCategory(sub, parent));
            subs << sub;
            QVERIFY(ZSyncScenario::addNote(a, "In " + parent->getName(), "<p>one</p>", parent));
            QVERIFY(ZSyncScenario::addNote(a, "In " + sub->getName(), "<p>two</p>", sub));
        }
        a->setDefaultCategory(inbox->getUid());
        const QString inboxUid = inbox->getUid();
        const QString lettersUid = letters->getUid();
        const QString travelUid = travel->getUid();
        const QString sentUid = subs.at(0)->getUid();
        const QString tripsUid = subs.at(1)->getUid();
        for (ZNoteStore* copy : {a, b, c})
            QVERIFY(scenario.sync(copy));
        QCOMPARE(scenario.differences(), QStringList());
        QCOMPARE(scenario.differences(a, c), QStringList());

        if (road == "full version") {
            QSqlQuery loop(QSqlDatabase::database(a->getStoreFileFullName(), false));
            QVERIFY(loop.exec(QString("UPDATE category SET parentUid = '%1' WHERE uid = '%2'").arg(travelUid, lettersUid)));
            QVERIFY(loop.exec(QString("UPDATE category SET parentUid = '%1' WHERE uid = '%2'").arg(lettersUid, travelUid)));
            QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
            QVERIFY(scenario.settle(a));
        } else {
            // Each copy drops the one category next to the other's sub-category.
            for (ZNoteStore* copy : {a, b})
                QCOMPARE(notesOutOfTree(copy), QStringList()); // the tree is loaded
            QVERIFY(a->moveCategoryBefore(a->loadCategory(lettersUid, false), a->loadCategory(tripsUid, false)));
            QVERIFY(b->moveCategoryBefore(b->loadCategory(travelUid, false), b->loadCategory(sentUid, false)));
        }

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        const QList<ZNoteStore*> rounds = road == "B first" ? QList<ZNoteStore*>{b, a, c, b, a, c}
                                                            : QList<ZNoteStore*>{a, b, c, a, b, c};
        QList<ZNoteStore*> tellers; // the copies that said the loop was broken, in order
        for (ZNoteStore* copy : road == "full version" ? rounds.mid(1) : rounds) {
            const int before = status.size();
            QVERIFY(scenario.sync(copy));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
            QCOMPARE(notesOutOfTree(copy), QStringList());
            for (int i = before; i < status.size(); ++i) {
                if (status.at(i).at(0).toString().contains("moved into each other"))
                    tellers << copy;
            }
        }
        if (road == "full version")
            QVERIFY(QFile::exists(b->getStoreFileFullName() + ".bak")); // the database was replaced

        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        QCOMPARE(scenario.differences(a, c), QStringList());
        QVERIFY(scenario.atRest(c, a->getSetting("store_ver").toUInt()));
        const bool lettersGoes = lettersUid < travelUid;
        const QString moved = lettersGoes ? lettersUid : travelUid;
        const QString stays = lettersGoes ? travelUid : lettersUid;
        for (ZNoteStore* copy : {a, b, c}) {
            QCOMPARE(notesOutOfTree(copy), QStringList());
            QSqlQuery query(QSqlDatabase::database(copy->getStoreFileFullName(), false));
            const QString parentOf("SELECT parentUid FROM category WHERE uid = '%1'");
            QVERIFY(query.exec(parentOf.arg(moved)) && query.next());
            QCOMPARE(query.value(0).toString(), inboxUid);
            QVERIFY(query.exec(parentOf.arg(stays)) && query.next());
            QCOMPARE(query.value(0).toString(), moved);
            QVERIFY(query.exec(parentOf.arg(sentUid)) && query.next());
            QCOMPARE(query.value(0).toString(), lettersUid);
            QVERIFY(query.exec(parentOf.arg(tripsUid)) && query.next());
            QCOMPARE(query.value(0).toString(), travelUid);
        }
        QStringList told;
        for (const QList<QVariant>& shown : qAsConst(status)) {
            if (shown.at(0).toString().contains("moved into each other"))
                told << shown.at(0).toString();
        }
        const QString name = lettersGoes ? "Letters &amp; &lt;i&gt;cards&lt;/i&gt;" : "Travel &lt;b&gt;2024&lt;/b&gt;";
        // The copy whose round closed the loop says so, and so does the copy
        // whose own move was undone (A moved Letters, B Travel), once each;
        // C, whose user moved neither, says nothing.
        QList<ZNoteStore*> expected{road == "B first" ? a : b};
        ZNoteStore* undone = lettersGoes ? a : b;
        if (road != "full version" && undone != expected.first())
            expected << undone;
        QCOMPARE(tellers, expected);
        QCOMPARE(told, QStringList(QVector<QString>(expected.size(), "Synced. Categories were moved into each other on "
                                                                    "different copies: \"" + name
                                                                        + "\" is now in \"Inbox\"")
                                       .toList()));
    }

    // A note removed for good on one copy and edited on the other, either
    // publishing first: the edit comes back (as the note, or beside its
    // place as a conflicting copy), both copies end equal and at rest, and
    // once the rounds succeeded no archive is left, on either copy or in
    // the cloud, that no row names. A round that fails removes nothing.
    void destroyedOnOneEditedOnOther_data()
    {
        QTest::addColumn<bool>("editFirst"); // the copy that edits publishes first
        QTest::addColumn<bool>("failOnce");  // A's first round cannot publish
        QTest::newRow("destroyed on A first") << false << false;
        QTest::newRow("edited on B first") << true << false;
        QTest::newRow("edited on B first, A's round fails once") << true << true;
    }
    void destroyedOnOneEditedOnOther()
    {
        QFETCH(bool, editFirst);
        QFETCH(bool, failOnce);
        FlakyCloud forA(m_dir->filePath("cloud"), 1);
        ZDirCloudStorage forB(m_dir->filePath("cloud"));
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        const QString cloudArchive = forA.localPath("/Work/notes/" + uid + ".znf");

        QVERIFY(a->deleteNote(uid));
        QVERIFY(a->destoryNote(uid));
        const QString edited = "<p>one, edited on B</p>";
        QVERIFY(scenario.editNote(b, uid, edited));
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        if (editFirst)
            QVERIFY(scenario.sync(b));
        if (failOnce) {
            forA.refuseUploads = true;
            QVERIFY(scenario.sync(a));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
            QVERIFY(QFile::exists(cloudArchive));
            forA.refuseUploads = false;
        }
        for (ZNoteStore* store : editFirst ? QList<ZNoteStore*>{a, b} : QList<ZNoteStore*>{a, b, a}) {
            QVERIFY(scenario.sync(store));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        }

        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b}) {
            QVERIFY2(scenario.notesOf(store).join("\n").contains(edited), qPrintable(scenario.notesOf(store).join("; ")));
            QCOMPARE(conflictCopies(store), editFirst ? 1 : 0);
            QCOMPARE(unnamedArchives(store, store->getStoreRootPath() + "/notes"), QStringList());
            QCOMPARE(unnamedArchives(store, forA.localPath("/Work/notes")), QStringList());
        }
    }

    // B's edit went out; A removes the note for good and keeps B's version
    // as a conflicting copy, and the cloud no longer holds the note's
    // archive. B renames the note before it takes A's removal: B's row
    // comes back, and with it the archive it names, which B sends up again,
    // so that A receives the body B's row names.
    void removedNoteComesBackWithItsArchive()
    {
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZDirCloudStorage& forA = bound.forA;
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        const QString edited = "<p>one, edited on B</p>";
        QVERIFY(scenario.editNote(b, uid, edited));
        QVERIFY(scenario.sync(b));
        QVERIFY(a->deleteNote(uid));
        QVERIFY(a->destoryNote(uid));
        QVERIFY(scenario.sync(a));
        QVERIFY(!QFile::exists(forA.localPath("/Work/notes/" + uid + ".znf")));

        QVERIFY(renameNote(b, uid, "first, renamed on B"));
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        for (ZNoteStore* store : {b, a}) {
            QVERIFY(scenario.sync(store));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        }
        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(titleOf(store, uid), QString("first, renamed on B"));
            QCOMPARE(scenario.bodyOf(store, uid), edited);
            QCOMPARE(conflictCopies(store), 1);
            QCOMPARE(unnamedArchives(store, store->getStoreRootPath() + "/notes"), QStringList());
        }
    }

    // An open editor holds a note's archive on B while the note's row goes:
    // removed on A and synchronised, or destroyed on B itself. The archive
    // stays as long as the editor has the note open; a save from it brings
    // the note back in its category with that archive (its other entries
    // too), and both copies end with it; an editor that lets go unsaved
    // takes the archive with it.
    void removalWaitsForOpenEditor_data()
    {
        QTest::addColumn<bool>("here");  // destroyed on B itself, not on A
        QTest::addColumn<bool>("saves"); // the editor saves the note back
        QTest::newRow("removed on A, the editor saves") << false << true;
        QTest::newRow("removed on A, the editor lets go") << false << false;
        QTest::newRow("destroyed on B, the editor saves") << true << true;
        QTest::newRow("destroyed on B, the editor lets go") << true << false;
    }
    void removalWaitsForOpenEditor()
    {
        QFETCH(bool, here);
        QFETCH(bool, saves);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNoteCategory* trips = scenario.addCategory(a, "Trips");
        QVERIFY(trips);
        ZNote* made = scenario.addNote(a, "Trip plan", "<p>one</p>", trips);
        QVERIFY(made);
        const QString uid = made->getUid();
        const QByteArray picture("\x89PNG picture bytes \x00\x01", 21);
        QVERIFY(a->addNoteArchiveEntry(uid, "pic.png", picture));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        const QString archive = b->noteArchivePath(uid);
        QVERIFY(QFile::exists(archive));

        QPointer<ZNote> open = b->loadNote(uid);
        QVERIFY(open);
        b->holdNoteArchive(uid);
        if (here) {
            QVERIFY(b->deleteNote(uid));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(open);
            QVERIFY(b->destoryNote(uid));
        } else {
            QVERIFY(a->deleteNote(uid));
            QVERIFY(a->destoryNote(uid));
            QVERIFY(scenario.sync(a));
            QVERIFY(scenario.sync(b));
        }
        QVERIFY(!b->hasNoteRow(uid));
        QVERIFY(open);
        QVERIFY(QFile::exists(archive));

        const QString edited = "<p>one, typed on B \u00e9\U0001F600</p>";
        if (saves) {
            open->setContent(edited);
            QVERIFY(open->saveNote());
            QVERIFY(b->hasNoteRow(uid));
        }
        b->releaseNoteArchive(uid);
        QCOMPARE(QFile::exists(archive), saves);

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        for (ZNoteStore* store : {b, a}) {
            QVERIFY(scenario.sync(store));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        }
        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(store->hasNoteRow(uid), saves);
            QCOMPARE(unnamedArchives(store, store->getStoreRootPath() + "/notes"), QStringList());
            QCOMPARE(conflictCopies(store), 0);
            if (!saves)
                continue;
            QCOMPARE(scenario.bodyOf(store, uid).toUtf8(), edited.toUtf8());
            QSqlQuery row(QSqlDatabase::database(store->getStoreFileFullName(), false));
            QVERIFY(row.exec(QStringLiteral("SELECT categoryId, noteflag FROM note WHERE uid='%1'").arg(uid)) && row.next());
            QCOMPARE(row.value(0).toString(), trips->getUid());
            QCOMPARE(row.value(1).toInt(), 0);
            kavlo::Archive zip(store->noteArchivePath(uid), kavlo::Archive::ZIP);
            QByteArray kept;
            QVERIFY(zip.extract("pic.png", &kept));
            QCOMPARE(kept, picture);
        }
    }

    // B takes A's version of a note but not its archive (the download
    // fails), and edits the text it has, the older one. B publishes nothing
    // until A's archive has come down; then B's edit keeps the note and A's
    // version is kept beside it.
    void editedBeforeArchiveCameDown()
    {
        ZDirCloudStorage forA(m_dir->filePath("cloud"));
        FlakyCloud forB(m_dir->filePath("cloud"), 1);
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());

        const QString fromA = "<p>one, edited on A</p>";
        QVERIFY(scenario.editNote(a, uid, fromA));
        QVERIFY(scenario.sync(a));
        const uint published = a->getSetting("store_ver").toUInt();
        const QString cloudArchive = "/Work/notes/" + uid + ".znf";
        const QByteArray archiveOfA = [&]() {
            QFile file(forA.localPath(cloudArchive));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!archiveOfA.isEmpty());
        forB.lostDownloads << cloudArchive;
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QCOMPARE(scenario.bodyOf(b, uid), QString("<p>one</p>"));

        const QString fromB = "<p>one, edited on B on the older text</p>";
        QVERIFY(scenario.editNote(b, uid, fromB));
        status.clear();
        QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        // Nothing of B went out over A's archive.
        {
            QFile file(forA.localPath(cloudArchive));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), archiveOfA);
        }
        QCOMPARE(scenario.bodyOf(b, uid), fromB);

        forB.lostDownloads.clear();
        status.clear();
        QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(status.last().at(0).toString().contains("conflicting copy"));
        QVERIFY(scenario.sync(a));
        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(scenario.bodyOf(store, uid), fromB);
            QCOMPARE(conflictCopies(store), 1);
            QVERIFY(scenario.notesOf(store).join("\n").contains("first (conflicting copy "));
            QVERIFY(scenario.notesOf(store).join("\n").contains(fromA));
        }
        const uint version = a->getSetting("store_ver").toUInt();
        QVERIFY(version > published);
        QVERIFY(scenario.atRest(a, version));
        QVERIFY(scenario.atRest(b, version));
    }

    // B is so far behind that it takes the cloud's newest full version in
    // place of its database, with its own change to a note A changed too
    // kept aside and replayed on it: B's change keeps the note, A's is kept
    // beside it.
    void editedOnBothBeforeFullDownload()
    {
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* first = scenario.addNote(a, "first", "<p>one</p>");
        ZNote* second = scenario.addNote(a, "second", "<p>two</p>");
        QVERIFY(first && second);
        const QString uid = first->getUid();
        const QString other = second->getUid();
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));

        const QString fromA = "<p>one, edited on A</p>";
        QVERIFY(scenario.editNote(a, uid, fromA));
        QVERIFY(scenario.sync(a));
        QVERIFY(publishPastPatches(scenario, other, QStringLiteral("<p>two, %1</p>")));
        const QString fromB = "<p>one, edited on B</p>";
        QVERIFY(scenario.editNote(b, uid, fromB));

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        auto done = [&]() { return !status.isEmpty() && status.last().at(1).toInt() == ZcsManager::StatusDone; };
        for (int round = 0; round < 3 && !done(); ++round)
            QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(QFile::exists(b->getStoreFileFullName() + ".bak")); // the database was replaced
        QVERIFY(scenario.sync(a));
        int said = 0;
        for (const QList<QVariant>& report : qAsConst(status))
            said += report.at(0).toString().contains("conflicting copy");
        QCOMPARE(said, 1);
        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(scenario.bodyOf(store, uid), fromB);
            QCOMPARE(conflictCopies(store), 1);
            QVERIFY(scenario.notesOf(store).join("\n").contains(fromA));
            QCOMPARE(scenario.bodyOf(store, other), QString("<p>two, 11</p>"));
        }
        const uint version = a->getSetting("store_ver").toUInt();
        QVERIFY(scenario.atRest(a, version));
        QVERIFY(scenario.atRest(b, version));
    }

    // Notes in the trash reach a copy that is so far behind that it takes
    // the cloud's newest full version: each row comes with the archive it
    // names, the round says "Synced" only then, and what the other copy
    // wrote in them is kept through a restore and an edit on either side.
    void trashedNotesThroughFullVersion_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("edited, then trashed") << "edited";
        QTest::newRow("made in the trash") << "made";
        QTest::newRow("conflicting copy in the trash") << "copy";
        QTest::newRow("edited here, edited and trashed there") << "both";
    }
    void trashedNotesThroughFullVersion()
    {
        QFETCH(QString, variant);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* other = scenario.addNote(a, "other", "<p>other</p>");
        QVERIFY(other);
        const QString otherUid = other->getUid();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());

        const QString fromA = "<p>one, edited on A</p>";
        QString trashed = uid; // the note in A's trash that B must receive whole
        if (variant == "edited" || variant == "both") {
            QVERIFY(scenario.editNote(a, uid, fromA));
            QVERIFY(a->deleteNote(uid));
            if (variant == "both")
                QVERIFY(scenario.editNote(b, uid, "<p>one, edited on B</p>"));
        } else if (variant == "made") {
            ZNote* made = scenario.addNote(a, "made", "<p>made in the trash</p>");
            QVERIFY(made);
            trashed = made->getUid();
            QVERIFY(a->deleteNote(trashed));
        } else {
            // B edits and trashes the note and publishes first; A's edit
            // keeps the note, B's version goes beside it, in the trash.
            QVERIFY(scenario.editNote(b, uid, "<p>one, edited on B</p>"));
            QVERIFY(b->deleteNote(uid));
            QVERIFY(scenario.sync(b));
            QVERIFY(scenario.editNote(a, uid, fromA));
            QVERIFY(scenario.sync(a));
            QCOMPARE(conflictCopies(a), 1);
            QSqlQuery copy(QSqlDatabase::database(a->getStoreFileFullName(), false));
            QVERIFY(copy.exec("SELECT uid FROM note WHERE noteflag = 1 AND title LIKE '%(conflicting copy %'"));
            QVERIFY(copy.next());
            trashed = copy.value(0).toString();
        }
        // A moves on by more than the gap a copy bridges with patches.
        QVERIFY(publishPastPatches(scenario, otherUid, QStringLiteral("<p>other, %1</p>")));
        const QString trashedBody = scenario.bodyOf(a, trashed);
        QVERIFY(!trashedBody.isEmpty());

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        auto done = [&]() { return !status.isEmpty() && status.last().at(1).toInt() == ZcsManager::StatusDone; };
        for (int round = 0; round < 3 && !done(); ++round)
            QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(QFile::exists(b->getStoreFileFullName() + ".bak")); // the full version came down
        if (variant != "both")
            QCOMPARE(scenario.bodyOf(b, trashed), trashedBody);
        QCOMPARE(rowsApartFromArchives(b), QStringList());
        // "Synced": every row of B has the archive it names.
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        if (variant == "both") {
            // B's edit, published second, keeps the note; A's is beside it.
            for (ZNoteStore* store : {a, b}) {
                QCOMPARE(scenario.bodyOf(store, uid), QString("<p>one, edited on B</p>"));
                QVERIFY2(scenario.notesOf(store).join("\n").contains(fromA), qPrintable(scenario.notesOf(store).join("; ")));
            }
            return;
        }

        // B restores the note and writes on what A wrote; A takes it.
        QVERIFY(b->restoreNote(trashed));
        const QString added = trashedBody.left(trashedBody.size() - 4) + " and on B</p>";
        QVERIFY(scenario.editNote(b, trashed, added));
        status.clear();
        QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(scenario.sync(a));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b})
            QCOMPARE(scenario.bodyOf(store, trashed), added);
    }

    // A's last text of a note is in A's archive, and the cloud's archive of
    // the note is lost: missing, cut, damaged, or an older one (a stale or
    // rolled-back cloud; with "found by the check" B's own file went back
    // to that older one too and B's integrity check asks the cloud). B never
    // takes another archive as the row's, never says "Synced" while the row
    // has no archive, and names the note; an edit on B still leaves B. A,
    // which holds the row's archive, sends it again, and then B comes into
    // step: A's last text is on both copies, and B's edit with it.
    // A copy in step never sends its archive over another copy's newer one
    // that went up ahead of the version naming it: B's round between A's
    // archive and A's summary leaves A's archive in the cloud.
    void newerArchiveAheadOfItsVersionKept()
    {
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZDirCloudStorage& forA = bound.forA;
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        const QString inCloud = forA.localPath("/Work/notes/" + uid + ".znf");
        QVERIFY(scenario.sync(b));

        // A's edit, a good deal longer; its archive is in the cloud, the
        // version naming it not yet.
        const QString fromA = "<p>one, and a good deal that A wrote after it: " + QString(400, QLatin1Char('x')) + "</p>";
        QVERIFY(scenario.editNote(a, uid, fromA));
        const QByteArray newer = fileBytes(a->noteArchivePath(uid));
        QVERIFY(!newer.isEmpty());
        QVERIFY(newer.size() != fileBytes(b->noteArchivePath(uid)).size());
        QVERIFY(putBytes(inCloud, newer));
        QVERIFY(scenario.sync(b));
        QCOMPARE(fileBytes(inCloud), newer);

        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.bodyOf(b, uid), fromA);
        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }

    void cloudArchiveLost_data()
    {
        QTest::addColumn<QString>("cloudArchive"); // "missing", "cut", "damaged", "stale"
        QTest::addColumn<QString>("road");         // "patches", "found by the check", "full version"
        QTest::addColumn<bool>("trashed");         // A trashed the note after its edit
        QTest::addColumn<bool>("sameNote");        // B's later edit is of that note
        for (const char* state : {"missing", "cut", "damaged", "stale"}) {
            QTest::addRow("%s, B adds a note", state) << state << "patches" << false << false;
            QTest::addRow("%s, B edits the note", state) << state << "patches" << false << true;
        }
        QTest::newRow("stale, found by the check") << "stale" << "found by the check" << false << false;
        QTest::newRow("stale, found by the check, B edits the note") << "stale" << "found by the check" << false << true;
        QTest::newRow("missing, in the trash") << "missing" << "patches" << true << false;
        QTest::newRow("missing, in the trash, through a full version") << "missing" << "full version" << true << false;
        QTest::newRow("cut, in the trash, through a full version") << "cut" << "full version" << true << false;
    }
    void cloudArchiveLost()
    {
        QFETCH(QString, cloudArchive);
        QFETCH(QString, road);
        QFETCH(bool, trashed);
        QFETCH(bool, sameNote);
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZDirCloudStorage& forA = bound.forA;
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* other = scenario.addNote(a, "other", "<p>other</p>");
        QVERIFY(other);
        const QString otherUid = other->getUid();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        const QString inCloud = forA.localPath("/Work/notes/" + uid + ".znf");
        const QByteArray older = fileBytes(inCloud);
        QVERIFY(!older.isEmpty());

        const QString fromA = "<p>one, and what A wrote after it</p>";
        QVERIFY(scenario.editNote(a, uid, fromA));
        if (trashed)
            QVERIFY(a->deleteNote(uid));
        QVERIFY(scenario.sync(a));
        if (road == "full version") {
            // More than the gap a copy bridges with patches.
            QVERIFY(publishPastPatches(scenario, otherUid, QStringLiteral("<p>other, %1</p>")));
        }
        auto rowHash = [&](ZNoteStore* store) {
            QSqlQuery row(QSqlDatabase::database(store->getStoreFileFullName(), false));
            row.prepare(QStringLiteral("SELECT hash FROM note WHERE uid = ?"));
            row.addBindValue(uid);
            return row.exec() && row.next() ? row.value(0).toString() : QString();
        };
        const QString named = rowHash(a);
        QCOMPARE(QString::fromLatin1(md5Of(a->noteArchivePath(uid))), named);

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        auto saidSynced = [&]() {
            for (const QList<QVariant>& report : status) {
                if (report.at(1).toInt() == ZcsManager::StatusDone)
                    return true;
            }
            return false;
        };
        if (road == "found by the check") {
            // B came into step; then its file and the cloud's went back to
            // the older archive.
            QVERIFY(scenario.sync(b));
            QCOMPARE(rowHash(b), named);
            QVERIFY(putBytes(b->noteArchivePath(uid), older));
            QVERIFY(putBytes(inCloud, older));
            status.clear();
            QCOMPARE(b->checkStoreAll(), 0);
            QVERIFY(scenario.settle(b));
        } else if (cloudArchive == "missing") {
            QVERIFY(QFile::remove(inCloud));
        } else if (cloudArchive == "cut") {
            const QByteArray whole = fileBytes(inCloud);
            QVERIFY(putBytes(inCloud, whole.left(whole.size() / 2)));
        } else if (cloudArchive == "damaged") {
            QVERIFY(putBytes(inCloud, QByteArray("PK\x03\x04 no archive at all")));
        } else {
            QVERIFY(putBytes(inCloud, older));
        }

        for (int round = 0; round < 2; ++round) {
            QVERIFY(scenario.sync(b));
            QVERIFY2(!saidSynced(), qPrintable(status.last().at(0).toString()));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
            QVERIFY2(status.last().at(0).toString().contains("\"first\""), qPrintable(status.last().at(0).toString()));
            // The row still names A's archive: nothing else became it.
            QCOMPARE(rowHash(b), named);
            QVERIFY(QString::fromLatin1(md5Of(b->noteArchivePath(uid))) != named);
        }

        // B's edit, made meanwhile, still goes out.
        const QString fromB = "<p>written on B meanwhile</p>";
        if (sameNote)
            QVERIFY(scenario.editNote(b, uid, fromB));
        else
            QVERIFY(scenario.addNote(b, "made on B", fromB));
        QVERIFY(scenario.sync(b));
        QVERIFY(!saidSynced());

        // A finds the cloud's archive is not the one it holds, and sends it:
        // one missing at once, one of another size when it is still so at
        // A's next round (a newer one sent ahead of its version would have
        // been named by then).
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(a));
        QCOMPARE(QString::fromLatin1(md5Of(inCloud)), named);
        status.clear();
        QVERIFY(scenario.sync(b));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b}) {
            const QString notes = scenario.notesOf(store).join("\n");
            QVERIFY2(notes.contains(fromA), qPrintable(notes));
            QVERIFY2(notes.contains(fromB), qPrintable(notes));
            QCOMPARE(rowsApartFromArchives(store), QStringList());
        }
        if (!sameNote)
            QCOMPARE(scenario.bodyOf(b, uid), fromA);
    }

    // A store of 1,100 notes on a provider that cuts its notes listing
    // after 1,000 entries: archives the service lost, listed or not, all go
    // up again within a few rounds, a bounded number each; an archive the
    // service still holds beyond the cut is never sent over, not even when
    // asking for it failed once.
    void lostArchivesBeyondACutListing()
    {
        CutListingCopies copies(m_dir->path());
        copies.fill(1100);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = copies.scenario.a();

        // Lost: every 25th archive of those listed, and every 3rd beyond
        // the cut (the listing is in name order).
        QStringList lost;
        for (int i = 0; i < copies.names.size(); i += i < 1000 ? 25 : 3)
            lost << copies.names.at(i);
        QVERIFY(lost.size() > 64);
        for (const QString& name : qAsConst(lost))
            QVERIFY(QFile::remove(copies.notes + "/" + name));
        copies.forA.sentArchives.clear();
        // An archive the service holds beyond the cut, the first question
        // about which fails: it is still never sent over.
        QVERIFY(!lost.contains(copies.names.at(1098)));
        copies.forA.failOnce << copies.names.at(1098);

        for (int round = 0; round < 12; ++round) {
            QVERIFY(copies.scenario.sync(a));
            QVERIFY(copies.forA.sentArchives.size() <= 32 * (round + 1));
        }
        QStringList missing;
        for (const QString& name : qAsConst(lost)) {
            if (!QFile::exists(copies.notes + "/" + name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + " still missing"));
        for (const QString& name : qAsConst(copies.names)) {
            QCOMPARE(fileBytes(copies.notes + "/" + name), fileBytes(a->getStoreRootPath() + "/notes/" + name));
        }
        QStringList sentOver;
        for (const QString& name : qAsConst(copies.forA.sentArchives)) {
            if (!lost.contains(name))
                sentOver << name;
        }
        QVERIFY2(sentOver.isEmpty(), qPrintable(sentOver.join(", ")));
        QVERIFY(copies.forA.failOnce.isEmpty());
    }

    // A store of 2,000 notes on a provider that cuts its notes listing
    // after 1,000 entries, none lost: the rounds of one sync follow each
    // other until every archive beyond the cut was asked about, each round
    // asking about a bounded number; the sync ends "Synced" and sends
    // nothing.
    void archivesBeyondACutListingAskedBoundedPerRound()
    {
        CutListingCopies copies(m_dir->path());
        // Sent up whole, and listed whole until now.
        copies.forA.cut = 2000;
        copies.fill(2000);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = copies.scenario.a();
        copies.forA.cut = 1000;
        copies.forA.askedAfterListing.clear();
        copies.forA.uploads.clear();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(copies.scenario.sync(a, 120000));
        const QList<int> asked = copies.forA.askedAfterListing;
        int total = 0;
        for (int n : asked) {
            QVERIFY2(n <= 32, qPrintable(QString::number(n)));
            total += n;
        }
        QCOMPARE(total, 1000);
        QCOMPARE(copies.forA.uploads, QStringList());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY2(report.at(1).toInt() != ZcsManager::StatusFailed, qPrintable(report.at(0).toString()));

        // Known to be held now: the next sync asks about none.
        copies.forA.askedAfterListing.clear();
        QVERIFY(copies.scenario.sync(a));
        QCOMPARE(copies.forA.askedAfterListing, QList<int>{0});
    }

    // A note's archive that A sent up is lost from the folder cloud before
    // B fetched it, while the cloud refuses A's notes listing. A asks about
    // the archives one by one and sends the lost one again; no round of A's
    // ends "Synced" while the cloud lacks it. B then gets the note, and both
    // copies end in step.
    void lostArchiveUnderRefusedListing_data()
    {
        QTest::addColumn<int>("filler");
        // Asked in one round, or in rounds that follow each other.
        QTest::newRow("10 notes") << 10;
        QTest::newRow("60 notes") << 60;
    }
    void lostArchiveUnderRefusedListing()
    {
        QFETCH(int, filler);
        CutListingCopies copies(m_dir->path());
        copies.fill(filler);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = copies.scenario.a();
        ZNoteStore* b = copies.scenario.b();
        ZNote* lost = copies.scenario.addNote(a, "lost", "<p>lost in the cloud</p>");
        QVERIFY(lost);
        const QString uid = lost->getUid();
        QVERIFY(copies.scenario.sync(a));
        const QString inCloud = copies.notes + "/" + uid + ".znf";
        const QByteArray held = fileBytes(a->noteArchivePath(uid));
        QCOMPARE(fileBytes(inCloud), held);
        QVERIFY(QFile::remove(inCloud));
        copies.forA.refuseListing = true;

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        // B's rounds, which fail without the note, would speak for the
        // process: A's rounds come first.
        for (int round = 0; round < 4 && !QFile::exists(inCloud); ++round) {
            status.clear();
            QVERIFY(copies.scenario.sync(a));
            QVERIFY(!status.isEmpty());
            if (status.last().at(1).toInt() == ZcsManager::StatusDone)
                QVERIFY2(QFile::exists(inCloud), qPrintable(QString("round %1").arg(round)));
        }
        QCOMPARE(fileBytes(inCloud), held);
        QVERIFY(copies.scenario.sync(b));
        QCOMPARE(copies.scenario.bodyOf(b, uid), QString("<p>lost in the cloud</p>"));
        QVERIFY(copies.scenario.sync(a));
        QCOMPARE(outOfStep(copies.scenario), QString());
    }

    // The cloud refuses the notes listing of a 60-note store: a round asks
    // about a bounded number of archives and the next follows at once to
    // ask the rest. Cancel Sync, while the cloud answers or once the round
    // has ended, stops that next round, and a sync asked while the round
    // ran too; the round is not told as done. The next sync asks the rest
    // and ends "Synced".
    void cancelStopsFollowingRound_data()
    {
        QTest::addColumn<bool>("whileAnswering");
        QTest::addColumn<bool>("syncAsked");
        QTest::newRow("while the cloud answers") << true << false;
        QTest::newRow("while the cloud answers, after a sync asked") << true << true;
        QTest::newRow("before the next round starts") << false << false;
    }
    void cancelStopsFollowingRound()
    {
        QFETCH(bool, whileAnswering);
        QFETCH(bool, syncAsked);
        CutListingCopies copies(m_dir->path());
        copies.fill(60);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = copies.scenario.a();
        copies.forA.refuseListing = true;
        copies.forA.askedAfterListing.clear();
        copies.forA.uploads.clear();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        if (whileAnswering) {
            copies.forA.whileAnswering = [a, syncAsked]() {
                if (syncAsked)
                    a->syncAll();
                a->cancelSync();
            };
            QVERIFY(copies.scenario.sync(a));
        } else {
            QCOMPARE(a->cloudStorage()->syncAll(), 0);
            a->cancelSync();
            QVERIFY(copies.scenario.settle(a));
        }
        // One round, which asked a part of the archives only.
        QCOMPARE(copies.forA.askedAfterListing.size(), 1);
        const int asked = copies.forA.askedAfterListing.first();
        QVERIFY2(asked > 0 && asked < 60, qPrintable(QString::number(asked)));
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY2(report.at(1).toInt() != ZcsManager::StatusDone, qPrintable(report.at(0).toString()));

        status.clear();
        copies.forA.askedAfterListing.clear();
        QVERIFY(copies.scenario.sync(a));
        int rest = 0;
        for (int n : qAsConst(copies.forA.askedAfterListing))
            rest += n;
        QCOMPARE(asked + rest, 60);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QCOMPARE(copies.forA.uploads, QStringList());
    }

    // Archives lost beyond the cut of a 1,020-note store's listing are
    // asked of the cloud again; while one answer is waited for, the user
    // unloads the store or removes its account. The round asks and sends
    // nothing more, checks nothing in, and does not end "Synced".
    void lostArchivesResendStopsWhenStoreGoes_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::newRow("store unloaded") << true;
        QTest::newRow("account removed") << false;
    }
    void lostArchivesResendStopsWhenStoreGoes()
    {
        QFETCH(bool, unload);
        // Another account of A's, which the store goes on using.
        CutListingCloud spare(m_dir->filePath("spare"));
        CutListingCopies copies(m_dir->path());
        copies.fill(1020);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = copies.scenario.a();
        // Lost beyond the cut: asked of the cloud in one round, and sent
        // when the next finds them still missing.
        for (int i = 1001; i < copies.names.size(); i += 3)
            QVERIFY(QFile::remove(copies.notes + "/" + copies.names.at(i)));
        QVERIFY(copies.scenario.sync(a));
        a->cloudStorage()->storages << &spare;
        // An edit of A's, which the round would check in.
        QVERIFY(copies.scenario.editNote(a, copies.names.first().chopped(4), "<p>edited on A</p>"));

        ZNoteStoreCStorage* companion = a->cloudStorage();
        int answered = 0;
        copies.forA.whileAnswering = [&]() {
            ++answered;
            if (unload)
                QVERIFY(a->closeDb());
            else
                QVERIFY(companion->removeCloudStorage(&copies.forA));
        };
        copies.forA.uploads.clear();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        {
            // Nothing of the round asks the unloaded store's database.
            StoreWatch::QtMessages messages;
            QVERIFY(copies.scenario.sync(a));
            QCOMPARE(messages.holding("database not open"), QStringList());
        }
        QCOMPARE(answered, 1);
        QCOMPARE(copies.forA.uploads, QStringList());
        QCOMPARE(spare.uploads, QStringList());
        QVERIFY(!status.isEmpty());
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY2(report.at(1).toInt() != ZcsManager::StatusDone, qPrintable(report.at(0).toString()));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QCOMPARE(a->isLoaded(), !unload);

        // Loaded again with the account, the store's edit goes out.
        if (unload) {
            QVERIFY(a->initDb(a->getStoreFileFullName()));
            QVERIFY(a->loadDb());
        }
        companion->storages = {&copies.forA};
        QVERIFY(copies.scenario.sync(a));
        QCOMPARE(fileBytes(copies.notes + "/" + copies.names.first()),
                 fileBytes(a->noteArchivePath(copies.names.first().chopped(4))));
        QVERIFY(copies.scenario.sync(copies.scenario.b()));
        QCOMPARE(copies.scenario.bodyOf(copies.scenario.b(), copies.names.first().chopped(4)),
                 QString("<p>edited on A</p>"));
    }

    // B's row names A's archive of a note, which the cloud cannot give;
    // B's own text of it is neither. Round after round, and at every start
    // whose integrity check asks the cloud for it again, B keeps its text
    // beside the note once: one "(conflicting copy …)", told once. When the
    // archive comes, both copies end in step with that one copy.
    void unavailableArchiveKeptOnce()
    {
        FlakyCloud forA(m_dir->filePath("cloud"), 1);
        FlakyCloud forB(m_dir->filePath("cloud"), 2);
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        const QByteArray older = fileBytes(b->noteArchivePath(uid));
        QVERIFY(!older.isEmpty());
        const QString fromA = "<p>one, and what A wrote after it</p>";
        QVERIFY(scenario.editNote(a, uid, fromA));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.bodyOf(b, uid), fromA);

        // B's file went back to the older archive, and the cloud cannot
        // give the row's.
        QVERIFY(putBytes(b->noteArchivePath(uid), older));
        forB.lostDownloads << "/Work/notes/" + uid + ".znf";
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        const QString fileOfB = b->getStoreFileFullName();
        for (int round = 0; round < 4; ++round) {
            if (round > 0) {
                // As after a restart: the store opens again and its
                // integrity check asks the cloud for the archive anew.
                QVERIFY(b->closeDb());
                QVERIFY(b->initDb(fileOfB));
                QVERIFY(b->loadDb());
                QVERIFY(b->cloudStorage());
                b->cloudStorage()->storages = {&forB};
            }
            QCOMPARE(b->checkStoreAll(), 0);
            QVERIFY(scenario.settle(b));
            QVERIFY(scenario.sync(b));
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
            QCOMPARE(conflictCopies(b), 1);
        }
        int said = 0;
        for (const QList<QVariant>& report : qAsConst(status))
            said += report.at(0).toString().contains("conflicting copy");
        QCOMPARE(said, 1);
        QVERIFY(scenario.notesOf(b).join("\n").contains("first (conflicting copy "));

        forB.lostDownloads.clear();
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        const QString apart = outOfStep(scenario);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(scenario.bodyOf(store, uid), fromA);
            QCOMPARE(conflictCopies(store), 1);
        }
    }

    // Two copies append words to the same few notes and sync over a cloud
    // that fails a quarter of its requests, for many rounds: once the
    // failures stop, both copies end equal and at rest, and every word
    // either copy ever wrote is in some note of both.
    void flakyCloudManyRounds_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 117u, 1234u, 90210u})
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
        const QString summary = forA.localPath("/Work/revisions/summary.json");
        const QSet<QString> written = scenario.appendWordsAndSync(
            random, 3, 24, [&]() { forA.flaky = forB.flaky = true; },
            [&]() {
                QFile file(summary);
                bool ok = file.open(QIODevice::ReadOnly);
                return ZJsonParser::parse(QString::fromUtf8(file.readAll()), ok).toMap().value("lastVer").toUInt();
            });
        if (QTest::currentTestFailed())
            return;
        forA.flaky = forB.flaky = false;
        QVERIFY(forA.failures + forB.failures > 0);
        scenario.convergeKeepingWords(written);
        qInfo("seed %u: %d words, %d failed requests, %d conflicting copies", seed, int(written.size()),
              forA.failures + forB.failures, conflictCopies(scenario.a()));
    }
};

QTEST_MAIN(tst_ZEditConflict)
#include "tst_zeditconflict.moc"

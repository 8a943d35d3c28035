/*
 * Sets up two or three copies of one note store, syncs them through the cloud storages a test
 * hands in, and checks that they end alike. The constructor seeds copy A and duplicates its
 * folder; bind() then gives each copy its storage and uploads a first summary. Syncing runs on the
 * event loop, so sync() starts a round and settle() turns the loop until nothing of it is left
 * running. The checks read the database rows and archive files directly. Helpers built on QVERIFY
 * record a failure in the running test and return, so their callers have to ask whether it failed.
 */
#include "zsyncscenario.h"

#include "tolvarnotedata.h"
#include "zcloudstorage.h"
#include "zcloudstoragestat.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "znotetag.h"
#include "zzipengine.h"

#include <QtTest>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QSqlRecord>

namespace {

// The tables differences() compares between two copies. The table "history" is not among them:
// atRest() looks at it separately and wants it empty.
const QStringList kTables = {QStringLiteral("category"), QStringLiteral("tag"),      QStringLiteral("note"),
                             QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata"),
                             QStringLiteral("extdata"),  QStringLiteral("setting")};

// Copies a folder with its subfolders and hidden files. It stops at the first failure and leaves
// what was copied so far; QFile::copy() does not overwrite, so the target must not hold files of
// the same names.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : entries) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyTree(info.absoluteFilePath(), target)
                         : !QFile::copy(info.absoluteFilePath(), target))
            return false;
    }
    return true;
}

// Every row of a table as quote() of each column, sorted; the integer uid of
// the link tables is left out, as each copy numbers those rows itself.
QStringList rowsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList columns;
    QSqlQuery info(db);
    // The columns come from the schema itself, so a column added to a table is compared without a
    // change here.
    info.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    const bool pairTable = table == QLatin1String("taggroup") || table == QLatin1String("relation")
                           || table == QLatin1String("metadata");
    while (info.next()) {
        const QString column = info.value(0).toString();
        if (!(pairTable && column == QLatin1String("uid")))
            columns << QStringLiteral("quote(\"%1\")").arg(column);
    }
    QStringList rows;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table));
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// A file that cannot be opened reads as empty, the same as an empty one, so callers that care
// treat empty bytes as a missing archive.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A single idle answer does not prove the end of a sync, as a further run may be queued; settle()
// and runToQuiet() therefore ask for several in a row.
bool idle(ZNoteStoreCStorage* cs)
{
    return !cs->isSyncing() && cs->threads.isEmpty() && cs->transations.isEmpty();
}

} // namespace

// Each early return leaves m_ok unset, and bind() and differences() then refuse to work on the
// half-made scenario.
ZSyncScenario::ZSyncScenario(const QString& base, bool withThird) : m_base(base)
{
    // A static local, so the initialisation runs once however many scenarios a test program makes.
    static const bool resources = TolvarNoteData::init(); // the store schema
    Q_UNUSED(resources);
    ZNoteSession::getInstance(); // the archive file engine
    const QString fileA = base + QStringLiteral("/A/Work/index.zns");
    const QString fileB = base + QStringLiteral("/B/Work/index.zns");
    QDir().mkpath(base + QStringLiteral("/A/Work"));
    {
        // The seed store lives in a block of its own, so it is closed and destroyed before its
        // folder is copied.
        ZNoteStore seed;
        if (!seed.initDb(fileA) || !seed.initDBSchema(QString()) || !seed.initDb(fileA))
            return;
        seed.closeDb();
    }
    // B, and C where wanted, start from the same seeded rows as A, so a later difference between
    // copies comes from the edits and syncs made on them.
    if (!copyTree(base + QStringLiteral("/A/Work"), base + QStringLiteral("/B/Work")))
        return;
    if (withThird && !copyTree(base + QStringLiteral("/A/Work"), base + QStringLiteral("/C/Work")))
        return;
    m_a = open(fileA);
    m_b = open(fileB);
    if (withThird)
        m_c = open(base + QStringLiteral("/C/Work/index.zns"));
    m_ok = m_a && m_b && (!withThird || m_c);
}

ZSyncScenario::~ZSyncScenario()
{
    for (ZNoteStore* store : {m_a, m_b, m_c}) {
        if (!store)
            continue;
        store->closeDb();
        delete store;
    }
    // Delivers pending deleteLater() requests now, as the test may not turn the event loop again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The caller owns the store returned. One without a cloud storage object counts as not opened,
// because the other methods use cloudStorage() without checking it.
ZNoteStore* ZSyncScenario::open(const QString& file)
{
    ZNoteStore* store = new ZNoteStore;
    if (!store->initDb(file) || !store->loadDb() || !store->cloudStorage()) {
        delete store;
        return nullptr;
    }
    return store;
}

QString ZSyncScenario::fileA() const
{
    return m_base + QStringLiteral("/A/Work/index.zns");
}

void ZSyncScenario::closeA()
{
    if (!m_a)
        return;
    m_a->closeDb();
    delete m_a;
    // Cleared so that a second closeA() and the destructor skip the deleted store. Pointers to the
    // old store must not be used after this.
    m_a = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ZSyncScenario::reopenA(ZCloudStorage* forA)
{
    closeA();
    m_a = open(fileA());
    if (!m_a)
        return false;
    // The storage list was set on the old store object, so the new one has to be given its storage
    // again.
    m_a->cloudStorage()->storages = {forA};
    return true;
}

// Needs a scenario that was set up, and a storage for C whenever there is a C. Each list is
// replaced, so the storage given is the only one its copy has.
bool ZSyncScenario::bind(ZCloudStorage* forA, ZCloudStorage* forB, ZCloudStorage* forC)
{
    if (!m_ok || (m_c && !forC))
        return false;
    m_a->cloudStorage()->storages = {forA};
    m_b->cloudStorage()->storages = {forB};
    if (m_c)
        m_c->cloudStorage()->storages = {forC};
    const QString folder = m_a->cloudStorage()->folder;
    // The empty first entry makes the folder itself, ahead of the four subfolders that go into it.
    for (const char* sub : {"", "/notes", "/revisions", "/snapshots", "/attachments"})
        forA->requestCreateFolder(folder + QLatin1String(sub));

    QVariantMap summary;
    // The cloud starts at version 1 with no notes; editBothSidesAndConverge() counts its expected
    // version from here.
    summary.insert(QStringLiteral("lastVer"), 1U);
    summary.insert(QStringLiteral("datatime"), QDateTime::currentMSecsSinceEpoch());
    summary.insert(QStringLiteral("noteSum"), 0U);
    summary.insert(QStringLiteral("verHistory"), QStringList{QStringLiteral("1")});
    const QString local = m_base + QStringLiteral("/seed");
    QDir().mkpath(local);
    QFile file(local + QStringLiteral("/summary.json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ZJsonParser::serialize(summary));
    // Closed before the upload, so the buffered bytes are on disk when the storage is given the
    // file's name.
    file.close();
    // Providers may answer an upload with nothing: a failure shows in their statistics.
    const uint errors = forA->stat->errorRequest;
    forA->requestUpload(file.fileName(), folder + QStringLiteral("/revisions"), true);
    return forA->stat->errorRequest == errors;
}

// True means that the round started and came to rest in time, not that it succeeded: a failed
// round shows only in the reports of ZcsManager::cloudStatus.
bool ZSyncScenario::sync(ZNoteStore* store, int timeoutMs)
{
    if (store->cloudStorage()->syncAll() < 0)
        return false;
    return settle(store, timeoutMs);
}

// Counts idle turns and starts again from zero at a busy one. Five in a row, each followed by a
// pause of at least 3 ms, span some 15 ms, well beyond the 1 ms after which a queued re-run
// starts.
bool ZSyncScenario::settle(ZNoteStore* store, int timeoutMs)
{
    ZNoteStoreCStorage* cs = store->cloudStorage();
    QElapsedTimer clock;
    clock.start();
    int quiet = 0;
    // Idle across a few turns of the loop: a queued re-run starts 1 ms later.
    while (quiet < 5) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() does not deliver deferred deletions by itself, so they are sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (idle(cs)) {
            ++quiet;
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 3)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 3);
        } else {
            quiet = 0;
        }
    }
    return true;
}

// Waits like settle(), but without the pauses between idle turns, and works on the cloud storage
// object directly.
bool ZSyncScenario::runToQuiet(ZNoteStoreCStorage* cs, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (int quiet = 0; quiet < 5;) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = idle(cs) ? quiet + 1 : 0;
    }
    return true;
}

// Opens the store at `file`, lets `start` begin the work and waits for it to end. Returns 0 when
// it came to rest, 2 when the store could not be opened and 3 on a timeout; 0 does not say that
// the sync itself succeeded.
int ZSyncScenario::runInChild(const QString& file, ZCloudStorage* storage,
                              const std::function<void(ZNoteStoreCStorage*)>& start)
{
    int result = 0;
    {
        ZNoteStore store;
        if (!store.initDb(file) || !store.loadDb() || !store.cloudStorage())
            return 2;
        ZNoteStoreCStorage* cs = store.cloudStorage();
        cs->storages = {storage};
        start(cs);
        if (!runToQuiet(cs))
            result = 3;
        // Closed and, with the end of the block, destroyed before the deferred deletions are sent.
        store.closeDb();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

// The category goes under the root category. It is deleted here only when the insert failed;
// otherwise the store knows it.
ZNoteCategory* ZSyncScenario::addCategory(ZNoteStore* store, const QString& name)
{
    ZNoteCategory* category = new ZNoteCategory;
    category->setName(name);
    category->setStore(store);
    if (store->insertCategory(category, store->getRootCategory()))
        return category;
    delete category;
    return nullptr;
}

ZNote* ZSyncScenario::addNote(ZNoteStore* store, const QString& title, const QString& body,
                              ZNoteCategory* category)
{
    ZNote* note = new ZNote;
    note->setStore(store);
    // The lowest bit of the content type marks the notes whose archive file differences() and
    // atRest() look up with "contenttype & 1".
    note->setContentType(1);
    note->setName(title);
    if (!store->insertNote(note, category)) {
        delete note;
        return nullptr;
    }
    note->setContent(body);
    // The note is already in the store at this point, so a failed save returns null without
    // deleting it.
    return note->saveNote() ? note : nullptr;
}

// Finds the note by uid, so it also works for a note that came to this copy through a sync. The
// body given replaces the old one whole.
bool ZSyncScenario::editNote(ZNoteStore* store, const QString& uid, const QString& body)
{
    ZNote* note = store->loadNote(uid);
    if (!note)
        return false;
    note->setContent(body);
    return note->saveNote();
}

QString ZSyncScenario::addNoteOnBoth(const QString& title, const QString& body)
{
    ZNote* note = addNote(m_a, title, body);
    if (!note) {
        qWarning("note not added on A");
        return QString();
    }
    // A goes first to publish the note, then B fetches it. The uid returned names the note in both
    // copies.
    if (!sync(m_a) || !sync(m_b)) {
        qWarning("note not synced to both copies");
        return QString();
    }
    return note->getUid();
}

ZNoteTag* ZSyncScenario::addTag(ZNoteStore* store, const QString& name)
{
    ZNoteTag* tag = new ZNoteTag;
    tag->setName(name);
    tag->setStore(store);
    if (store->insertTag(tag))
        return tag;
    delete tag;
    return nullptr;
}

QStringList ZSyncScenario::differences() const
{
    // Answers with a line of its own, so a failed setup cannot pass for two equal copies.
    if (!m_ok)
        return {QStringLiteral("scenario not set up")};
    return differences(m_a, m_b);
}

// Lists rows found in one copy only, then archives that differ; an empty list means the two agree.
// Both stores must be open, as their existing database connections are looked up by file name and
// not opened here.
QStringList ZSyncScenario::differences(ZNoteStore* first, ZNoteStore* second) const
{
    QStringList out;
    // Each copy by its folder's name: A, B or C.
    const QString nameA = QFileInfo(first->getStoreRootPath()).dir().dirName();
    const QString nameB = QFileInfo(second->getStoreRootPath()).dir().dirName();
    const QSqlDatabase dbA = QSqlDatabase::database(first->getStoreFileFullName(), false);
    const QSqlDatabase dbB = QSqlDatabase::database(second->getStoreFileFullName(), false);
    for (const QString& table : kTables) {
        const QStringList rowsA = rowsOf(dbA, table);
        const QStringList rowsB = rowsOf(dbB, table);
        for (const QString& row : rowsA) {
            if (!rowsB.contains(row))
                out << table + QStringLiteral(" only in ") + nameA + QStringLiteral(": ") + row;
        }
        for (const QString& row : rowsB) {
            if (!rowsA.contains(row))
                out << table + QStringLiteral(" only in ") + nameB + QStringLiteral(": ") + row;
        }
    }
    // Walking the first copy's notes is enough: a note that only the second has is already listed
    // by the row comparison.
    QSqlQuery notes(dbA);
    notes.exec(QStringLiteral("SELECT uid FROM note WHERE contenttype & 1"));
    while (notes.next()) {
        const QString file = QStringLiteral("/notes/") + notes.value(0).toString() + QStringLiteral(".znf");
        const QByteArray bytesA = bytesOf(first->getStoreRootPath() + file);
        const QByteArray bytesB = bytesOf(second->getStoreRootPath() + file);
        // An empty archive counts as a difference, so a file missing from both copies does not
        // pass as equal.
        if (bytesA.isEmpty() || bytesA != bytesB)
            out << QStringLiteral("archive differs: ") + file;
    }
    return out;
}

void ZSyncScenario::startBothSides()
{
    ZNoteStore* a = this->a();
    ZNoteStore* b = this->b();
    ZNoteCategory* shelf = addCategory(a, QStringLiteral("Shelf & drawer?"));
    QVERIFY(shelf);
    ZNote* first = addNote(a, QStringLiteral("first"), QStringLiteral("<p>one</p>"), shelf);
    ZNote* second = addNote(a, QStringLiteral("second"), QStringLiteral("<p>two</p>"));
    QVERIFY(first && second);
    // Kept as uids because B has note objects of its own, and editBothSides() needs to name the
    // same notes there.
    m_shelf = shelf->getUid();
    m_first = first->getUid();
    m_second = second->getUid();
    ZNoteTag* tag = addTag(a, QStringLiteral("#red"));
    QVERIFY(tag && a->tagNote(first, tag));
    m_red = tag->getUid();
    QVERIFY(sync(a));
    QVERIFY(sync(b));
    QCOMPARE(differences(), QStringList());
}

// Needs the uids set by startBothSides(). The edits do not collide: B changes "first", adds
// "third" and deletes "second", while A changes tags and adds "fourth", so a merge has to keep all
// of them.
void ZSyncScenario::editBothSides()
{
    ZNoteStore* a = this->a();
    ZNoteStore* b = this->b();
    QVERIFY(editNote(b, m_first, QStringLiteral("<p>one, from B</p>")));
    QVERIFY(addNote(b, QStringLiteral("third"), QStringLiteral("<p>three</p>")));
    QVERIFY(b->deleteNote(m_second));
    QVERIFY(addTag(a, QStringLiteral("blue")));
    QVERIFY(a->deleteTag(m_red));
    QVERIFY(addNote(a, QStringLiteral("fourth"), QStringLiteral("<p>four</p>"), a->loadCategory(m_shelf)));
}

void ZSyncScenario::editBothSidesAndConverge()
{
    startBothSides();
    // A failing QVERIFY leaves only the function it stands in, so the failure has to be asked for
    // here before going on.
    if (QTest::currentTestFailed())
        return;
    editBothSides();
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* a = this->a();
    ZNoteStore* b = this->b();
    // B publishes its edits, A merges them with its own and publishes, and B then fetches the
    // result.
    QVERIFY(sync(b));
    QVERIFY(sync(a));
    QVERIFY(sync(b));
    const QStringList left = differences();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    // From the seeded version 1, A's first sync makes 2, B's edits make 3 and A's edits make 4;
    // the last sync of B must add none.
    QCOMPARE(a->getSetting(QStringLiteral("store_ver")), QStringLiteral("4"));
}

// Whether a sync left nothing half done: no journal rows, no logs or outgoing folders in the
// cache, no notes waiting to go up or come down, the expected version, and archives matching their
// hashes. A query that fails counts as not at rest.
bool ZSyncScenario::atRest(ZNoteStore* store, uint cloudVersion) const
{
    ZNoteStoreCStorage* cs = store->cloudStorage();
    QSqlQuery journal(QSqlDatabase::database(store->getStoreFileFullName(), false));
    if (!journal.exec(QStringLiteral("SELECT count(*) FROM history")) || !journal.next() || journal.value(0).toInt() != 0)
        return false;
    const QDir cache(store->getStoreRootPath() + QStringLiteral("/cache"));
    if (!cache.entryList(QStringList() << QStringLiteral("*.log"), QDir::Files).isEmpty()
        || !cache.entryList(QStringList() << QStringLiteral("out-*"), QDir::Dirs).isEmpty())
        return false;
    if (!cs->dirtyNoteList().isEmpty() || !cs->pendingDownloads().isEmpty()
        || store->getSetting(QStringLiteral("store_ver")).toUInt() != cloudVersion)
        return false;
    // Every archive is the one its row names.
    QSqlQuery notes(QSqlDatabase::database(store->getStoreFileFullName(), false));
    if (!notes.exec(QStringLiteral("SELECT uid, hash FROM note WHERE contenttype & 1")))
        return false;
    while (notes.next()) {
        // A missing archive reads as empty bytes, whose hash does not match that of a real
        // archive.
        const QByteArray archive = bytesOf(store->noteArchivePath(notes.value(0).toString()));
        if (QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex() != notes.value(1).toString().toLatin1())
            return false;
    }
    return true;
}

// A null string means that no body could be read, which keeps it apart from a body that is merely
// empty.
QString ZSyncScenario::bodyOf(ZNoteStore* store, const QString& uid) const
{
    QByteArray archive = bytesOf(store->noteArchivePath(uid));
    if (archive.isEmpty())
        return QString();
    const QByteArray body = ZZipEngine::unCompressContentFromArchive(archive, QStringLiteral("index.htm"));
    return body.isNull() ? QString() : QString::fromUtf8(body);
}

// One line "title: body" for each note, sorted so that the order of rows does not matter;
// wordsOf() relies on the ": " between the two.
QStringList ZSyncScenario::notesOf(ZNoteStore* store) const
{
    QStringList out;
    QSqlQuery notes(QSqlDatabase::database(store->getStoreFileFullName(), false));
    notes.exec(QStringLiteral("SELECT uid, title FROM note"));
    while (notes.next())
        out << notes.value(1).toString() + QStringLiteral(": ") + bodyOf(store, notes.value(0).toString());
    out.sort();
    return out;
}

// Makes both copies edit one note between syncs and checks that neither text is lost. With
// mayRetryB, B may fail its first round and gets one more.
void ZSyncScenario::editSameNoteOnBoth(bool mayRetryB)
{
    ZNoteStore* a = this->a();
    ZNoteStore* b = this->b();
    ZNoteCategory* shelf = addCategory(a, QStringLiteral("Shelf"));
    QVERIFY(shelf);
    const QString shelfUid = shelf->getUid();
    ZNote* note = addNote(a, QStringLiteral("first"), QStringLiteral("<p>one</p>"), shelf);
    QVERIFY(note);
    const QString uid = note->getUid();
    QVERIFY(addNote(a, QStringLiteral("second"), QStringLiteral("<p>two</p>"), shelf));
    QVERIFY(sync(a));
    QVERIFY(sync(b));
    QCOMPARE(differences(), QStringList());

    const QString fromA = QStringLiteral("<p>one, edited on A</p>");
    const QString fromB = QStringLiteral("<p>one, edited on B</p>");
    QVERIFY(editNote(a, uid, fromA));
    QVERIFY(editNote(b, uid, fromB));

    // Set up after the first exchange, so it holds only the reports of the rounds that meet the
    // conflict.
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(sync(a));
    QVERIFY(sync(b));
    if (mayRetryB && status.last().at(1).toInt() == ZcsManager::StatusFailed)
        QVERIFY(sync(b));
    QVERIFY(sync(a));
    QStringList said;
    for (const QList<QVariant>& report : qAsConst(status)) {
        if (report.at(0).toString().contains(QLatin1String("conflicting copy")))
            said << report.at(0).toString();
    }
    // One conflict must be told exactly once over all the rounds, whichever copy reports it.
    QCOMPARE(said.size(), 1);
    QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));

    const QStringList left = differences();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    const uint version = a->getSetting(QStringLiteral("store_ver")).toUInt();
    QVERIFY(atRest(a, version));
    QVERIFY(atRest(b, version));

    for (ZNoteStore* store : {a, b}) {
        // The note keeps B's edit, published second.
        QCOMPARE(bodyOf(store, uid), fromB);
        // A's is a note of its own beside it.
        QSqlQuery copies(QSqlDatabase::database(store->getStoreFileFullName(), false));
        copies.prepare(QStringLiteral("SELECT uid, categoryId FROM note WHERE title LIKE 'first (conflicting copy %'"));
        QVERIFY(copies.exec());
        QVERIFY(copies.next());
        // The conflicting copy stays in the category of the note it came from.
        QCOMPARE(copies.value(1).toString(), shelfUid);
        QCOMPARE(bodyOf(store, copies.value(0).toString()), fromA);
        QVERIFY(!copies.next());
        // These are "first", "second" and the conflicting copy.
        QCOMPARE(notesOf(store).size(), 3);
    }

    // The next rounds find nothing to settle and say nothing more of it.
    status.clear();
    QVERIFY(sync(b));
    QVERIFY(sync(a));
    for (const QList<QVariant>& report : qAsConst(status))
        QVERIFY(!report.at(0).toString().contains(QLatin1String("conflicting copy")));
    QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
    QCOMPARE(differences(), QStringList());
    // An unchanged version shows that the extra rounds published nothing.
    QCOMPARE(a->getSetting(QStringLiteral("store_ver")).toUInt(), version);
}

QSet<QString> ZSyncScenario::wordsOf(ZNoteStore* store) const
{
    // Matches words such as A0x3 or B2x1: side, round, number. The word boundaries keep A0x1 from
    // being found inside A0x10.
    static const QRegularExpression word(QStringLiteral("\\b[AB]\\d+x\\d+\\b"));
    QSet<QString> words;
    for (const QString& line : notesOf(store)) {
        // Searches from the first ": " on, so words are taken from the body and not from the
        // title.
        auto it = word.globalMatch(line.mid(line.indexOf(QLatin1String(": "))));
        while (it.hasNext())
            words.insert(it.next().captured(0));
    }
    return words;
}

// Returns the words written, for convergeKeepingWords() to look for. After a failure it returns
// early with those so far, as qFail() records the failure but does not leave the function.
QSet<QString> ZSyncScenario::appendWordsAndSync(QRandomGenerator& random, int notes, int rounds,
                                                const std::function<void()>& beforeSync,
                                                const std::function<uint()>& cloudVersion)
{
    QSet<QString> written;
    QStringList uids;
    for (int n = 0; n < notes; ++n) {
        // Round 0 stands for the creation on A: the third note holds A0x2.
        const QString word = QStringLiteral("A0x%1").arg(n);
        ZNote* note = addNote(m_a, QStringLiteral("note %1").arg(n), QStringLiteral("<p>") + word + QStringLiteral("</p>"));
        if (!note) {
            QTest::qFail("note not added", __FILE__, __LINE__);
            return written;
        }
        uids << note->getUid();
        written.insert(word);
    }
    if (!sync(m_a) || !sync(m_b)) {
        QTest::qFail("first sync failed", __FILE__, __LINE__);
        return written;
    }
    for (int round = 1; round <= rounds; ++round) {
        QList<ZNoteStore*> order{m_a, m_b};
        if (random.bounded(2))
            std::swap(order[0], order[1]);
        for (ZNoteStore* store : qAsConst(order)) {
            const QString side = store == m_a ? QStringLiteral("A") : QStringLiteral("B");
            // Gives 0, 1 or 2 edits, so a copy may also sync without a change of its own.
            const int edits = int(random.bounded(3));
            for (int e = 0; e < edits; ++e) {
                const QString uid = uids.at(int(random.bounded(uids.size())));
                // Side, round and edit number make each word unique: B3x1 is B's second edit in
                // round 3.
                const QString word = QStringLiteral("%1%2x%3").arg(side).arg(round).arg(e);
                QString body = bodyOf(store, uid);
                if (body.isNull() || !body.endsWith(QLatin1String("</p>"))) {
                    QTest::qFail(qPrintable(side + QStringLiteral(" cannot read ") + uid), __FILE__, __LINE__);
                    return written;
                }
                // The last four characters are "</p>", so the word goes in before them:
                // "<p>A0x0</p>" has 11 characters, and inserting at 7 gives "<p>A0x0 B1x0</p>".
                body.insert(body.size() - 4, QLatin1Char(' ') + word);
                if (!editNote(store, uid, body)) {
                    QTest::qFail(qPrintable(side + QStringLiteral(" cannot save ") + uid), __FILE__, __LINE__);
                    return written;
                }
                written.insert(word);
            }
            if (beforeSync)
                beforeSync();
            // A round may find no storage answering: it does nothing.
            QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
            store->cloudStorage()->syncAll();
            if (!settle(store, 60000)) {
                QTest::qFail(qPrintable(side + QStringLiteral(" did not settle")), __FILE__, __LINE__);
                return written;
            }
            // Only a round that reported success is held to atRest(); a failed or silent one may
            // leave work for later. Unlike beforeSync, cloudVersion has to be set.
            if (!status.isEmpty() && status.last().at(1).toInt() == ZcsManager::StatusDone
                && !atRest(store, cloudVersion())) {
                QTest::qFail(qPrintable(side + QStringLiteral(" said \"") + status.last().at(0).toString()
                                        + QStringLiteral("\" out of step in round ") + QString::number(round)),
                             __FILE__, __LINE__);
                return written;
            }
        }
    }
    return written;
}

void ZSyncScenario::convergeKeepingWords(const QSet<QString>& written)
{
    bool converged = false;
    // Allows up to six rounds, as merging one copy's edits can give the other something new to
    // fetch.
    for (int round = 0; round < 6 && !converged; ++round) {
        QVERIFY(sync(m_a, 60000));
        QVERIFY(sync(m_b, 60000));
        // A's version is asked of both copies, so they must also agree on the version.
        const uint version = m_a->getSetting(QStringLiteral("store_ver")).toUInt();
        converged = differences().isEmpty() && atRest(m_a, version) && atRest(m_b, version);
    }
    QVERIFY2(converged, qPrintable(differences().join(QLatin1Char('\n'))));
    for (ZNoteStore* store : {m_a, m_b}) {
        // A word may stand in any note, a conflicting copy included; what matters is that the text
        // survives somewhere in each store.
        const QSet<QString> kept = wordsOf(store);
        QStringList lost;
        for (const QString& word : written) {
            if (!kept.contains(word))
                lost << word;
        }
        lost.sort();
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("lost: ") + lost.join(QLatin1Char(' '))));
    }
}

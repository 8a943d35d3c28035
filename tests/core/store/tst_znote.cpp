/*
 * Runs the note entity against a real store in a temporary folder and checks which place a body is
 * read from, which base URL its resources get, what a template puts into it and which archive a
 * location may write to. initTestCase opens one store through the session, and the tests share it,
 * so they add notes under names of their own or make fresh uids. Bodies pass through the store's
 * content pool, whose edited mark says that memory is ahead of the archive. Several tests
 * therefore compare three things: the note object, the pool and the entry on disk.
 */
#include "notefixture.h"
#include "znote.h"
#include "znotecontent.h"
#include "znotesession.h"
#include "znotetemplate.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// The note entity on a store opened through the session: where bodies come
// from, base URLs, templates, and adding files to a note archive by location.
class TestZNote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    // Qt Test runs a slot ending in _data first and then the slot of the same name once per row.
    // The QFETCH names and types there have to match the columns declared in it.
    void bodySources_data();
    void bodySources();
    void missingIndexIsReadAgain();
    void editedBodyStaysInMemory();
    void singleFileSave();
    void resourcePaths_data();
    void resourcePaths();
    void accessors();
    void fromTemplate_data();
    void fromTemplate();
    void templateWithoutContent();
    void appendByLocation_data();
    void appendByLocation();
    void appendThroughLinkedArchive();
    void locationNeverOpensStore();
    void uidNamingNoFile_data();
    void uidNamingNoFile();

private:
    // Takes an archive path with the entry name appended, as in a.znf/index.htm, and so relies on
    // QFile being able to open paths that lead into an archive.
    QString readEntry(const QString& path);
    QString writeFile(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
    // Set once and kept for the whole run, so rows, archives and pool entries left by one test are
    // still there for the next.
    NoteFixture* m_fx = nullptr;
};

// Builds the store in a fixed order: the session creates it for the file, initDBSchema makes the
// tables, and initDb then runs on tables that exist. Tests that use m_fx depend on this having
// succeeded.
void TestZNote::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    ZNoteSession* session = ZNoteSession::getInstance();
    // The blank in the folder name gets into each path below the store root, so the archive tests
    // also cover paths that contain one.
    const QString folder = m_dir.path() + QStringLiteral("/Notes Store");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/index.zns");
    // Going through the session matters for appendByLocation: the archive call there gets no store
    // pointer, only a root id inside the URL.
    ZNoteStore* store = session->createStore(file);
    QVERIFY(store);
    QVERIFY(store->initDBSchema());
    QVERIFY(store->initDb(file));
    m_fx = new NoteFixture(store, QStringLiteral("note-check"));
    QVERIFY(m_fx->addCategory(QStringLiteral("Work"), 0));
}

QString TestZNote::readEntry(const QString& path)
{
    QFile file(path);
    // The marker differs from the bodies the tests expect, so an entry that can't be opened is not
    // mistaken for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

// Returns the full path, or an empty string if the file can't be opened, which callers check with
// isEmpty. An existing file of that name is overwritten.
QString TestZNote::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    // Cuts at the last slash to get the folder, so a name such as tpl/letter00/pic.png has
    // tpl/letter00 created first.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The QFile is closed when the function returns, which flushes the bytes, so callers can use
    // the path at once.
    file.write(bytes);
    return path;
}

// source: "archive", "archive without index", "single file", "row"
void TestZNote::bodySources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // Says whether reading the body should leave it in the store's pool. Bodies from an index.htm
    // are pooled; the fallback page and the body of a row are not.
    QTest::addColumn<bool>("pooled");
    // The letter outside ASCII is given as its UTF-8 bytes, so a body decoded with another
    // character set would not compare equal.
    QTest::newRow("note archive") << "archive" << QString::fromUtf8("<p>archive \xC3\xBC</p>") << true;
    QTest::newRow("note archive without index.htm") << "archive without index" << ZNote::emptyNotePage() << false;
    QTest::newRow("single-note file") << "single file" << QString::fromUtf8("<p>single \xE2\x82\xAC</p>") << true;
    QTest::newRow("row") << "row" << "<p>row</p>" << false;
}

// Each source prepares its note differently, and the checks after the branches are the same for
// all of them: the body, the pool entry and the edited mark.
void TestZNote::bodySources()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QFETCH(bool, pooled);
    NoteFixture& fx = *m_fx;
    const QString name = QStringLiteral("body ") + source;
    ZNote* note = nullptr;
    ZNote single;
    // A single-file note has no row here. It is put together by hand on the stack, and its store
    // is set because the pool that gets its body belongs to the store.
    if (source == QLatin1String("single file")) {
        const QString path = m_dir.path() + QStringLiteral("/single one.znf");
        // The archive does not exist yet, so the append has to create it.
        QVERIFY(ZZipEngine::appendContentToArchive(path, expected.toUtf8(), QStringLiteral("index.htm")));
        single.setUid(fx.uid(name));
        single.setContentType(ZNOTE_TYPE_SINGLE);
        single.setStore(fx.store);
        single.filePath = path;
        note = &single;
    } else if (source == QLatin1String("row")) {
        QVERIFY(fx.addNote(name, QStringLiteral("Work"), 1, 0, 0, expected));
        note = fx.store->loadNote(fx.uid(name));
    } else {
        // The row carries a body of its own that must not be returned: for an archive note only
        // the archive counts.
        QVERIFY(fx.addNote(name, QStringLiteral("Work"), 1, 0, ZNOTE_TYPE_ZNF, QStringLiteral("not this")));
        // The other branch adds just a picture, so the archive exists but has no index.htm and the
        // empty note page is expected.
        if (source == QLatin1String("archive"))
            QVERIFY(ZZipEngine::appendContentToArchive(fx.archive(name), expected.toUtf8(), QStringLiteral("index.htm")));
        else
            QVERIFY(ZZipEngine::appendContentToArchive(fx.archive(name), "png", QStringLiteral("pic.png")));
        note = fx.store->loadNote(fx.uid(name));
    }
    QVERIFY(note);
    QCOMPARE(note->getContent(), expected);
    QCOMPARE(fx.store->contentPool().contains(note->getUid()), pooled);
    // Reading must not count as editing, or a later save would write back a body nobody changed.
    QVERIFY(!fx.store->contentPool().isEdited(note->getUid()));
    if (pooled)
        QCOMPARE(fx.store->getContentFromCachePool(note->getUid())->getContent(), expected);

    // Without a uid nothing is read, whatever the kind.
    ZNote blank;
    blank.setStore(fx.store);
    blank.setContentType(note->getContentType());
    blank.filePath = note->filePath;
    // This text must not come back either: loadContent has to answer with an empty string, neither
    // x nor the empty note page.
    blank.setContent(QStringLiteral("x"));
    QCOMPARE(blank.loadContent(), QString());
}

void TestZNote::missingIndexIsReadAgain()
{
    NoteFixture& fx = *m_fx;
    const QString name = QStringLiteral("index later");
    // addNote writes the row but no archive, so the first read below finds nothing and falls back
    // to the empty note page.
    QVERIFY(fx.addNote(name, QStringLiteral("Work"), 1, 0, ZNOTE_TYPE_ZNF));
    ZNote* note = fx.store->loadNote(fx.uid(name));
    QCOMPARE(note->getContent(), ZNote::emptyNotePage());
    QVERIFY(ZZipEngine::appendContentToArchive(fx.archive(name), "<p>now</p>", QStringLiteral("index.htm")));
    // The same object is asked again. Had it or the pool kept the fallback page, the body added in
    // between would stay hidden.
    QCOMPARE(note->getContent(), QStringLiteral("<p>now</p>"));
}

void TestZNote::editedBodyStaysInMemory()
{
    NoteFixture& fx = *m_fx;
    const QString name = QStringLiteral("edited");
    QVERIFY(fx.addNote(name, QStringLiteral("Work"), 1, 0, ZNOTE_TYPE_ZNF));
    QVERIFY(ZZipEngine::appendContentToArchive(fx.archive(name), "<p>disk</p>", QStringLiteral("index.htm")));
    // A QPointer becomes null when its object is deleted, which is what the check after closeDb
    // looks at.
    QPointer<ZNote> note = fx.store->loadNote(fx.uid(name));
    note->setContent(QStringLiteral("<p>memory</p>"));
    QCOMPARE(note->getContent(), QStringLiteral("<p>memory</p>"));
    QCOMPARE(note->property("content").toString(), QStringLiteral("<p>memory</p>"));
    // setContent changes memory only. The archive keeps its old body until a save, and the edited
    // mark records the difference.
    QCOMPARE(readEntry(fx.archive(name) + QStringLiteral("/index.htm")), QStringLiteral("<p>disk</p>"));
    QVERIFY(fx.store->contentPool().isEdited(note->getUid()));

    // The object goes with its pool entry; a reload reads the archive.
    QVERIFY(fx.store->closeDb());
    // Objects released with deleteLater go only when their deferred-delete events are handled. No
    // event loop runs between these lines, so the events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!note);
    // The store object is shared by the later tests, so it has to be open again before this one
    // ends.
    QVERIFY(fx.store->initDb(fx.file));
    QCOMPARE(fx.store->loadNote(fx.uid(name))->getContent(), QStringLiteral("<p>disk</p>"));
}

void TestZNote::singleFileSave()
{
    ZNote note;
    note.setUid(ZUid::create());
    note.setContentType(ZNOTE_TYPE_SINGLE);
    note.setStore(m_fx->store);
    // Only a path is set and no file exists there, so any write by the first save would show up as
    // a new file.
    note.filePath = m_dir.path() + QStringLiteral("/never.znf");
    // Never read or edited: nothing is written.
    QVERIFY(note.saveNote());
    QVERIFY(!QFile::exists(note.filePath));

    note.setContent(QStringLiteral("<p>saved</p>"));
    QVERIFY(m_fx->store->contentPool().isEdited(note.getUid()));
    // This save has to create the archive as well as the entry. Afterwards memory and disk agree,
    // so the edited mark must be gone.
    QVERIFY(note.saveNote());
    QCOMPARE(readEntry(note.filePath + QStringLiteral("/index.htm")), QStringLiteral("<p>saved</p>"));
    QVERIFY(!m_fx->store->contentPool().isEdited(note.getUid()));
}

// content type, single file path -> expected base URL (%ROOT% = root id,
// %UID% = uid)
void TestZNote::resourcePaths_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("expected");
    // The trailing slash is part of the expected value: a relative name such as pic.png resolves
    // to a child of a base URL only if that URL ends in a slash.
    QTest::newRow("store archive") << 1u << "" << "note://tolvarnote/%ROOT%/notes/%UID%.znf/";
    QTest::newRow("row note") << 0u << "" << "note://tolvarnote/%ROOT%/notes/%UID%.znf/";
    QTest::newRow("single file") << 8u << "/home/user/a.znf" << "file:///home/user/a.znf/";
    // 9 is 8 plus 1, so both the single-file bit and the archive bit are set, and the single-file
    // bit decides.
    QTest::newRow("single file and archive bits") << 9u << "/home/user/a.znf" << "file:///home/user/a.znf/";
    // The blank stays a blank in the returned string and is not turned into %20.
    QTest::newRow("single file with a blank") << 8u << "/home/user/my notes/a.znf"
                                              << "file:///home/user/my notes/a.znf/";
}

void TestZNote::resourcePaths()
{
    QFETCH(uint, type);
    QFETCH(QString, filePath);
    QFETCH(QString, expected);
    ZNote note;
    note.setUid(ZUid::create());
    note.setContentType(type);
    note.setStore(m_fx->store);
    note.filePath = filePath;
    // The root id and the uid are known only at run time, so the table holds place names that are
    // filled in here.
    expected.replace(QStringLiteral("%ROOT%"), m_fx->store->getSetting(QStringLiteral("root_id")));
    expected.replace(QStringLiteral("%UID%"), note.getUid());
    const QString path = note.getContentResPath();
    QCOMPARE(path, expected);
    if (!filePath.isEmpty()) // the URL gives the file's path back
        QCOMPARE(QUrl(path.left(path.size() - 1)).toLocalFile(), filePath);
}

void TestZNote::accessors()
{
    ZNote note;
    // setContentType adds bits and doesn't replace them. The text and archive bits together make
    // 3, and a later 0 clears nothing.
    note.setContentType(ZNOTE_TYPE_TEXT);
    note.setContentType(ZNOTE_TYPE_ZNF);
    note.setContentType(0);
    QCOMPARE(note.getContentType(), 3u);

    // With neither store nor uid the icon is the built-in picture and there is no icon file. Once
    // both are set, the icon comes from the store's setting and the file path from its root and
    // the uid.
    QCOMPARE(note.getIcon(), QStringLiteral(":/tolvarnote.png"));
    QCOMPARE(note.getIconFile(), QString());
    note.setStore(m_fx->store);
    note.setUid(QStringLiteral("u1"));
    // The store has no "znote_icon" setting: empty, not the built-in picture.
    QCOMPARE(note.getIcon(), m_fx->store->getSetting(QStringLiteral("znote_icon")));
    QCOMPARE(note.getIconFile(), m_fx->store->getStoreRootPath() + QStringLiteral("/thumbnails/u1.png"));
    // An icon of the note's own takes precedence over the store's setting.
    note.setIcon(QStringLiteral(":/own.png"));
    QCOMPARE(note.getIcon(), QStringLiteral(":/own.png"));

    // Assignment copies identity, title, icon, flag, style, type bits and
    // store, but not the digest, times, hash, position or body.
    note.setCategoryId(QStringLiteral("c1"));
    note.setName(QStringLiteral("source"));
    note.setNoteflag(1);
    note.setStyle(QStringLiteral("k"), QStringLiteral("v"));
    note.setDigest(QStringLiteral("d"));
    note.setSeq(4);
    note.setMd5sum(QStringLiteral("m"));
    ZNote copy;
    // Assignment goes by the same adding rule: the 8 set here and the 3 of the source give the 11
    // expected below, so the target keeps its own bits.
    copy.setContentType(ZNOTE_TYPE_SINGLE);
    copy = note;
    QCOMPARE(copy.getUid(), QStringLiteral("u1"));
    QCOMPARE(copy.getCategoryId(), QStringLiteral("c1"));
    QCOMPARE(copy.getName(), QStringLiteral("source"));
    QCOMPARE(copy.getIconDirect(), QStringLiteral(":/own.png"));
    QCOMPARE(copy.getNoteflag(), 1);
    QCOMPARE(copy.getStyle(QStringLiteral("k")), QStringLiteral("v"));
    QCOMPARE(copy.getContentType(), 11u);
    QCOMPARE(copy.getStore(), m_fx->store);
    QCOMPARE(copy.getDigest(), QString());
    QCOMPARE(copy.getSeq(), 0);
    QCOMPARE(copy.getMd5sum(), QString());
    copy.setStore(nullptr); // keep the shared pool entry of "u1" alone
}

void TestZNote::fromTemplate_data()
{
    QTest::addColumn<bool>("archive");
    // Together the two flags give four cases. With filling set, the script edits the body and
    // saves the note itself, so text, preview and archive must follow the script and not the
    // template's page.
    QTest::addColumn<bool>("filling"); // the template's script changes the page
    QTest::newRow("template folder") << false << false;
    QTest::newRow("template .znt archive") << true << false;
    QTest::newRow("template folder, page filled by its script") << false << true;
    QTest::newRow("template .znt archive, page filled by its script") << true << true;
}

// Creates the template as a folder or as a .znt archive with the same files, applies it to a note
// that has no archive yet, and checks the archive, the object, the row and the search in turn.
void TestZNote::fromTemplate()
{
    QFETCH(bool, archive);
    QFETCH(bool, filling);
    NoteFixture& fx = *m_fx;
    // The script is a function that gets the note as this and the template as t, so t.objectName
    // is the name set on temple below.
    const QByteArray script =
        filling ? QByteArray("(function(t){ this.name = 'made from ' + t.objectName;"
                             " this.content = this.content.replace('template', 'filled'); this.saveNote(true); })")
                : QByteArray("(function(t){ this.name = 'made from ' + t.objectName; })");
    const QString text = filling ? QStringLiteral("filled body") : QStringLiteral("template body");
    // The two tolvarnote_template entries belong to the template itself. Only index.htm and
    // pic.png may arrive in the note's archive.
    const QMap<QString, QByteArray> files{{"index.htm", "<p>template body</p>"},
                                          {"pic.png", "png bytes"},
                                          {"tolvarnote_template.json", "{}"},
                                          {"tolvarnote_template.js", script}};
    QString location;
    // An archive without filling gives 10, a folder with filling gives 01. The four rows thus use
    // separate template locations and note names in the shared store.
    const QString tag = QString::number(int(archive)) + QString::number(int(filling));
    if (archive) {
        location = m_dir.path() + QStringLiteral("/tpl/letter%1.znt").arg(tag);
        // The folder is made here because this branch doesn't go through writeFile, which would
        // create it.
        QDir().mkpath(m_dir.path() + QStringLiteral("/tpl"));
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            QVERIFY(ZZipEngine::appendContentToArchive(location, it.value(), it.key()));
    } else {
        location = m_dir.path() + QStringLiteral("/tpl/letter") + tag;
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            QVERIFY(!writeFile(QStringLiteral("tpl/letter%1/").arg(tag) + it.key(), it.value()).isEmpty());
    }

    const QString name = QStringLiteral("templated %1").arg(tag);
    QVERIFY(fx.addNote(name, QStringLiteral("Work"), 1, 0, ZNOTE_TYPE_ZNF));
    ZNote* note = fx.store->loadNote(fx.uid(name));
    ZNoteTemplate temple;
    temple.setObjectName(QStringLiteral("Letter"));
    temple.templePath = location;

    QVERIFY(note->fromTemplate(&temple));
    QStringList entries = ZZipEngine::getFileList(fx.archive(name));
    // Sorted so that the comparison doesn't depend on the order in which entries were added.
    entries.sort();
    QCOMPARE(entries, (QStringList{"index.htm", "pic.png"}));
    QCOMPARE(note->getContent(), QStringLiteral("<p>%1</p>").arg(text));
    // This holds for the filling script too: it changed the body but also saved it, so nothing is
    // left unsaved.
    QVERIFY(!fx.store->contentPool().isEdited(note->getUid()));
    // The chosen template's script ran and counts as approved from now on.
    QCOMPARE(note->getName(), QStringLiteral("made from Letter"));
    QVERIFY(fx.store->isScriptApproved(QString::fromUtf8(script)));
    // The body brought its preview text, on the card and in the row, so the
    // note is found by a word of its body.
    QCOMPARE(note->getDigest(), text);
    // Read straight from the database, because the object could hold the digest without the row
    // having it.
    QCOMPARE(fx.db->value(QStringLiteral("SELECT digest FROM note WHERE uid = '%1'").arg(note->getUid())).toString(),
             text);
    bool found = false;
    // Searches for the first word, filled or template. Notes of earlier rows can match the same
    // word, so the loop looks for this note's object and doesn't compare the whole result.
    for (ZThing* thing : fx.store->queryByKeyword(text.section(QLatin1Char(' '), 0, 0), 1))
        found = found || thing == note;
    QVERIFY(found);
}

void TestZNote::templateWithoutContent()
{
    NoteFixture& fx = *m_fx;
    // The folder is a template by its json file but has no index.htm, so there is no body to take
    // over.
    QVERIFY(!writeFile(QStringLiteral("bare/tolvarnote_template.json"), "{}").isEmpty());
    const QString name = QStringLiteral("bare template");
    QVERIFY(fx.addNote(name, QStringLiteral("Work"), 1, 0, ZNOTE_TYPE_ZNF));
    ZNote* note = fx.store->loadNote(fx.uid(name));
    ZNoteTemplate temple;
    temple.templePath = m_dir.path() + QStringLiteral("/bare");
    QVERIFY(!note->fromTemplate(&temple));
    // A refused template must not leave an archive behind, not even an empty one.
    QVERIFY(!QFile::exists(fx.archive(name)));
    temple.templePath = m_dir.path() + QStringLiteral("/missing");
    QVERIFY(!note->fromTemplate(&temple));
}

// location (%ROOT% = the store's root id, %UID% = a note uid, %DIR% = the
// temporary folder) -> whether the entry lands and in which archive
void TestZNote::appendByLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("archive");
    const QString inStore = QStringLiteral("%STORE%/notes/%UID%.znf");
    QTest::newRow("note URL of the store") << "note://tolvarnote/%ROOT%/notes/%UID%.znf/" << true << inStore;
    // This location also lacks the trailing slash of the row above; both forms are accepted.
    QTest::newRow("host is not looked at") << "note://elsewhere/%ROOT%/notes/%UID%.znf" << true << inStore;
    QTest::newRow("file URL of a single-note archive")
        << "file://%DIR%/single two.znf/" << true << "%DIR%/single two.znf";
    // Names the same archive as the row above, so the blank may be written plainly or as %20.
    QTest::newRow("file URL, percent-encoded") << "file://%DIR%/single%20two.znf/" << true
                                               << "%DIR%/single two.znf";
    QTest::newRow("note URL without path") << "note://tolvarnote/" << false << "";
    QTest::newRow("traversal after the notes folder")
        << "note://tolvarnote/%ROOT%/notes/../../escape.znf/" << false << "";
    // Here the slashes are encoded, so the uid looks like one path segment until it is decoded to
    // ../../escape.
    QTest::newRow("traversal as the uid") << "note://tolvarnote/%ROOT%/notes/..%2F..%2Fescape.znf/" << false << "";
    QTest::newRow("other folder of the store") << "note://tolvarnote/%ROOT%/thumbnails/%UID%.znf/" << false << "";
    QTest::newRow("not an archive") << "note://tolvarnote/%ROOT%/notes/%UID%.png/" << false << "";
    // Has the form of the accepted first row and differs only in the root id, so that id alone
    // must cause the refusal.
    QTest::newRow("root id no open store has")
        << "note://tolvarnote/000000-0000-0000-0000-000000000000/notes/%UID%.znf/" << false << "";
}

void TestZNote::appendByLocation()
{
    QFETCH(QString, location);
    QFETCH(bool, expected);
    QFETCH(QString, archive);
    // Counts on across the rows. Two rows write to single two.znf, and the changing entry name
    // makes each read back its own entry.
    static int round = 0;
    const QString uid = ZUid::create();
    // Replaces the place names as plain text. QString::arg would take the %20 and %2F in some
    // locations for place markers.
    const auto expand = [&](QString text) {
        text.replace(QStringLiteral("%ROOT%"), m_fx->store->getSetting(QStringLiteral("root_id")));
        text.replace(QStringLiteral("%STORE%"), m_fx->store->getStoreRootPath());
        text.replace(QStringLiteral("%UID%"), uid);
        text.replace(QStringLiteral("%DIR%"), m_dir.path());
        return text;
    };
    const QString picture = writeFile(QStringLiteral("shot.png"), "picture bytes");
    const QString entry = QStringLiteral("shot%1.png").arg(++round);

    QCOMPARE(ZZipEngine::appendFileToZNF(expand(location), picture, entry), expected);
    if (expected)
        QCOMPARE(readEntry(expand(archive) + QLatin1Char('/') + entry), QStringLiteral("picture bytes"));
}

// A note archive of the store that is a link to an archive outside it is
// not written through.
void TestZNote::appendThroughLinkedArchive()
{
    const QString outside = m_dir.path() + QStringLiteral("/outside.znf");
    QVERIFY(ZZipEngine::appendContentToArchive(outside, "kept", QStringLiteral("index.htm")));
    // Reads the archive file itself and not an entry, so any rewrite shows, even one that leaves
    // index.htm as it was.
    const auto readBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = readBytes(outside);
    const QString uid = ZUid::create();
    // The link gets the name a fresh uid's archive would have. The location below is therefore
    // well formed, and only the link can be the reason for refusing it.
    QVERIFY(QFile::link(outside, m_fx->store->getStoreRootPath() + QStringLiteral("/notes/") + uid
                                     + QStringLiteral(".znf")));
    const QString picture = writeFile(QStringLiteral("shot.png"), "picture bytes");
    QVERIFY(!ZZipEngine::appendFileToZNF(QStringLiteral("note://tolvarnote/%1/notes/%2.znf/")
                                             .arg(m_fx->store->getSetting(QStringLiteral("root_id")), uid),
                                         picture, QStringLiteral("shot.png")));
    QCOMPARE(readBytes(outside), before);
}

// A location names an open store; a store file it names is not opened, moved
// or announced. The file named is a real old single-file store with its
// folder beside it, so that opening it would move it into "Old/index.zns".
void TestZNote::locationNeverOpensStore()
{
    const QString made = m_dir.path() + QStringLiteral("/old maker/index.zns");
    QVERIFY(QDir().mkpath(QFileInfo(made).path()));
    {
        // The inner block ends the maker's life before the copy, so the database file is closed
        // and complete when it is copied.
        ZNoteStore maker;
        QVERIFY(maker.initDb(made) && maker.initDBSchema() && maker.initDb(made));
        QVERIFY(maker.closeDb());
    }
    const QString old = m_dir.path() + QStringLiteral("/cwd/Old.zns");
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/cwd/Old")));
    QVERIFY(QFile::copy(made, old));
    const QString picture = writeFile(QStringLiteral("shot.png"), "picture bytes");
    const QString before = QDir::currentPath();
    // The location names the store by the bare file name Old.zns, which leads to the file only
    // while its folder is the current one.
    QVERIFY(QDir::setCurrent(m_dir.path() + QStringLiteral("/cwd")));
    ZNoteSession* session = ZNoteSession::getInstance();
    const int open = session->storeList.size();
    QSignalSpy loaded(session, &ZNoteSession::storeLoaded);
    const bool appended = ZZipEngine::appendFileToZNF(
        QStringLiteral("note://tolvarnote/Old.zns/notes/%1.znf/").arg(ZUid::create()), picture,
        QStringLiteral("x.png"));
    // Restored before the first check, because a failing QVERIFY returns at once and would leave
    // the later tests in the wrong folder.
    QDir::setCurrent(before);
    QVERIFY(!appended);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(session->storeList.size(), open);
    QVERIFY(QFile::exists(old));
    // A .bak file or an index.zns inside Old would be the trace of the store having been moved.
    QVERIFY(!QFile::exists(old + QStringLiteral(".bak")));
    QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/cwd/Old/index.zns")));
}

// A uid that is not a plain file name (from a patch of another copy) names
// no file: nothing is read from or written to where it would point.
void TestZNote::uidNamingNoFile_data()
{
    QTest::addColumn<QString>("uid");
    QTest::newRow("up out of the store") << "../../escape";
    // With .znf appended this becomes a file named ...znf inside the notes folder. The row is
    // refused for the uid itself, not for where the path leads.
    QTest::newRow("parent folder") << "..";
    QTest::newRow("sub folder") << "sub/escape";
}

void TestZNote::uidNamingNoFile()
{
    QFETCH(QString, uid);
    ZNoteStore* store = m_fx->store;
    // The path that simple joining would give. A readable archive is put there, so a note that
    // followed its uid would show that body instead of the empty page.
    const QString target = store->getStoreRootPath() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QFile::remove(target);
    QVERIFY(ZZipEngine::appendContentToArchive(target, "<p>not this note's</p>", QStringLiteral("index.htm")));
    const QByteArray before = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    ZNote note;
    note.setStore(store);
    note.setUid(uid);
    note.setContentType(ZNOTE_TYPE_ZNF);
    QCOMPARE(note.getContentResPath(), QString());
    QCOMPARE(note.getIconFile(), QString());
    QCOMPARE(note.loadContent(), ZNote::emptyNotePage());

    // The template has an index.htm and would work for an ordinary note, so the failure below
    // comes from the uid.
    QVERIFY(!writeFile(QStringLiteral("plain tpl/index.htm"), "<p>template</p>").isEmpty());
    ZNoteTemplate temple;
    temple.templePath = m_dir.path() + QStringLiteral("/plain tpl");
    QVERIFY(!note.fromTemplate(&temple));

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(ZZipEngine::getFileList(target), QStringList{QStringLiteral("index.htm")});
    QVERIFY(!store->getContentFromCachePool(uid));
    note.setStore(nullptr);
    QFile::remove(target);
}

// Supplies a main with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestZNote)
#include "tst_znote.moc"

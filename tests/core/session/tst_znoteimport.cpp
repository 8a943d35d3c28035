#include "importfixture.h"

#include "archive.h"
#include "entrybound.h"
#include "znotetag.h"
#include "zuid.h"

#include <QSignalSpy>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Import of note archives, HTML and text files, note folders and folder
// trees; tagging by name; the file copy.
class TestZNoteImport : public ImportTest
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpImport(); }
    void init() { startImportTest(QStringLiteral("import-own")); }
    void cleanup() { endImportTest(); }

    void countParity_data();
    void countParity();
    void titlesAndUids_data();
    void titlesAndUids();
    void uidCollision();
    void textAndUnreadable();
    void noStore();
    void tags();
    void copyFile();
    void hostileSources();
    void linksInsideSourcesNotFollowed();
    void noteFolderWithoutItsPage_data();
    void noteFolderWithoutItsPage();
    void notArchives_data();
    void notArchives();
    void pageOverBound_data();
    void pageOverBound();
    void manyEntries_data();
    void manyEntries();
    void orphanArchive();
    void refusedByStore_data();
    void refusedByStore();
    void noteFolderTotalBound_data();
    void noteFolderTotalBound();
    void textNoteFolders_data();
    void textNoteFolders();
    void bodyWordsFound_data();
    void bodyWordsFound();

private:
    // A note archive file holding body and a picture.
    bool makeArchive(const QString& path, const QByteArray& body)
    {
        return ZZipEngine::appendContentToArchive(path, body, QStringLiteral("index.htm"))
               && ZZipEngine::appendContentToArchive(path, "PIC", QStringLiteral("pic.jpg"));
    }
    // A tree with every kind of file, upper-case suffixes, nested folders,
    // an empty folder and a note folder.
    QString makeTree();
};

QString TestZNoteImport::makeTree()
{
    const QString tree = folder(QStringLiteral("tree")) + QStringLiteral("/Tree");
    writeFile(tree + QStringLiteral("/a.txt"), "a");
    writeFile(tree + QStringLiteral("/b.html"), "<p>b</p>");
    writeFile(tree + QStringLiteral("/c.htm"), "<p>c</p>");
    makeArchive(tree + QStringLiteral("/d.znf"), "<p>d</p>");
    writeFile(tree + QStringLiteral("/.hidden.txt"), "hidden");
    writeFile(tree + QStringLiteral("/E.TXT"), "upper");
    writeFile(tree + QStringLiteral("/f.HTML"), "upper");
    writeFile(tree + QStringLiteral("/g.doc"), "other");
    writeFile(tree + QStringLiteral("/sub/x.txt"), "x");
    writeFile(tree + QStringLiteral("/sub/deeper/y.html"), "<p>y</p>");
    writeFile(tree + QStringLiteral("/sub/deeper/Y.HTM"), "<p>Y</p>");
    QDir().mkpath(tree + QStringLiteral("/empty"));
    const QString noteFolder = tree + QLatin1Char('/') + ZUid::create();
    writeFile(noteFolder + QStringLiteral("/index.htm"), "<p>folder</p>");
    writeFile(noteFolder + QStringLiteral("/res/pic.jpg"), "PIC");
    return tree;
}

void TestZNoteImport::countParity_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("categories");
    // Top: a, b, c, d (hidden files are not listed); with sub-folders also
    // x, y and the note folder.
    QTest::newRow("0: files into a new category") << 0 << 4 << 1;
    QTest::newRow("1: the tree as categories") << 1 << 7 << 4;
    QTest::newRow("2: files into the category") << 2 << 4 << 0;
    QTest::newRow("3: tree into the category") << 3 << 7 << 3;
}

void TestZNoteImport::countParity()
{
    QFETCH(int, flags);
    QFETCH(int, notes);
    QFETCH(int, categories);
    QFileInfo tree(makeTree());
    const int notesBefore = rowCount(QStringLiteral("note"));
    const int categoriesBefore = rowCount(QStringLiteral("category"));

    ZNoteImporter importer;
    QSignalSpy spy(&importer, &ZNoteImporter::noteImported);
    QCOMPARE(importer.evalImportFileSum(tree, flags), notes);
    QCOMPARE(importer.importFile(tree, m_store->getRootCategory(), flags), notes);
    QCOMPARE(spy.count(), notes);
    QCOMPARE(rowCount(QStringLiteral("note")) - notesBefore, notes);
    QCOMPARE(rowCount(QStringLiteral("category")) - categoriesBefore, categories);
    // Every note has its archive.
    for (const QList<QVariant>& args : qAsConst(spy)) {
        ZNote* note = args.at(0).value<ZNote*>();
        QVERIFY(note);
        if (note->getContentType() & ZNOTE_TYPE_ZNF)
            QVERIFY(QFileInfo(archiveOf(note)).isFile());
    }
}

void TestZNoteImport::titlesAndUids_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("keepsUid");
    QTest::addColumn<QString>("body");

    const QString uid = ZUid::create();
    const QString braced = QUuid::createUuid().toString();
    QTest::newRow("dots in the name") << "a.b.html" << "a" << false << "<p>file</p>";
    QTest::newRow("leading dot") << ".hidden.txt" << "" << false << "&lt;p&gt;file&lt;/p&gt;";
    QTest::newRow("any suffix, handed in") << "note.doc" << "note" << false << "<p>file</p>";
    QTest::newRow("archive named by uid") << uid + ".znf" << "" << true << "<p>archive</p>";
    QTest::newRow("archive named by braced uuid") << braced + ".znf" << "" << true << "<p>archive</p>";
    QTest::newRow("archive with a short name") << "Plain.znf" << "Plain" << false << "<p>archive</p>";
    QTest::newRow("archive, name of 34 without dash") << QString(34, QLatin1Char('a')) + ".znf" << "" << true
                                                      << "<p>archive</p>";
}

void TestZNoteImport::titlesAndUids()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QFETCH(bool, keepsUid);
    QFETCH(QString, body);

    QFileInfo file(folder(QStringLiteral("single")) + QLatin1Char('/') + fileName);
    if (fileName.endsWith(QLatin1String(".znf")))
        QVERIFY(makeArchive(file.filePath(), body.toUtf8()));
    else
        QVERIFY(writeFile(file.filePath(), "<p>file</p>"));

    ZNoteImporter importer;
    QSignalSpy spy(&importer, &ZNoteImporter::noteImported);
    QCOMPARE(importer.importFile(file, m_store->getRootCategory(), 0), 1);
    QCOMPARE(spy.count(), 1);
    ZNote* note = spy.at(0).at(0).value<ZNote*>();
    QCOMPARE(note->getName(), title);
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    QCOMPARE(note->getUid() == base, keepsUid);
    QVERIFY(ZUid::isAssigned(note->getUid()));
    QCOMPARE(m_db->value(QStringLiteral("SELECT title FROM note WHERE uid = '%1'").arg(note->getUid())).toString(),
             title);
    ZNote* loaded = m_store->loadNote(note->getUid());
    QVERIFY(loaded);
    QCOMPARE(loaded->getContent(true), body);
    if (fileName.endsWith(QLatin1String(".znf")))
        QCOMPARE(readFile(archiveOf(note) + QStringLiteral("/pic.jpg")), QByteArray("PIC"));
}

void TestZNoteImport::uidCollision()
{
    ZNote* existing = addNote(QStringLiteral("Existing"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>mine</p>"),
                              {{"pic.jpg", "MINE"}});
    QVERIFY(existing);
    const QString uid = existing->getUid();
    const QByteArray before = readFile(archiveOf(existing));

    // The same uid as a note archive and as a note folder.
    const QString source = folder(QStringLiteral("collide"));
    QVERIFY(makeArchive(source + QLatin1Char('/') + uid + QStringLiteral(".znf"), "<p>theirs</p>"));
    QVERIFY(writeFile(source + QStringLiteral("/sub/") + uid + QStringLiteral("/index.htm"), "<p>folder</p>"));

    ZNoteImporter importer;
    QSignalSpy spy(&importer, &ZNoteImporter::noteImported);
    QFileInfo archive(source + QLatin1Char('/') + uid + QStringLiteral(".znf"));
    QFileInfo noteFolder(source + QStringLiteral("/sub/") + uid);
    QCOMPARE(importer.importFile(archive, m_store->getRootCategory(), 0), 1);
    QCOMPARE(importer.importFile(noteFolder, m_store->getRootCategory(), 0), 1);
    QCOMPARE(spy.count(), 2);

    QCOMPARE(readFile(archiveOf(existing)), before);
    QCOMPARE(existing->getContent(true), QStringLiteral("<p>mine</p>"));
    QStringList bodies;
    for (const QList<QVariant>& args : qAsConst(spy)) {
        ZNote* note = args.at(0).value<ZNote*>();
        QVERIFY(note->getUid() != uid);
        QVERIFY(ZUid::isAssigned(note->getUid()));
        bodies << m_store->loadNote(note->getUid())->getContent(true);
    }
    QCOMPARE(bodies, (QStringList{"<p>theirs</p>", "<p>folder</p>"}));
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note WHERE uid = '%1'").arg(uid)).toInt(), 1);
}

void TestZNoteImport::textAndUnreadable()
{
    const QString dir = folder(QStringLiteral("text"));
    QVERIFY(writeFile(dir + QStringLiteral("/t.txt"), "<b>bold</b> & co\nline 2\r\nline 3\rend"));
    ZNoteImporter importer;
    QSignalSpy spy(&importer, &ZNoteImporter::noteImported);
    QFileInfo text(dir + QStringLiteral("/t.txt"));
    QCOMPARE(importer.importFile(text, m_store->getRootCategory(), 0), 1);
    ZNote* note = spy.at(0).at(0).value<ZNote*>();
    QCOMPARE(m_store->loadNote(note->getUid())->getContent(true),
             QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; co<br>\nline 2<br>\nline 3<br>\nend"));

    // A file that cannot be read makes no note.
    const int notes = rowCount(QStringLiteral("note"));
    QFileInfo missing(dir + QStringLiteral("/missing.txt"));
    QCOMPARE(importer.importFile(missing, m_store->getRootCategory(), 0), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QVERIFY(!m_log.lines.filter(QStringLiteral("WARN")).filter(QStringLiteral("missing.txt")).isEmpty());
}

void TestZNoteImport::noStore()
{
    ZNoteImporter importer;
    ZNoteCategory loose;
    loose.setName(QStringLiteral("Loose"));
    QFileInfo tree(makeTree());
    QCOMPARE(importer.importFile(tree, &loose, 1), -1);
    QCOMPARE(importer.importFile(tree, nullptr, 1), -1);
    QVERIFY(!m_log.lines.filter(QStringLiteral("null store \"Loose\"")).isEmpty());
    ZNote orphan;
    QCOMPARE(importer.addNoteTag(QStringLiteral("t"), &orphan), -1);
}

void TestZNoteImport::tags()
{
    ZNote* a = addNote(QStringLiteral("A"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>a</p>"));
    ZNote* b = addNote(QStringLiteral("B"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>b</p>"));
    QVERIFY(a && b);
    ZNoteImporter importer;
    const int tagsBefore = rowCount(QStringLiteral("tag"));
    QCOMPARE(importer.addNoteTag(QStringLiteral("Shared"), a), 0);
    QCOMPARE(importer.addNoteTag(QStringLiteral("Shared"), b), 0);
    QCOMPARE(importer.addNoteTag(QStringLiteral("Shared"), b), 0);
    QCOMPARE(importer.addNoteTag(QStringLiteral("shared"), b), 0);
    QCOMPARE(rowCount(QStringLiteral("tag")) - tagsBefore, 2);
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM metadata m JOIN tag t ON t.uid = m.startUid "
                                        "WHERE t.name = 'Shared'")).toInt(),
             2);
}

void TestZNoteImport::copyFile()
{
    ZNote* note = addNote(QStringLiteral("N"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>n</p>"),
                          {{"pic.jpg", QByteArray(200000, 'p')}});
    QVERIFY(note);
    const QString out = folder(QStringLiteral("copy"));
    ZNoteImporter importer;
    // From an archive entry, over an existing file.
    QVERIFY(writeFile(out + QStringLiteral("/pic.jpg"), "old"));
    QVERIFY(importer.copyFile(archiveOf(note) + QStringLiteral("/pic.jpg"), out + QStringLiteral("/pic.jpg")));
    QCOMPARE(readFile(out + QStringLiteral("/pic.jpg")), QByteArray(200000, 'p'));
    // Failures: no source, no target folder.
    QVERIFY(!importer.copyFile(out + QStringLiteral("/none"), out + QStringLiteral("/x")));
    QVERIFY(!importer.copyFile(out + QStringLiteral("/pic.jpg"), out + QStringLiteral("/no/such/x")));
    QCOMPARE(filesBelow(out), QStringList{"pic.jpg"});
}

// A folder of sources that never end, cannot be read, are too large, are
// named in bytes that are not UTF-8, or lie too deep: each is told as
// skipped, and the rest of the folder arrives.
void TestZNoteImport::hostileSources()
{
    const QString dir = folder(QStringLiteral("hostile")) + QStringLiteral("/Src");
    QVERIFY(writeFile(dir + QStringLiteral("/good.txt"), "fine"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.txt")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.znf")));
    QVERIFY(QFile::link(dir + QStringLiteral("/none"), dir + QStringLiteral("/dangling.htm")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.txt")).constData(), 0600), 0);
    {
        // Sparse: larger than a source may be, without taking the room.
        QFile big(dir + QStringLiteral("/big.txt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(ZNoteImporter::kMaxSourceBytes + 1));
    }
    const QByteArray badName = QFile::encodeName(dir) + "/bad\xff\xfe.txt";
    const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "x", 1), ssize_t(1));
    ::close(fd);
    QString deep = dir;
    for (int i = 1; i <= ZNoteImporter::kMaxFolderDepth + 2; ++i)
        deep += QStringLiteral("/d%1").arg(i);
    QVERIFY(writeFile(deep + QStringLiteral("/inner.txt"), "too deep"));

    ZNoteImporter importer;
    QSignalSpy imported(&importer, &ZNoteImporter::noteImported);
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    QFileInfo source(dir);
    QCOMPARE(importer.importFile(source, m_store->getRootCategory(),
                                 ZNoteImporter::ImportSubFolders | ZNoteImporter::ImportIntoCategory),
             1);
    ::unlink(badName.constData());

    QCOMPARE(imported.count(), 1);
    QCOMPARE(rowCount(QStringLiteral("note")), notes + 1);
    QCOMPARE(imported.first().at(0).value<ZNote*>()->getContent(true), QStringLiteral("fine"));
    QMap<QString, QString> reasons;
    for (const QList<QVariant>& args : qAsConst(skipped))
        reasons.insert(QFileInfo(args.at(0).toString()).fileName(), args.at(1).toString());
    QCOMPARE(reasons.size(), 7);
    QVERIFY(reasons.value(QStringLiteral("zero.txt")).contains(QStringLiteral("regular")));
    QVERIFY(reasons.value(QStringLiteral("zero.znf")).contains(QStringLiteral("regular")));
    QVERIFY(reasons.value(QStringLiteral("pipe.txt")).contains(QStringLiteral("regular")));
    QVERIFY(reasons.value(QStringLiteral("dangling.htm")).contains(QStringLiteral("cannot be read")));
    QVERIFY(reasons.value(QStringLiteral("big.txt")).contains(QStringLiteral("larger than 128 MB")));
    QVERIFY(reasons.value(QStringLiteral("bad\ufffd\ufffd.txt")).contains(QStringLiteral("UTF-8")));
    QVERIFY(reasons.value(QStringLiteral("d%1").arg(ZNoteImporter::kMaxFolderDepth + 1))
                .contains(QStringLiteral("deeper than")));
    QVERIFY(logged(QStringLiteral("WARN"), QStringLiteral("import skipped:")));
    // The folders down to the bound became categories; none below it.
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM category WHERE name LIKE 'd%'")).toInt(),
             ZNoteImporter::kMaxFolderDepth);
}

// A received tree whose files, folders and note folder entries are links
// to private files: each link is told as skipped, the rest arrives, and no
// byte of a linked file reaches the store (its archives, its database).
void TestZNoteImport::linksInsideSourcesNotFollowed()
{
    const QByteArray secret("-----BEGIN PRIVATE KEY----- not for the store");
    const QString privateDir = folder(QStringLiteral("private"));
    QVERIFY(writeFile(privateDir + QStringLiteral("/id_key"), secret));
    QVERIFY(writeFile(privateDir + QStringLiteral("/keys.txt"), secret));

    const QString dir = folder(QStringLiteral("received")) + QStringLiteral("/Src");
    QVERIFY(writeFile(dir + QStringLiteral("/good.txt"), "fine"));
    QVERIFY(QFile::link(privateDir + QStringLiteral("/id_key"), dir + QStringLiteral("/linked.txt")));
    QVERIFY(QFile::link(privateDir + QStringLiteral("/id_key"), dir + QStringLiteral("/linked.znf")));
    QVERIFY(QFile::link(privateDir, dir + QStringLiteral("/linkedfolder")));
    const QString noteDir = dir + QLatin1Char('/') + ZUid::create();
    QVERIFY(writeFile(noteDir + QStringLiteral("/index.htm"), "<p>received</p>"));
    QVERIFY(QFile::link(privateDir + QStringLiteral("/id_key"), noteDir + QStringLiteral("/pic.png")));
    QVERIFY(QFile::link(privateDir, noteDir + QStringLiteral("/images")));

    ZNoteImporter importer;
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    QFileInfo source(dir);
    const int flags = ZNoteImporter::ImportSubFolders | ZNoteImporter::ImportIntoCategory;
    QCOMPARE(importer.evalImportFileSum(source, flags), 2);
    QCOMPARE(importer.importFile(source, m_store->getRootCategory(), flags), 2);

    QMap<QString, QString> reasons;
    for (const QList<QVariant>& args : qAsConst(skipped))
        reasons.insert(QFileInfo(args.at(0).toString()).fileName(), args.at(1).toString());
    QCOMPARE(reasons.keys(), (QStringList{"images", "linked.txt", "linked.znf", "linkedfolder", "pic.png"}));
    for (const QString& reason : qAsConst(reasons))
        QVERIFY2(reason.contains(QStringLiteral("symbolic link")), qPrintable(reason));

    // The note folder came without its links.
    const QString archive = m_store->getStoreRootPath() + QStringLiteral("/notes/")
                            + QFileInfo(noteDir).fileName() + QStringLiteral(".znf");
    QCOMPARE(ZZipEngine::getFileList(archive), QStringList{"index.htm"});
    // Nothing below the store holds the linked bytes, inside an archive or not.
    QDirIterator it(m_store->getStoreRootPath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    int archives = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        QVERIFY2(!readFile(file).contains(secret.mid(5, 20)), qPrintable(file));
        if (!file.endsWith(QLatin1String(".znf")))
            continue;
        ++archives;
        for (const QString& entry : ZZipEngine::getFileList(file))
            QVERIFY2(!readFile(file + QLatin1Char('/') + entry).contains(secret.mid(5, 20)),
                     qPrintable(file + QLatin1Char('/') + entry));
    }
    QVERIFY(archives >= 2);
}

void TestZNoteImport::noteFolderWithoutItsPage_data()
{
    QTest::addColumn<QString>("page"); // "link", "dangling link" or "none"
    QTest::addColumn<bool>("otherPage");
    QTest::addColumn<QString>("told");
    QTest::newRow("page a link to a file") << "link" << false << "symbolic link";
    QTest::newRow("page a dangling link") << "dangling link" << false << "symbolic link";
    QTest::newRow("page a link, another page beside") << "link" << true << "symbolic link";
    QTest::newRow("no page at all") << "none" << false << "no page";
}

// A note folder whose page is not a file of its own makes no note (it would
// open as damaged): the folder is told as skipped with the reason, and the
// store gets neither a row nor an archive.
void TestZNoteImport::noteFolderWithoutItsPage()
{
    QFETCH(QString, page);
    QFETCH(bool, otherPage);
    QFETCH(QString, told);
    const QString privateDir = folder(QStringLiteral("private"));
    QVERIFY(writeFile(privateDir + QStringLiteral("/page.htm"), "<p>not for the store</p>"));
    const QString noteDir = folder(QStringLiteral("received")) + QLatin1Char('/') + ZUid::create();
    QVERIFY(writeFile(noteDir + QStringLiteral("/pic.jpg"), "PIC"));
    if (otherPage)
        QVERIFY(writeFile(noteDir + QStringLiteral("/other.htm"), "<p>other</p>"));
    if (page == QLatin1String("link"))
        QVERIFY(QFile::link(privateDir + QStringLiteral("/page.htm"), noteDir + QStringLiteral("/index.htm")));
    else if (page == QLatin1String("dangling link"))
        QVERIFY(QFile::link(privateDir + QStringLiteral("/gone.htm"), noteDir + QStringLiteral("/index.htm")));

    ZNoteImporter importer;
    QSignalSpy imported(&importer, &ZNoteImporter::noteImported);
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    const QString notesDir = m_store->getStoreRootPath() + QStringLiteral("/notes");
    const QStringList archives = QDir(notesDir).entryList(QDir::Files);
    QFileInfo info(noteDir);
    QCOMPARE(importer.importFile(info, m_store->getRootCategory(), 0), 0);
    QCOMPARE(imported.count(), 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QCOMPARE(QDir(notesDir).entryList(QDir::Files), archives);
    QString reason;
    for (const QList<QVariant>& args : qAsConst(skipped)) {
        if (args.at(0).toString() == noteDir)
            reason = args.at(1).toString();
    }
    QVERIFY2(reason.contains(told), qPrintable(reason));
}

void TestZNoteImport::notArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    static const char random[] = "\x13\x87\xfe random bytes, not an archive \x00\x01";
    QTest::newRow("random bytes") << QByteArray(random, int(sizeof(random)) - 1);
    QTest::newRow("zip end record only") << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    QTest::newRow("half an archive") << QByteArray();
}

// A file named like a note archive that is none makes no note.
void TestZNoteImport::notArchives()
{
    QFETCH(QByteArray, bytes);
    const QString dir = folder(QStringLiteral("notzip"));
    const QString path = dir + QStringLiteral("/x.znf");
    if (QByteArray(QTest::currentDataTag()) == "half an archive") {
        QVERIFY(makeArchive(path, "<p>whole</p>"));
        const QByteArray whole = readFile(path);
        QVERIFY(writeFile(path, whole.left(whole.size() / 2)));
    } else {
        QVERIFY(writeFile(path, bytes));
    }
    ZNoteImporter importer;
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    const QStringList archives = QDir(m_store->getStoreRootPath() + QStringLiteral("/notes")).entryList(QDir::Files);
    QFileInfo file(path);
    QCOMPARE(importer.importFile(file, m_store->getRootCategory(), 0), 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QCOMPARE(QDir(m_store->getStoreRootPath() + QStringLiteral("/notes")).entryList(QDir::Files), archives);
    QCOMPARE(skipped.count(), 1);
    QVERIFY(skipped.first().at(1).toString().contains(QStringLiteral("not a note archive")));
}

void TestZNoteImport::pageOverBound_data()
{
    QTest::addColumn<qint64>("bound"); // 0: the usual one
    QTest::addColumn<qint64>("stated"); // -1: the true size
    QTest::newRow("1 MB page, 64 KB bound") << qint64(64 * 1024) << qint64(-1);
    QTest::newRow("1 GiB page stated, usual bound") << qint64(0) << (qint64(1) << 30);
}

// A note archive whose page is larger than an entry read into memory may
// be is skipped with its reason, before anything of it is inflated.
void TestZNoteImport::pageOverBound()
{
    QFETCH(qint64, bound);
    QFETCH(qint64, stated);
    const QString path = folder(QStringLiteral("large")) + QStringLiteral("/large.znf");
    QByteArray image;
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray(1024 * 1024, 'a'), QStringLiteral("index.htm")));
    if (stated >= 0) {
        const int local = image.indexOf(QByteArray("PK\x03\x04", 4));
        const int directory = image.indexOf(QByteArray("PK\x01\x02", 4));
        qToLittleEndian<quint32>(quint32(stated), image.data() + local + 22);
        qToLittleEndian<quint32>(quint32(stated), image.data() + directory + 24);
    }
    QVERIFY(writeFile(path, image));
    EntryBound limit(bound);
    ZNoteImporter importer;
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    QFileInfo file(path);
    const int imported = importer.importFile(file, m_store->getRootCategory(), 0);
    QCOMPARE(imported, 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QCOMPARE(skipped.count(), 1);
    QVERIFY(skipped.first().at(1).toString().contains(QStringLiteral("larger than")));
}

namespace {

// image (a zip archive) with count empty stored entries more, "e0",
// "e1" ... after its own; the last states lastStated bytes.
QByteArray withEmptyEntries(const QByteArray& image, int count, quint32 lastStated)
{
    const int end = image.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const int directory = int(qFromLittleEndian<quint32>(image.constData() + end + 16));
    const int entries = qFromLittleEndian<quint16>(image.constData() + end + 10);
    QByteArray locals = image.left(directory);
    QByteArray records = image.mid(directory, end - directory);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "e" + QByteArray::number(i);
        const quint32 size = i == count - 1 ? lastStated : 0;
        QByteArray local(30, '\0');
        qToLittleEndian<quint32>(0x04034b50, local.data());
        qToLittleEndian<quint16>(10, local.data() + 4);
        qToLittleEndian<quint32>(size, local.data() + 18);
        qToLittleEndian<quint32>(size, local.data() + 22);
        qToLittleEndian<quint16>(quint16(name.size()), local.data() + 26);
        QByteArray record(46, '\0');
        qToLittleEndian<quint32>(0x02014b50, record.data());
        qToLittleEndian<quint16>(20, record.data() + 4);
        qToLittleEndian<quint16>(10, record.data() + 6);
        qToLittleEndian<quint32>(size, record.data() + 20);
        qToLittleEndian<quint32>(size, record.data() + 24);
        qToLittleEndian<quint16>(quint16(name.size()), record.data() + 28);
        qToLittleEndian<quint32>(quint32(locals.size()), record.data() + 42);
        locals += local + name;
        records += record + name;
    }
    QByteArray tail = image.mid(end, 22);
    qToLittleEndian<quint16>(quint16(entries + count), tail.data() + 8);
    qToLittleEndian<quint16>(quint16(entries + count), tail.data() + 10);
    qToLittleEndian<quint32>(quint32(records.size()), tail.data() + 12);
    qToLittleEndian<quint32>(quint32(locals.size()), tail.data() + 16);
    return locals + records + tail;
}

} // namespace

void TestZNoteImport::manyEntries_data()
{
    QTest::addColumn<quint32>("lastStated");
    QTest::addColumn<bool>("imported");
    QTest::newRow("all empty") << quint32(0) << true;
    QTest::newRow("the last over the bound") << quint32(64 * 1024 + 1) << false;
}

// A note archive of sixty thousand entries is looked through once for the
// sizes they state, not once for each: it arrives, or is skipped for the
// last entry's size, at once.
void TestZNoteImport::manyEntries()
{
    QFETCH(quint32, lastStated);
    QFETCH(bool, imported);
    QByteArray image;
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray("<p>many</p>"), QStringLiteral("index.htm")));
    const QString path = folder(QStringLiteral("many")) + QStringLiteral("/many.znf");
    QVERIFY(writeFile(path, withEmptyEntries(image, 60000, lastStated)));
    EntryBound limit(64 * 1024);
    QCOMPARE(ZZipEngine::getFileList(path).size(), 60001);

    ZNoteImporter importer;
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    QFileInfo file(path);
    QCOMPARE(importer.importFile(file, m_store->getRootCategory(), 0), imported ? 1 : 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes + (imported ? 1 : 0));
    QCOMPARE(skipped.count(), imported ? 0 : 1);
    if (!imported)
        QVERIFY(skipped.first().at(1).toString().contains(QStringLiteral("larger than")));
}

// An archive in the notes folder that no row names is not written over by
// an import of the same uid: the import takes a new one.
void TestZNoteImport::orphanArchive()
{
    const QString uid = ZUid::create();
    const QString orphan = m_store->getStoreRootPath() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
    QVERIFY(makeArchive(orphan, "<p>orphan</p>"));
    const QByteArray before = readFile(orphan);
    const QString source = folder(QStringLiteral("orphan"));
    QVERIFY(makeArchive(source + QLatin1Char('/') + uid + QStringLiteral(".znf"), "<p>archive</p>"));
    QVERIFY(writeFile(source + QStringLiteral("/sub/") + uid + QStringLiteral("/index.htm"), "<p>folder</p>"));

    ZNoteImporter importer;
    QSignalSpy spy(&importer, &ZNoteImporter::noteImported);
    QFileInfo archive(source + QLatin1Char('/') + uid + QStringLiteral(".znf"));
    QFileInfo noteFolder(source + QStringLiteral("/sub/") + uid);
    QCOMPARE(importer.importFile(archive, m_store->getRootCategory(), 0), 1);
    QCOMPARE(importer.importFile(noteFolder, m_store->getRootCategory(), 0), 1);
    QCOMPARE(readFile(orphan), before);
    QStringList bodies;
    for (const QList<QVariant>& args : qAsConst(spy)) {
        ZNote* note = args.at(0).value<ZNote*>();
        QVERIFY(note->getUid() != uid);
        bodies << m_store->loadNote(note->getUid())->getContent(true);
    }
    QCOMPARE(bodies, (QStringList{"<p>archive</p>", "<p>folder</p>"}));
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note WHERE uid = '%1'").arg(uid)).toInt(), 0);
}

void TestZNoteImport::refusedByStore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("note archive") << "archive";
    QTest::newRow("note folder with its page") << "folder";
    QTest::newRow("note folder of a text note") << "text folder";
}

// A note the store will not take is told as left out, never as imported,
// whatever kind of source it came from.
void TestZNoteImport::refusedByStore()
{
    QFETCH(QString, kind);
    const QString dir = folder(QStringLiteral("refused"));
    const QString noteFolder = dir + QLatin1Char('/') + ZUid::create();
    QString source;
    if (kind == QLatin1String("text")) {
        source = dir + QStringLiteral("/t.txt");
        QVERIFY(writeFile(source, "typed text"));
    } else if (kind == QLatin1String("archive")) {
        source = dir + QLatin1Char('/') + ZUid::create() + QStringLiteral(".znf");
        QVERIFY(makeArchive(source, "<p>archive</p>"));
    } else if (kind == QLatin1String("folder")) {
        source = noteFolder;
        QVERIFY(writeFile(noteFolder + QStringLiteral("/index.htm"), "<p>folder</p>"));
    } else {
        source = noteFolder;
        QVERIFY(writeFile(noteFolder + QStringLiteral("/page.htm"), "<p>text note</p>"));
    }
    QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE INSERT ON note "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    ZNoteImporter importer;
    QSignalSpy imported(&importer, &ZNoteImporter::noteImported);
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    QFileInfo info(source);
    QCOMPARE(importer.importFile(info, m_store->getRootCategory(), 0), 0);
    QCOMPARE(imported.count(), 0);
    QCOMPARE(skipped.count(), 1);
    QCOMPARE(skipped.first().at(0).toString(), source);
    QVERIFY(skipped.first().at(1).toString().contains(QStringLiteral("refused")));
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
}

void TestZNoteImport::noteFolderTotalBound_data()
{
    QTest::addColumn<qint64>("pictureBytes");
    const qint64 bound = ZNoteImporter::kMaxSourceBytes;
    const qint64 page = 12; // "<p>many</p>\n"
    // Two pictures and the page, each under the bound (or at it).
    QTest::newRow("together one byte over") << (bound - page + 1) / 2 + 1;
    QTest::newRow("each at the bound") << bound;
}

// A note folder is one source: its files together are bounded, not only
// each of them. A folder over the bound is skipped with its reason. The
// files are sparse: no room is taken, and none is read.
void TestZNoteImport::noteFolderTotalBound()
{
    QFETCH(qint64, pictureBytes);
    const QString noteDir = folder(QStringLiteral("big")) + QLatin1Char('/') + ZUid::create();
    QVERIFY(writeFile(noteDir + QStringLiteral("/index.htm"), "<p>many</p>\n"));
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
        QFile picture(noteDir + QLatin1Char('/') + name);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        QVERIFY(picture.resize(pictureBytes));
    }
    ZNoteImporter importer;
    QSignalSpy skipped(&importer, &ZNoteImporter::importSkipped);
    const int notes = rowCount(QStringLiteral("note"));
    const QStringList archives = QDir(m_store->getStoreRootPath() + QStringLiteral("/notes")).entryList(QDir::Files);
    QFileInfo info(noteDir);
    QCOMPARE(importer.importFile(info, m_store->getRootCategory(), 0), 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QCOMPARE(QDir(m_store->getStoreRootPath() + QStringLiteral("/notes")).entryList(QDir::Files), archives);
    QCOMPARE(skipped.count(), 1);
    QCOMPARE(skipped.first().at(0).toString(), noteDir);
    QVERIFY2(skipped.first().at(1).toString().contains(QStringLiteral("together are larger than 128 MB")),
             qPrintable(skipped.first().at(1).toString()));
}

void TestZNoteImport::textNoteFolders_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("text file") << "Plan.txt";
    // As earlier exports wrote a plain text note.
    QTest::newRow("page of text") << "Plan.htm";
}

// A note folder holding one text file (or one page) and no index.htm is a
// plain text note: it comes back as one, its text byte for byte.
void TestZNoteImport::textNoteFolders()
{
    QFETCH(QString, file);
    const QByteArray text = QString::fromUtf8("line 1\r\nline <2> & ü\n\n\tend").toUtf8();
    const QString uid = ZUid::create();
    const QString noteDir = folder(QStringLiteral("text")) + QLatin1Char('/') + uid;
    QVERIFY(writeFile(noteDir + QLatin1Char('/') + file, text));
    ZNoteImporter importer;
    QFileInfo info(noteDir);
    QCOMPARE(importer.importFile(info, m_store->getRootCategory(), 0), 1);
    ZNote* note = m_store->loadNote(uid);
    QVERIFY(note);
    QCOMPARE(note->getContentType(), uint(ZNOTE_TYPE_TEXT));
    QCOMPARE(note->getContent(true).toUtf8(), text);
}

void TestZNoteImport::bodyWordsFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("text file") << "text";
    QTest::newRow("page") << "page";
    QTest::newRow("note archive") << "archive";
    QTest::newRow("note folder") << "folder";
    QTest::newRow("plain text note folder") << "text folder";
    QTest::newRow("folder tree") << "tree";
}

// An imported note is found by the words of its body, and its card shows
// them, as soon as it is stored: no editor and no preview pass has to
// open it first, also after the store is opened again.
void TestZNoteImport::bodyWordsFound()
{
    QFETCH(QString, source);
    const QByteArray page = "<html><head><style>p { color: red }</style></head>"
                            "<body><p>Notes on the <b>quokkaberry</b> harvest</p></body></html>";
    const QString from = folder(QStringLiteral("words"));
    QString path;
    int flags = 0;
    if (source == QLatin1String("text")) {
        path = from + QStringLiteral("/Harvest.txt");
        QVERIFY(writeFile(path, "Notes on the quokkaberry harvest\nsecond line"));
    } else if (source == QLatin1String("page")) {
        path = from + QStringLiteral("/Harvest.html");
        QVERIFY(writeFile(path, page));
    } else if (source == QLatin1String("archive")) {
        path = from + QLatin1Char('/') + ZUid::create() + QStringLiteral(".znf");
        QVERIFY(makeArchive(path, page));
    } else if (source == QLatin1String("folder")) {
        path = from + QLatin1Char('/') + ZUid::create();
        QVERIFY(writeFile(path + QStringLiteral("/index.htm"), page));
        QVERIFY(writeFile(path + QStringLiteral("/pic.jpg"), "PIC"));
    } else if (source == QLatin1String("text folder")) {
        path = from + QLatin1Char('/') + ZUid::create();
        QVERIFY(writeFile(path + QStringLiteral("/Harvest.txt"), "Notes on the quokkaberry harvest"));
    } else {
        path = from + QStringLiteral("/Tree");
        QVERIFY(writeFile(path + QStringLiteral("/sub/Harvest.htm"), page));
        flags = ZNoteImporter::ImportSubFolders;
    }
    ZNoteImporter importer;
    QSignalSpy imported(&importer, &ZNoteImporter::noteImported);
    QFileInfo info(path);
    QCOMPARE(importer.importFile(info, m_store->getRootCategory(), flags), 1);
    QCOMPARE(imported.count(), 1);
    const QString uid = imported.first().at(0).value<ZNote*>()->getUid();
    for (const bool reopened : {false, true}) {
        if (reopened) {
            // As after a restart: only the rows tell.
            m_store->closeDb();
            QVERIFY(m_store->initDb(m_file));
            QVERIFY(m_store->loadDb());
        }
        const QString digest = m_db->value(QStringLiteral("SELECT digest FROM note WHERE uid = '%1'").arg(uid)).toString();
        QVERIFY2(digest.startsWith(QStringLiteral("Notes on the quokkaberry harvest")), qPrintable(digest));
        QVERIFY(!digest.contains(QStringLiteral("color")));
        QStringList found;
        for (ZThing* thing : m_store->queryByKeyword(QStringLiteral("quokkaberry"), 1))
            found << thing->getUid();
        QCOMPARE(found, QStringList{uid});
    }
}

QTEST_GUILESS_MAIN(TestZNoteImport)
#include "tst_znoteimport.moc"

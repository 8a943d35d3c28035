#include "importfixture.h"

#include "archive.h"
#include "filesizelimit.h"
#include "zfilewriter.h"
#include "zpagefilenames.h"
#include "zpathguard.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace {
// The page a plain text note is exported as: its text escaped, its breaks
// and blanks kept.
QByteArray textPage(const QString& text)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>"
           "<pre style=\"white-space: pre-wrap\">\n"
        + text.toHtmlEscaped().toUtf8() + "</pre></body></html>";
}
typedef QList<QPair<QByteArray, QByteArray>> StoredEntries;

// Writes an archive of entries whose names are any bytes (a NUL, bytes that
// are no UTF-8): each is added under a stand-in name of the same length,
// then the stand-ins are replaced in the archive's bytes, in its local
// headers and its directory alike.
bool writeRawArchive(const QString& path, const StoredEntries& entries)
{
    QFile::remove(path);
    QList<QPair<QByteArray, QByteArray>> standIns;
    {
        kavlo::Archive archive(path, kavlo::Archive::ZIP);
        for (int i = 0; i < entries.size(); ++i) {
            const QByteArray& name = entries.at(i).first;
            QByteArray standIn = "Q" + QByteArray::number(i) + "Z";
            if (standIn.size() > name.size())
                return false;
            standIn = standIn.leftJustified(name.size(), 'x');
            if (!archive.add(QString::fromLatin1(standIn), entries.at(i).second))
                return false;
            standIns.append(qMakePair(standIn, name));
        }
        if (!archive.close())
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray image = file.readAll();
    file.close();
    for (const auto& standIn : standIns) {
        if (standIn.first == standIn.second)
            continue;
        if (image.count(standIn.first) != 2)
            return false;
        image.replace(standIn.first, standIn.second);
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(image) == image.size();
}

// A page showing each name in order, as an img element's src.
QByteArray pageShowing(const QByteArrayList& references)
{
    QByteArray page = "<html><body>";
    for (const QByteArray& reference : references)
        page += "<img src=\"" + reference + "\">";
    return page + "</body></html>";
}

} // namespace

// Export of notes to files and of notes, categories and stores to folder
// trees; no stored name writes outside the chosen folder.
class TestZNoteExport : public ImportTest
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpImport(); }
    void init() { openStore(QStringLiteral("export-own")); }
    void cleanup() { closeStore(); }

    void refusedCalls();
    void exportTolvarNote_data();
    void exportTolvarNote();
    void exportWriteFails_data();
    void exportWriteFails();
    void exportOntoFullDisk_data();
    void exportOntoFullDisk();
    void pageOfArchiveWithoutPage();
    void storeTree();
    void categoryExports();
    void listByCategory();
    void hostileNames_data();
    void hostileNames();
    void hostileEntries();
    void pageKeepsFilesBeside();
    void pageFilesNeverHidden();
    void longNames();
    void roundTrip();
    void pageFailureLeavesNothing_data();
    void pageFailureLeavesNothing();
    void pageExportedAgain_data();
    void pageExportedAgain();
    void pageExportKeepsFilesBeside_data();
    void pageExportKeepsFilesBeside();
    void linkedTargetNotFollowed_data();
    void linkedTargetNotFollowed();
    void pageFilesNotWrittenKeepOldPage_data();
    void pageFilesNotWrittenKeepOldPage();
    void pageFailsAfterFilesPlaced_data();
    void pageFailsAfterFilesPlaced();
    void pageFileNamesLong();
    void pageFileNamesNumbered();
    void pageEntryNames_data();
    void pageEntryNames();
    void archiveReadInOnePass();
    void plainTextNotes();
};

void TestZNoteExport::refusedCalls()
{
    ZNoteImporter importer;
    ZNote* note = addNote(QStringLiteral("n"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>n</p>"));
    QVERIFY(note);
    const QString out = folder(QStringLiteral("refused"));
    QCOMPARE(importer.exportTolvarNote(nullptr, out + QStringLiteral("/x.znf")), -1);
    QCOMPARE(importer.exportTolvarNote(note, QString()), -1);
    ZNote loose;
    QCOMPARE(importer.exportTolvarNote(&loose, out + QStringLiteral("/x.znf")), -1);
    QCOMPARE(importer.exportNote(static_cast<ZNote*>(nullptr), out, 0), -1);
    QCOMPARE(importer.exportNote(note, out + QStringLiteral("/missing"), 0), -1);
    QCOMPARE(importer.exportNote(static_cast<ZNoteCategory*>(nullptr), out, 0), -1);
    QCOMPARE(importer.exportStore(nullptr, out, 16), -1);
    QCOMPARE(filesBelow(out), QStringList());
}

void TestZNoteExport::exportTolvarNote_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("dropArchive");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("archive copy") << "x.znf" << 1u << false << false << 0 << QStringList{"x.znf"};
    QTest::newRow("archive over existing file") << "x.znf" << 1u << true << false << 0 << QStringList{"x.znf"};
    // Only the picture the body shows goes with the page, in its folder.
    QTest::newRow("html page, its files beside")
        << "page.html" << 1u << false << false << 0 << QStringList{"page.html", "page_files/pic.jpg"};
    QTest::newRow("htm page over existing files")
        << "page.htm" << 1u << true << false << 0 << QStringList{"page.htm", "page_files/pic.jpg"};
    // Any other name is refused, and nothing is written.
    QTest::newRow("unsupported suffix") << "note.txt" << 1u << false << false << -1 << QStringList{};
    QTest::newRow("unsupported suffix keeps a file") << "note.txt" << 1u << true << false << -1
                                                      << QStringList{"note.txt"};
    QTest::newRow("zip suffix") << "notes.zip" << 1u << false << false << -1 << QStringList{};
    QTest::newRow("no suffix") << "meeting" << 1u << false << false << -1 << QStringList{};
    QTest::newRow("suffix in the middle") << "x.znf.txt" << 1u << false << false << -1 << QStringList{};
    // Endings count in any case.
    QTest::newRow("upper-case suffix") << "x.ZNF" << 1u << false << false << 0 << QStringList{"x.ZNF"};
    QTest::newRow("upper-case page")
        << "PAGE.HTML" << 1u << false << false << 0 << QStringList{"PAGE.HTML", "PAGE_files/pic.jpg"};
    QTest::newRow("mixed-case page, body in the row") << "row.Htm" << 2u << false << false << 0
                                                       << QStringList{"row.Htm"};
    QTest::newRow("body in the row as page") << "row.html" << 2u << false << false << 0 << QStringList{"row.html"};
    QTest::newRow("body in the row as archive") << "row.znf" << 2u << true << false << 0 << QStringList{"row.znf"};
    QTest::newRow("missing archive") << "x.znf" << 1u << false << true << -1 << QStringList{};
}

void TestZNoteExport::exportTolvarNote()
{
    QFETCH(QString, target);
    QFETCH(uint, type);
    QFETCH(bool, existing);
    QFETCH(bool, dropArchive);
    QFETCH(int, result);
    QFETCH(QStringList, files);

    const QString body = QStringLiteral("<p>Body <img src=\"pic.jpg\"> ü</p>");
    const QMap<QString, QByteArray> entries{{"pic.jpg", "JPEG bytes"}, {"sub/deep.png", "PNG bytes"}};
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, type, body,
                          type == ZNOTE_TYPE_ZNF ? entries : QMap<QString, QByteArray>());
    QVERIFY(note);
    if (dropArchive)
        QVERIFY(QFile::remove(archiveOf(note)));

    const QString out = folder(QStringLiteral("file"));
    const QString path = out + QLatin1Char('/') + target;
    if (existing) {
        // An earlier page over its picture, which it names.
        const bool page = target.endsWith(QLatin1String(".htm"));
        QVERIFY(writeFile(path, page ? "old content <img src=\"page_files/pic.jpg\">" : "old content"));
        if (page)
            QVERIFY(writeFile(out + QStringLiteral("/page_files/pic.jpg"), "old picture"));
    }

    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, path), result);
    QCOMPARE(filesBelow(out), files);
    if (existing && result != 0)
        QCOMPARE(readFile(path), QByteArray("old content"));
    if (files.isEmpty() || result != 0)
        return;

    const bool asArchive = target.endsWith(QLatin1String(".znf"), Qt::CaseInsensitive);
    if (asArchive && type == ZNOTE_TYPE_ZNF) {
        QCOMPARE(readFile(path), readFile(archiveOf(note)));
    } else if (asArchive) {
        QCOMPARE(ZZipEngine::getFileList(path), QStringList{"index.htm"});
        QCOMPARE(readFile(path + QStringLiteral("/index.htm")), textPage(body));
    } else if (type == ZNOTE_TYPE_ZNF) {
        QString page = body;
        page.replace(QLatin1String("\"pic.jpg\""), QStringLiteral("\"%1_files/pic.jpg\"").arg(QFileInfo(target).completeBaseName()));
        QCOMPARE(QString::fromUtf8(readFile(path)), page);
        // The chosen page is replaced, and with it the picture it shows.
        QCOMPARE(readFile(out + QStringLiteral("/%1_files/pic.jpg").arg(QFileInfo(target).completeBaseName())),
                 QByteArray("JPEG bytes"));
    } else {
        QCOMPARE(readFile(path), textPage(body));
    }
}

void TestZNoteExport::exportWriteFails_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("type");
    QTest::newRow("archive copy") << "x.znf" << 1u;
    QTest::newRow("html page") << "page.html" << 1u;
    QTest::newRow("body in the row as page") << "row.html" << 2u;
    QTest::newRow("body in the row as archive") << "row.znf" << 2u;
}

// A target that cannot be written (a folder has its name) fails the export,
// and nothing of the note is left beside it.
void TestZNoteExport::exportWriteFails()
{
    QFETCH(QString, target);
    QFETCH(uint, type);
    const QMap<QString, QByteArray> entries{{"pic.jpg", "JPEG bytes"}};
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, type, QStringLiteral("<p>Body <img src=\"pic.jpg\"></p>"),
                          type == ZNOTE_TYPE_ZNF ? entries : QMap<QString, QByteArray>());
    QVERIFY(note);
    const QString out = folder(QStringLiteral("blocked"));
    const QString path = out + QLatin1Char('/') + target;
    QVERIFY(QDir().mkpath(path));

    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, path), -1);
    QCOMPARE(filesBelow(out), QStringList());
    QVERIFY(QFileInfo(path).isDir());
}

void TestZNoteExport::exportOntoFullDisk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<uint>("type");
    QTest::newRow("archive copy") << "x.znf" << 1u;
    QTest::newRow("html page") << "page.html" << 1u;
    QTest::newRow("body in the row as page") << "row.html" << 2u;
    QTest::newRow("body in the row as archive") << "row.znf" << 2u;
    QTest::newRow("note into a folder") << "note" << 1u;
    QTest::newRow("text note into a folder") << "note" << 2u;
    QTest::newRow("selected notes") << "list" << 1u;
    QTest::newRow("category") << "category" << 1u;
    QTest::newRow("store") << "store" << 1u;
    QTest::newRow("single-note file into a folder") << "note" << 8u;
    QTest::newRow("single-note file among selected notes") << "list" << 8u;
}

// No file may grow past 1 KiB while a larger note is exported: each kind of
// export reports failure and the file it would have replaced stays as it was.
void TestZNoteExport::exportOntoFullDisk()
{
    QFETCH(QString, kind);
    QFETCH(uint, type);
    // Bytes that do not compress, so that neither page nor archive fits;
    // fewer than a write buffer holds, so a buffered write fails unseen.
    QByteArray noise(2048, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QString body = QStringLiteral("<p>Body <img src=\"pic.jpg\"> %1</p>").arg(QString::fromLatin1(noise.toHex()));
    ZNoteCategory* work = addCategory(QStringLiteral("Work"));
    QVERIFY(work);
    ZNote* note = type == ZNOTE_TYPE_SINGLE
                      ? addSingleNote(body, {{"pic.jpg", noise}})
                      : addNote(QStringLiteral("Note"), kind == QLatin1String("category") ? work : nullptr, type,
                                body,
                                type == ZNOTE_TYPE_ZNF ? QMap<QString, QByteArray>{{"pic.jpg", noise}}
                                                       : QMap<QString, QByteArray>());
    QVERIFY(note);
    const QString out = folder(QStringLiteral("full"));
    const QString uid = note->getUid();
    const QString page = type != ZNOTE_TYPE_TEXT ? QStringLiteral("/index.htm")
                                                 : QLatin1Char('/') + uid + QStringLiteral(".txt");
    // The file the export writes, and the folder of the note's files.
    QString target = out + QLatin1Char('/') + kind;
    QString noteFolder = out;
    if (kind == QLatin1String("note") || kind == QLatin1String("list")) {
        noteFolder = out + QLatin1Char('/') + uid;
        target = noteFolder + page;
    } else if (kind == QLatin1String("store")) {
        const QString root = ZPathGuard::fileName(m_store->getRootCategory()->getName(), QStringLiteral("root"));
        noteFolder = out + QLatin1Char('/') + root + QLatin1Char('/') + uid;
        target = noteFolder + page;
    } else if (kind == QLatin1String("category")) {
        // A category goes into a folder of its own that must not exist
        // yet: there is no old file, and none may be left.
        noteFolder = out + QStringLiteral("/Work/") + uid;
        target.clear();
    }
    if (!target.isEmpty())
        QVERIFY(writeFile(target, "old content"));
    const QStringList before = filesBelow(noteFolder);

    ZNoteImporter importer;
    int result = 0;
    {
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        if (kind == QLatin1String("note"))
            result = importer.exportNote(note, out, 0);
        else if (kind == QLatin1String("list"))
            result = importer.exportNote(QList<ZNote*>{note}, out, 16);
        else if (kind == QLatin1String("category"))
            result = importer.exportNote(work, out, 17);
        else if (kind == QLatin1String("store"))
            result = importer.exportStore(m_store, out, 16);
        else
            result = importer.exportTolvarNote(note, target);
    }
    QVERIFY(result < 0);
    QCOMPARE(filesBelow(noteFolder), before);
    if (!target.isEmpty())
        QCOMPARE(readFile(target), QByteArray("old content"));
}

// A page is asked for, but the note's archive holds none: nothing is
// written and the export fails.
void TestZNoteExport::pageOfArchiveWithoutPage()
{
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>Body</p>"),
                          {{"pic.jpg", "JPEG bytes"}});
    QVERIFY(note);
    QByteArray zip;
    QVERIFY(ZZipEngine::compressContentToArchive(zip, "JPEG bytes", QStringLiteral("pic.jpg")));
    QVERIFY(writeFile(archiveOf(note), zip));
    QCOMPARE(ZZipEngine::getFileList(archiveOf(note)), QStringList{"pic.jpg"});

    const QString out = folder(QStringLiteral("nopage"));
    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, out + QStringLiteral("/page.html")), -1);
    QCOMPARE(filesBelow(out), QStringList());
}

void TestZNoteExport::storeTree()
{
    // root: Loose; Work: Plan (text in the row), Report, Gone (archive
    // missing); Work/Sub: Deep; a second Work: Other; Empty.
    ZNote* loose = addNote(QStringLiteral("Loose"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>loose</p>"),
                           {{"a.jpg", "A"}});
    ZNoteCategory* work = addCategory(QStringLiteral("Work"));
    ZNoteCategory* sub = addCategory(QStringLiteral("Sub"), work);
    ZNoteCategory* work2 = addCategory(QStringLiteral("Work"));
    QVERIFY(addCategory(QStringLiteral("Empty")));
    ZNote* plan = addNote(QStringLiteral("Plan"), work, ZNOTE_TYPE_TEXT, QStringLiteral("plain\ntext"));
    ZNote* report = addNote(QStringLiteral("Report"), work, ZNOTE_TYPE_ZNF, QStringLiteral("<p>report</p>"));
    ZNote* gone = addNote(QStringLiteral("Gone"), work, ZNOTE_TYPE_ZNF, QStringLiteral("<p>gone</p>"));
    ZNote* deep = addNote(QStringLiteral("Deep"), sub, ZNOTE_TYPE_ZNF, QStringLiteral("<p>deep</p>"));
    ZNote* other = addNote(QStringLiteral("Other"), work2, ZNOTE_TYPE_ZNF, QStringLiteral("<p>other</p>"));
    QVERIFY(loose && work && sub && work2 && plan && report && gone && deep && other);
    QVERIFY(QFile::remove(archiveOf(gone)));

    const QString out = folder(QStringLiteral("tree"));
    ZNoteImporter importer;
    // The note without its archive makes the export incomplete, the rest
    // is written.
    QCOMPARE(importer.exportStore(m_store, out, 16), -1);
    const QString alone = folder(QStringLiteral("gone"));
    QCOMPARE(importer.exportNote(gone, alone, 0), -1);
    QCOMPARE(filesBelow(alone), QStringList());

    const QString rootName = m_store->getRootCategory()->getName();
    QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{rootName});
    const QString top = out + QLatin1Char('/') + rootName;
    QVERIFY(QFileInfo(top + QStringLiteral("/Empty")).isDir());

    // The same-name siblings went to distinct folders, in either order.
    const QString workA = top + QStringLiteral("/Work");
    const QString workB = top + QStringLiteral("/Work (2)");
    const bool firstIsWork = QFileInfo(workA + QLatin1Char('/') + report->getUid()).isDir();
    const QString workDir = firstIsWork ? workA : workB;
    const QString work2Dir = firstIsWork ? workB : workA;

    QCOMPARE(filesBelow(top + QLatin1Char('/') + loose->getUid()), (QStringList{"a.jpg", "index.htm"}));
    QStringList workFiles{plan->getUid() + QLatin1Char('/') + plan->getUid() + QStringLiteral(".txt"),
                          report->getUid() + QStringLiteral("/index.htm"),
                          QStringLiteral("Sub/") + deep->getUid() + QStringLiteral("/index.htm")};
    workFiles.sort();
    QCOMPARE(filesBelow(workDir), workFiles);
    QCOMPARE(filesBelow(work2Dir), QStringList{other->getUid() + QStringLiteral("/index.htm")});
    QCOMPARE(readFile(workDir + QLatin1Char('/') + plan->getUid() + QLatin1Char('/') + plan->getUid()
                      + QStringLiteral(".txt")),
             QByteArray("plain\ntext"));
    QCOMPARE(readFile(workDir + QLatin1Char('/') + report->getUid() + QStringLiteral("/index.htm")),
             QByteArray("<p>report</p>"));
    // The note without an archive left nothing behind.
    QVERIFY(!QFileInfo::exists(workDir + QLatin1Char('/') + gone->getUid()));
}

void TestZNoteExport::categoryExports()
{
    ZNoteCategory* work = addCategory(QStringLiteral("Work"));
    ZNoteCategory* sub = addCategory(QStringLiteral("Sub"), work);
    ZNote* plan = addNote(QStringLiteral("Plan"), work, ZNOTE_TYPE_TEXT, QStringLiteral("plan"));
    ZNote* untitled = addNote(QString(), work, ZNOTE_TYPE_TEXT, QStringLiteral("untitled"));
    ZNote* deep = addNote(QStringLiteral("Deep"), sub, ZNOTE_TYPE_ZNF, QStringLiteral("<p>deep</p>"));
    QVERIFY(work && sub && plan && untitled && deep);

    ZNoteImporter importer;
    // Without flag 1 the sub-category stays out; flag 2 names text files by title.
    const QString out = folder(QStringLiteral("category"));
    QCOMPARE(importer.exportNote(work, out, 2 | 16), 0);
    QStringList files{QStringLiteral("Work/") + plan->getUid() + QStringLiteral("/Plan.txt"),
                      QStringLiteral("Work/") + untitled->getUid() + QLatin1Char('/') + untitled->getUid()
                          + QStringLiteral(".txt")};
    files.sort();
    QCOMPARE(filesBelow(out), files);

    // A category folder that exists already is not exported into.
    QCOMPARE(importer.exportNote(work, out, 17), -1);
    QCOMPARE(filesBelow(out), files);

    const QString withSubs = folder(QStringLiteral("category"));
    QCOMPARE(importer.exportNote(work, withSubs + QStringLiteral("/made/on/demand"), 17), 0);
    QVERIFY(filesBelow(withSubs).contains(QStringLiteral("made/on/demand/Work/Sub/") + deep->getUid()
                                          + QStringLiteral("/index.htm")));
}

void TestZNoteExport::listByCategory()
{
    ZNoteCategory* work = addCategory(QStringLiteral("Work"));
    ZNote* a = addNote(QStringLiteral("A"), work, ZNOTE_TYPE_ZNF, QStringLiteral("<p>a</p>"));
    ZNote* b = addNote(QStringLiteral("B"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>b</p>"));
    ZNote* orphan = addNote(QStringLiteral("Orphan"), work, ZNOTE_TYPE_ZNF, QStringLiteral("<p>o</p>"));
    // A single-note file opened in the window has no category of the store.
    ZNote* single = addSingleNote(QStringLiteral("<p>single</p>"), {{"pic.jpg", "JPEG bytes"}});
    QVERIFY(a && b && orphan && single);
    orphan->setCategoryId(QStringLiteral("no-such-category"));

    const QString out = folder(QStringLiteral("list"));
    ZNoteImporter importer;
    QCOMPARE(importer.exportNote(QList<ZNote*>{a, b, orphan, single}, out, 4 | 16), 0);
    const QString rootName = ZPathGuard::fileName(m_store->getRootCategory()->getName(), QStringLiteral("root"));
    QStringList files{QStringLiteral("Work/") + a->getUid() + QStringLiteral("/index.htm"),
                      rootName + QLatin1Char('/') + b->getUid() + QStringLiteral("/index.htm"),
                      orphan->getUid() + QStringLiteral("/index.htm"),
                      single->getUid() + QStringLiteral("/index.htm"),
                      single->getUid() + QStringLiteral("/pic.jpg")};
    files.sort();
    QCOMPARE(filesBelow(out), files);
    QCOMPARE(readFile(out + QLatin1Char('/') + single->getUid() + QStringLiteral("/index.htm")),
             QByteArray("<p>single</p>"));
    QCOMPARE(readFile(out + QLatin1Char('/') + single->getUid() + QStringLiteral("/pic.jpg")),
             QByteArray("JPEG bytes"));

    // A refused entry counts -1 in the sum; the others still go out.
    const QString out2 = folder(QStringLiteral("list"));
    QCOMPARE(importer.exportNote(QList<ZNote*>{a, nullptr}, out2, 16), -1);
    QCOMPARE(filesBelow(out2), QStringList{a->getUid() + QStringLiteral("/index.htm")});
}

void TestZNoteExport::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe"); // empty: the uid
    QTest::newRow("separator") << "a/b" << "a_b";
    QTest::newRow("parent") << ".." << "";
    QTest::newRow("current") << "." << "";
    QTest::newRow("climb") << "../../escape" << ".._.._escape";
    QTest::newRow("colon and friends") << "x:y*?\"<>|z" << "x_y______z";
    QTest::newRow("backslash") << "..\\..\\w" << ".._.._w";
    QTest::newRow("control") << QStringLiteral("a\x01\tb") << "a__b";
    // File systems allow 255 bytes: long names are cut by their UTF-8 form,
    // at a whole character.
    QTest::newRow("long CJK") << QString(100, QChar(0x4e2d)) << QString(80, QChar(0x4e2d));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("long emoji") << QStringLiteral("a") + emoji.repeated(70) << QStringLiteral("a") + emoji.repeated(59);
    QTest::newRow("long latin") << QString(300, QLatin1Char('x')) << QString(240, QLatin1Char('x'));
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
}

void TestZNoteExport::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);

    ZNoteCategory* category = addCategory(name);
    ZNote* note = addNote(name, category, ZNOTE_TYPE_TEXT, QStringLiteral("text"));
    QVERIFY(category && note);

    const QString sandbox = folder(QStringLiteral("sandbox"));
    const QString out = sandbox + QStringLiteral("/in/out");
    ZNoteImporter importer;
    QCOMPARE(importer.exportNote(category, out, 2 | 16), 0);
    QCOMPARE(importer.exportNote(QList<ZNote*>{note}, out + QStringLiteral("/list"), 4 | 2), 0);

    const QString folderName = safe.isEmpty() ? category->getUid() : safe;
    const QString fileName = (safe.isEmpty() ? note->getUid() : safe) + QStringLiteral(".txt");
    QStringList expected{folderName + QLatin1Char('/') + note->getUid() + QLatin1Char('/') + fileName,
                         QStringLiteral("list/") + folderName + QLatin1Char('/') + note->getUid()
                             + QLatin1Char('/') + fileName};
    expected.sort();
    QCOMPARE(filesBelow(out), expected);
    // Nothing beside the chosen folder.
    QCOMPARE(filesBelow(sandbox).size(), 2);
}

void TestZNoteExport::hostileEntries()
{
    ZNote* note = addNote(QStringLiteral("N"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>n</p>"),
                          {{"../x", "climb"},
                           {"sub/../../y", "climb"},
                           {"/abs", "absolute"},
                           {"c:/drive", "drive"},
                           {"ok.jpg", "fine"}});
    QVERIFY(note);
    QVERIFY(ZZipEngine::getFileList(archiveOf(note)).contains(QStringLiteral("../x")));

    const QString sandbox = folder(QStringLiteral("entries"));
    const QString out = sandbox + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out));
    ZNoteImporter importer;
    QCOMPARE(importer.exportNote(note, out, 16), 0);
    QCOMPARE(filesBelow(sandbox), (QStringList{QStringLiteral("out/") + note->getUid() + QStringLiteral("/index.htm"),
                                               QStringLiteral("out/") + note->getUid() + QStringLiteral("/ok.jpg")}));

    const QString page = folder(QStringLiteral("entries")) + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(page));
    QCOMPARE(importer.exportTolvarNote(note, page + QStringLiteral("/page.html")), 0);
    QCOMPARE(filesBelow(QFileInfo(page).path()), QStringList{"out/page.html"});

    // A note folder that is a link to elsewhere is not written through.
    const QString linked = folder(QStringLiteral("linked"));
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(elsewhere, linked + QLatin1Char('/') + note->getUid()));
    QCOMPARE(importer.exportNote(note, linked, 16), -1);
    QCOMPARE(filesBelow(elsewhere), QStringList());
}

// An archive from elsewhere whose entries are named like files of the
// target folder: the page is written, the files beside it stay as they were.
void TestZNoteExport::pageKeepsFilesBeside()
{
    ZNote* note = addNote(QStringLiteral("Received"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>page</p>"),
                          {{".bashrc", "rm -rf ~"}, {"other.htm", "replaced"}, {"sub/deep.png", "replaced"},
                           {"new.png", "new picture"}});
    QVERIFY(note);
    const QString home = folder(QStringLiteral("home"));
    const QMap<QString, QByteArray> before{{".bashrc", "alias ll='ls -l'"}, {"other.htm", "my page"},
                                           {"sub/deep.png", "my picture"}};
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QVERIFY(writeFile(home + QLatin1Char('/') + it.key(), it.value()));
    // A link in the folder is not written through either.
    const QString elsewhere = folder(QStringLiteral("elsewhere")) + QStringLiteral("/target");
    QVERIFY(QFile::link(elsewhere, home + QStringLiteral("/new.png")));

    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, home + QStringLiteral("/note.htm")), 0);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QCOMPARE(readFile(home + QLatin1Char('/') + it.key()), it.value());
    QCOMPARE(readFile(home + QStringLiteral("/note.htm")), QByteArray("<p>page</p>"));
    QVERIFY(!QFileInfo::exists(elsewhere));
}

// A received note whose entries are named like hidden files and folders of
// a home folder: the page's folder holds what the body shows, under plain
// names, and nothing hidden is made.
void TestZNoteExport::pageFilesNeverHidden()
{
    const QString body = QStringLiteral(
        "<p><img src=\".config/autostart/evil.desktop\"><a href='.ssh/authorized_keys'>k</a>"
        "<img src=./pic.jpg><img SRC=\"a/x.png\"><img src=\"b/x.png\"><img src=\"my%20pic.png\">"
        "<img src=\".hidden.png\"><img src=\"pic.jpg\"><img src=\"http://example.invalid/pic.jpg\"></p>");
    ZNote* note = addNote(QStringLiteral("Received"), nullptr, ZNOTE_TYPE_ZNF, body,
                          {{".config/autostart/evil.desktop", "[Desktop Entry]"},
                           {".ssh/authorized_keys", "ssh-rsa AAAA"},
                           {"pic.jpg", "JPEG"},
                           {"a/x.png", "A"},
                           {"b/x.png", "B"},
                           {"my pic.png", "blank"},
                           {".hidden.png", "hidden"},
                           {"unused.png", "not shown"}});
    QVERIFY(note);
    const QString home = folder(QStringLiteral("home"));
    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, home + QStringLiteral("/note.htm")), 0);
    const QStringList files = filesBelow(home);
    QCOMPARE(files, (QStringList{"note.htm", "note_files/authorized_keys", "note_files/evil.desktop",
                                 "note_files/hidden.png", "note_files/my pic.png", "note_files/pic.jpg",
                                 "note_files/x-2.png", "note_files/x.png"}));
    QCOMPARE(readFile(home + QStringLiteral("/note_files/x.png")), QByteArray("A"));
    QCOMPARE(readFile(home + QStringLiteral("/note_files/x-2.png")), QByteArray("B"));
    QCOMPARE(readFile(home + QStringLiteral("/note_files/evil.desktop")), QByteArray("[Desktop Entry]"));
    QCOMPARE(QString::fromUtf8(readFile(home + QStringLiteral("/note.htm"))),
             QStringLiteral("<p><img src=\"note_files/evil.desktop\"><a href='note_files/authorized_keys'>k</a>"
                            "<img src=note_files/pic.jpg><img SRC=\"note_files/x.png\"><img src=\"note_files/x-2.png\">"
                            "<img src=\"note_files/my%20pic.png\"><img src=\"note_files/hidden.png\">"
                            "<img src=\"note_files/pic.jpg\"><img src=\"http://example.invalid/pic.jpg\"></p>"));

    // A page named with a leading dot still gets a folder that is not hidden.
    const QString other = folder(QStringLiteral("home"));
    QCOMPARE(importer.exportTolvarNote(note, other + QStringLiteral("/.page.html")), 0);
    for (const QString& file : filesBelow(other)) {
        if (file != QLatin1String(".page.html"))
            QVERIFY2(!file.startsWith(QLatin1Char('.')) && !file.contains(QLatin1String("/.")), qPrintable(file));
    }
    QVERIFY(QFileInfo(other + QStringLiteral("/page_files/pic.jpg")).isFile());
}

// Long CJK names and names that clash: a store export holds every note, and
// a category it cannot write is told to the caller.
void TestZNoteExport::longNames()
{
    const QString cjk(100, QChar(0x6587));
    ZNoteCategory* first = addCategory(cjk);
    ZNoteCategory* second = addCategory(cjk);
    ZNoteCategory* deep = addCategory(cjk + QStringLiteral("/../.."), first);
    QVERIFY(first && second && deep);
    QList<ZNote*> notes;
    for (ZNoteCategory* category : {first, second, deep, static_cast<ZNoteCategory*>(nullptr)})
        notes << addNote(cjk, category, ZNOTE_TYPE_TEXT, QStringLiteral("text"));
    QVERIFY(!notes.contains(nullptr));

    const QString out = folder(QStringLiteral("long"));
    ZNoteImporter importer;
    QSignalSpy missing(&importer, &ZNoteImporter::categoryNotExported);
    QCOMPARE(importer.exportStore(m_store, out, 16), 0);
    QCOMPARE(missing.count(), 0);
    const QStringList files = filesBelow(out);
    for (ZNote* note : qAsConst(notes)) {
        QVERIFY2(files.filter(note->getUid() + QLatin1Char('/')).size() == 1, qPrintable(files.join('\n')));
    }
    for (const QString& file : files) {
        for (const QString& part : file.split(QLatin1Char('/')))
            QVERIFY(part.toUtf8().size() <= 255);
    }
    QCOMPARE(importer.exportNote(notes.first(), out, 2), 0);

    // A category whose folder is taken already is missing, and said so.
    const QString again = folder(QStringLiteral("again"));
    const QString root = ZPathGuard::fileName(m_store->getRootCategory()->getName(), QStringLiteral("root"));
    const QString taken = again + QLatin1Char('/') + root + QLatin1Char('/') + ZPathGuard::fileName(cjk, QString());
    QVERIFY(QDir().mkpath(taken));
    QVERIFY(importer.exportStore(m_store, again, 16) < 0);
    QCOMPARE(missing.count(), 1);
    ZNoteCategory* refused = missing.first().at(0).value<ZNoteCategory*>();
    QVERIFY(refused == first || refused == second);
    QCOMPARE(missing.first().at(1).toString(), taken);
}

void TestZNoteExport::roundTrip()
{
    ZNoteCategory* work = addCategory(QStringLiteral("Work"));
    ZNoteCategory* sub = addCategory(QStringLiteral("Sub"), work);
    ZNote* pic = addNote(QStringLiteral("Picture"), work, ZNOTE_TYPE_ZNF,
                         QStringLiteral("<p>pic <img src=\"p.png\"></p>"), {{"p.png", "PNG"}});
    ZNote* text = addNote(QStringLiteral("Text"), sub, ZNOTE_TYPE_TEXT, QStringLiteral("line 1\nline <2>"));
    ZNote* top = addNote(QStringLiteral("Top"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>top</p>"));
    QVERIFY(work && sub && pic && text && top);

    const QString out = folder(QStringLiteral("trip"));
    ZNoteImporter importer;
    QCOMPARE(importer.exportStore(m_store, out, 16), 0);

    // Into a second store: the same notes under the same uids, the
    // categories rebuilt from the folders.
    const QString otherFolder = folder(QStringLiteral("OtherStore"));
    ZNoteStore other;
    QVERIFY(StoreFixture::createStore(other, otherFolder + QStringLiteral("/index.zns")));
    QVERIFY(other.loadDb());
    QFileInfo tree(out + QLatin1Char('/') + m_store->getRootCategory()->getName());
    QCOMPARE(importer.evalImportFileSum(tree, 1), 3);
    QCOMPARE(importer.importFile(tree, other.getRootCategory(), 1 | 2), 3);

    ZNote* pic2 = other.loadNote(pic->getUid());
    ZNote* text2 = other.loadNote(text->getUid());
    ZNote* top2 = other.loadNote(top->getUid());
    QVERIFY(pic2 && text2 && top2);
    QCOMPARE(pic2->getContent(true), pic->getContent(true));
    QCOMPARE(readFile(other.getStoreRootPath() + QStringLiteral("/notes/") + pic->getUid()
                      + QStringLiteral(".znf/p.png")),
             QByteArray("PNG"));
    QCOMPARE(text2->getContent(true), QStringLiteral("line 1\nline <2>"));
    QCOMPARE(text2->getContentType(), uint(ZNOTE_TYPE_TEXT));
    QCOMPARE(top2->getCategoryId(), other.getRootCategory()->getUid());
    ZNoteCategory* work2 = other.loadCategory(pic2->getCategoryId());
    ZNoteCategory* sub2 = other.loadCategory(text2->getCategoryId());
    QVERIFY(work2 && sub2);
    QCOMPARE(work2->getName(), QStringLiteral("Work"));
    QCOMPARE(sub2->getName(), QStringLiteral("Sub"));
    QCOMPARE(sub2->getParentUid(), work2->getUid());
    other.closeDb();
}

void TestZNoteExport::pageFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("files"); // what stands where the page's files go
    QTest::addColumn<bool>("oldPage");
    QTest::newRow("a link to another folder") << "link" << false;
    QTest::newRow("a link to another folder, over an old page") << "link" << true;
    QTest::newRow("a link that leads nowhere") << "dangling" << false;
    QTest::newRow("a file") << "file" << true;
    // The files go in, then the page cannot be written: they go again.
    QTest::newRow("the page's name taken by a folder") << "page folder" << false;
}

// A page whose files cannot be written beside it fails as a whole: no page
// is left (an older one stays as it was), no files folder the export made,
// and nothing lands where a link points.
void TestZNoteExport::pageFailureLeavesNothing()
{
    QFETCH(QString, files);
    QFETCH(bool, oldPage);
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>Body <img src=\"pic.jpg\"></p>"),
                          {{"pic.jpg", "JPEG bytes"}});
    QVERIFY(note);
    const QString out = folder(QStringLiteral("page"));
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    const QString page = out + QStringLiteral("/meeting.htm");
    const QString filesFolder = out + QStringLiteral("/meeting_files");
    if (oldPage)
        QVERIFY(writeFile(page, "old page"));
    if (files == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, filesFolder));
    else if (files == QLatin1String("dangling"))
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/gone"), filesFolder));
    else if (files == QLatin1String("file"))
        QVERIFY(writeFile(filesFolder, "a file"));
    else if (files == QLatin1String("page folder"))
        QVERIFY(QDir().mkpath(page));
    // Everything below the folder, folders and links too.
    const auto entriesBelow = [](const QString& root) {
        QStringList entries;
        QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(root).relativeFilePath(it.next());
        entries.sort();
        return entries;
    };
    const QStringList before = entriesBelow(out);

    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, page), -1);
    QCOMPARE(entriesBelow(out), before);
    QCOMPARE(entriesBelow(elsewhere), QStringList());
    if (oldPage)
        QCOMPARE(readFile(page), QByteArray("old page"));
    else if (files != QLatin1String("page folder"))
        QVERIFY(!QFileInfo::exists(page));
    QCOMPARE(QFileInfo(filesFolder).isSymLink(), files == QLatin1String("link") || files == QLatin1String("dangling"));

    // Where nothing is in the way, the same export is whole.
    const QString clear = folder(QStringLiteral("page"));
    QCOMPARE(importer.exportTolvarNote(note, clear + QStringLiteral("/meeting.htm")), 0);
    QCOMPARE(filesBelow(clear), (QStringList{"meeting.htm", "meeting_files/pic.jpg"}));
}

void TestZNoteExport::pageExportedAgain_data()
{
    QTest::addColumn<QString>("earlier");   // "note": the same note, "other": another one, "folder": files only
    QTest::addColumn<QString>("oldPicture"); // the picture the earlier page showed
    QTest::addColumn<QString>("picture");    // the picture the note shows now
    QTest::newRow("the same note, its picture changed") << "note" << "pic.jpg" << "pic.jpg";
    QTest::newRow("the same note, its picture renamed") << "note" << "pic.jpg" << "photo.png";
    QTest::newRow("another note, a picture of the same name") << "other" << "pic.jpg" << "pic.jpg";
    QTest::newRow("another note, other pictures") << "other" << "a.png" << "b.png";
    QTest::newRow("a files folder without its page") << "folder" << "pic.jpg" << "pic.jpg";
}

// A page exported where an earlier one stands: afterwards the page and every
// file it names are the note's now; other files stay. A files folder without
// its page is left alone.
void TestZNoteExport::pageExportedAgain()
{
    QFETCH(QString, earlier);
    QFETCH(QString, oldPicture);
    QFETCH(QString, picture);
    const auto bodyShowing = [](const QString& name) { return QStringLiteral("<p><img src=\"%1\"></p>").arg(name); };
    const QString out = folder(QStringLiteral("again"));
    const QString page = out + QStringLiteral("/page.htm");
    ZNoteImporter importer;

    ZNote* note = nullptr;
    if (earlier == QLatin1String("folder")) {
        QVERIFY(writeFile(out + QStringLiteral("/page_files/") + oldPicture, "old picture"));
        note = addNote(QStringLiteral("Note"), nullptr, ZNOTE_TYPE_ZNF, bodyShowing(picture), {{picture, "new picture"}});
    } else {
        ZNote* first = addNote(QStringLiteral("First"), nullptr, ZNOTE_TYPE_ZNF, bodyShowing(oldPicture),
                               {{oldPicture, "old picture"}});
        QVERIFY(first);
        QCOMPARE(importer.exportTolvarNote(first, page), 0);
        QCOMPARE(readFile(out + QStringLiteral("/page_files/") + oldPicture), QByteArray("old picture"));
        if (earlier == QLatin1String("note")) {
            // The note's picture is changed (or another shown) after the export.
            QVERIFY(ZZipEngine::updateContentToArchive(archiveOf(first), bodyShowing(picture).toUtf8(),
                                                       QStringLiteral("index.htm")));
            QVERIFY(ZZipEngine::appendContentToArchive(archiveOf(first), "new picture", picture));
            note = first;
        } else {
            note = addNote(QStringLiteral("Second"), nullptr, ZNOTE_TYPE_ZNF, bodyShowing(picture),
                           {{picture, "new picture"}});
        }
    }
    QVERIFY(note);

    if (earlier == QLatin1String("folder")) {
        // A folder standing without its page is nobody's export to replace:
        // the export is refused and the folder kept as it is.
        QCOMPARE(importer.exportTolvarNote(note, page), -1);
        QCOMPARE(filesBelow(out), (QStringList{QStringLiteral("page_files/") + oldPicture}));
        QCOMPARE(readFile(out + QStringLiteral("/page_files/") + oldPicture), QByteArray("old picture"));
        return;
    }
    QCOMPARE(importer.exportTolvarNote(note, page), 0);
    QStringList expected{"page.htm", QStringLiteral("page_files/") + picture};
    if (oldPicture != picture) {
        // A file the page no longer names is not the export's to take away.
        expected << QStringLiteral("page_files/") + oldPicture;
        expected.sort();
        QCOMPARE(readFile(out + QStringLiteral("/page_files/") + oldPicture), QByteArray("old picture"));
    }
    QCOMPARE(filesBelow(out), expected);
    QCOMPARE(readFile(out + QStringLiteral("/page_files/") + picture), QByteArray("new picture"));
    QCOMPARE(QString::fromUtf8(readFile(page)), bodyShowing(QStringLiteral("page_files/") + picture));
    // No folder of the export's own is left beside the page.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"page.htm", "page_files"}));
}

void TestZNoteExport::pageExportKeepsFilesBeside_data()
{
    QTest::addColumn<QString>("inFolder");  // what stands as pic.jpg in project_files: "", "file" or "folder"
    QTest::addColumn<QString>("placedAs");  // the name the note's picture gets there; "" when the export fails
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("oldPage");   // the page project.htm before the export
    const QString namesPicture = QStringLiteral("old page <img src=\"project_files/pic.jpg\">");
    QTest::newRow("an earlier picture of that name") << "file" << "pic.jpg" << false << namesPicture;
    QTest::newRow("no picture there yet") << "" << "pic.jpg" << false << namesPicture;
    QTest::newRow("a folder of the user's of that name") << "folder" << "pic-2.jpg" << false << namesPicture;
    QTest::newRow("the picture does not fit on the disk") << "file" << "" << true << namesPicture;
    // Only a file the old page names is the export's to replace; one of the
    // user's of the same name stays and the picture takes a numbered name.
    QTest::newRow("a file of the user's with the name of a note entry, not named by the old page")
        << "file" << "pic-2.jpg" << false << "old page <img src=\"project_files/budget.xlsx\">";
    QTest::newRow("the old page names a file of that name in another folder")
        << "file" << "pic-2.jpg" << false << "old page <img src=\"other_files/pic.jpg\">";
    QTest::newRow("the old page names pic.jpg by a link, percent-encoded")
        << "file" << "pic.jpg" << false << "old page <a href='./project_files/%70ic.jpg'>the picture</a>";
}

// A note's page exported over an earlier page, as the user agreed to: the
// files the page names are the note's now, and every other file and folder
// beside them stays as it was. A failed export changes nothing.
void TestZNoteExport::pageExportKeepsFilesBeside()
{
    QFETCH(QString, inFolder);
    QFETCH(QString, placedAs);
    QFETCH(bool, diskFull);
    QFETCH(QString, oldPage);
    QByteArray picture = "new picture";
    if (diskFull) {
        picture = QByteArray(4096, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
    }
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, ZNOTE_TYPE_ZNF,
                          QStringLiteral("<p>Plan <img src=\"pic.jpg\"></p>"), {{"pic.jpg", picture}});
    QVERIFY(note);
    const QString out = folder(QStringLiteral("project"));
    const QString page = out + QStringLiteral("/project.htm");
    QVERIFY(writeFile(page, oldPage.toUtf8()));
    QVERIFY(writeFile(out + QStringLiteral("/project_files/budget.xlsx"), "the budget"));
    QVERIFY(writeFile(out + QStringLiteral("/project_files/drafts/letter.odt"), "a letter"));
    QVERIFY(QDir().mkpath(out + QStringLiteral("/project_files/empty")));
    if (inFolder == QLatin1String("file"))
        QVERIFY(writeFile(out + QStringLiteral("/project_files/pic.jpg"), "old picture"));
    else if (inFolder == QLatin1String("folder"))
        QVERIFY(writeFile(out + QStringLiteral("/project_files/pic.jpg/notes.txt"), "the user's notes"));
    // Every entry below the folder, folders too, with the bytes of its files.
    const auto contents = [](const QString& root) {
        QMap<QString, QByteArray> entries;
        QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries.insert(QDir(root).relativeFilePath(path),
                           QFileInfo(path).isDir() ? QByteArray("<folder>") : readFile(path));
        }
        return entries;
    };
    const QMap<QString, QByteArray> before = contents(out);

    ZNoteImporter importer;
    int result = 0;
    if (diskFull) {
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        result = importer.exportTolvarNote(note, page);
    } else {
        result = importer.exportTolvarNote(note, page);
    }
    if (placedAs.isEmpty()) {
        QCOMPARE(result, -1);
        QCOMPARE(contents(out), before);
        return;
    }
    QCOMPARE(result, 0);
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("project.htm"),
                    QStringLiteral("<p>Plan <img src=\"project_files/%1\"></p>").arg(placedAs).toUtf8());
    expected.insert(QStringLiteral("project_files/") + placedAs, picture);
    QCOMPARE(contents(out), expected);
}

void TestZNoteExport::linkedTargetNotFollowed_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("page with pictures over a link to a file") << "page.htm" << 1u << false;
    QTest::newRow("page without pictures over a link to a file") << "plain.html" << 1u << false;
    QTest::newRow("page over a link that leads nowhere") << "page.htm" << 1u << true;
    QTest::newRow("archive copy over a link to a file") << "copy.znf" << 1u << false;
    QTest::newRow("page of a body in the row over a link") << "row.html" << 2u << false;
    QTest::newRow("archive of a body in the row over a link") << "row.znf" << 2u << true;
}

// The chosen name is a symbolic link: the export is refused, the link stays
// as it was and nothing is written where it leads.
void TestZNoteExport::linkedTargetNotFollowed()
{
    QFETCH(QString, target);
    QFETCH(uint, type);
    QFETCH(bool, dangling);
    const bool pictures = target != QLatin1String("plain.html");
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, type,
                          pictures ? QStringLiteral("<p><img src=\"pic.jpg\"></p>") : QStringLiteral("<p>plain</p>"),
                          type == ZNOTE_TYPE_ZNF ? QMap<QString, QByteArray>{{"pic.jpg", "JPEG bytes"}}
                                                 : QMap<QString, QByteArray>());
    QVERIFY(note);
    const QString out = folder(QStringLiteral("linked"));
    const QString elsewhere = folder(QStringLiteral("elsewhere")) + QStringLiteral("/theirs.txt");
    if (!dangling)
        QVERIFY(writeFile(elsewhere, "their file"));
    const QString path = out + QLatin1Char('/') + target;
    QVERIFY(QFile::link(elsewhere, path));

    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, path), -1);
    QCOMPARE(QFileInfo(path).symLinkTarget(), elsewhere);
    if (dangling)
        QVERIFY(!QFileInfo::exists(elsewhere));
    else
        QCOMPARE(readFile(elsewhere), QByteArray("their file"));
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{target});
}

void TestZNoteExport::pageFilesNotWrittenKeepOldPage_data()
{
    QTest::addColumn<QStringList>("large"); // the pictures that cannot be written
    QTest::addColumn<bool>("oldPage");
    QTest::newRow("every picture, over an old page") << QStringList{"a.png", "b.png"} << true;
    QTest::newRow("the last picture, over an old page") << QStringList{"b.png"} << true;
    QTest::newRow("the first picture, over an old page") << QStringList{"a.png"} << true;
    QTest::newRow("the last picture, no page yet") << QStringList{"b.png"} << false;
}

// The page fits on the disk, a picture it shows does not: the export fails,
// and an old page of that name and the files it showed stay as they were.
void TestZNoteExport::pageFilesNotWrittenKeepOldPage()
{
    QFETCH(QStringList, large);
    QFETCH(bool, oldPage);
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QMap<QString, QByteArray> pictures{{"a.png", "small A"}, {"b.png", "small B"}};
    for (const QString& name : large)
        pictures[name] = noise;
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, ZNOTE_TYPE_ZNF,
                          QStringLiteral("<p><img src=\"a.png\"><img src=\"b.png\"></p>"), pictures);
    QVERIFY(note);
    const QString out = folder(QStringLiteral("keep"));
    const QString page = out + QStringLiteral("/page.htm");
    if (oldPage) {
        QVERIFY(writeFile(page, "old page"));
        QVERIFY(writeFile(out + QStringLiteral("/page_files/a.png"), "old A"));
        QVERIFY(writeFile(out + QStringLiteral("/page_files/b.png"), "old B"));
    }
    const auto contents = [](const QString& root) {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(root).relativeFilePath(path), readFile(path));
        }
        return files;
    };
    const QMap<QString, QByteArray> before = contents(out);

    ZNoteImporter importer;
    {
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        QCOMPARE(importer.exportTolvarNote(note, page), -1);
    }
    QCOMPARE(contents(out), before);
}

void TestZNoteExport::pageFailsAfterFilesPlaced_data()
{
    QTest::addColumn<QStringList>("pictures"); // the pictures the new page shows
    QTest::newRow("the names of the earlier files") << QStringList{"a.png", "b.png"};
    QTest::newRow("one earlier name, one new") << QStringList{"a.png", "c.png"};
    QTest::newRow("new names only") << QStringList{"c.png", "d.png"};
}

// The page cannot be put in place after the new files took theirs: the
// earlier page and every file beside it are as they were, and nothing of
// the export is left beside them.
void TestZNoteExport::pageFailsAfterFilesPlaced()
{
    QFETCH(QStringList, pictures);
    const auto bodyShowing = [](const QStringList& names) {
        QString body;
        for (const QString& name : names)
            body += QStringLiteral("<img src=\"%1\">").arg(name);
        return QStringLiteral("<p>%1</p>").arg(body);
    };
    const QString out = folder(QStringLiteral("placed"));
    const QString page = out + QStringLiteral("/page.htm");
    ZNoteImporter importer;
    ZNote* first = addNote(QStringLiteral("First"), nullptr, ZNOTE_TYPE_ZNF, bodyShowing({"a.png", "b.png"}),
                           {{"a.png", "old A"}, {"b.png", "old B"}});
    QVERIFY(first);
    QCOMPARE(importer.exportTolvarNote(first, page), 0);
    QVERIFY(writeFile(out + QStringLiteral("/page_files/mine.txt"), "the user's"));
    QMap<QString, QByteArray> files;
    for (const QString& name : pictures)
        files.insert(name, "new " + name.toUtf8());
    ZNote* second = addNote(QStringLiteral("Second"), nullptr, ZNOTE_TYPE_ZNF, bodyShowing(pictures), files);
    QVERIFY(second);
    QMap<QString, QByteArray> before;
    for (const QString& file : filesBelow(out))
        before.insert(file, readFile(out + QLatin1Char('/') + file));

    QStringList committed;
    ZFileWriter::setCommitFault([&](const QString& path) {
        committed << path;
        return QFileInfo(path).fileName() == QLatin1String("page.htm");
    });
    const int result = importer.exportTolvarNote(second, page);
    ZFileWriter::setCommitFault(nullptr);
    QCOMPARE(result, -1);
    QCOMPARE(committed.size(), 1);

    QMap<QString, QByteArray> after;
    for (const QString& file : filesBelow(out))
        after.insert(file, readFile(out + QLatin1Char('/') + file));
    QCOMPARE(after, before);
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"page.htm", "page_files"}));
}

// A picture whose name is longer than a file system allows is written under
// a shorter name with its ending, and the page shows it.
void TestZNoteExport::pageFileNamesLong()
{
    const QString latin = QString(300, QLatin1Char('p')) + QStringLiteral(".png");
    const QString cjk = QString(100, QChar(0x6587)) + QStringLiteral(".jpg");
    const QString pair = QString::fromUcs4(U"\U0001F600").repeated(80) + QStringLiteral(".gif");
    ZNote* note = addNote(QStringLiteral("Note"), nullptr, ZNOTE_TYPE_ZNF,
                          QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"><img src=\"%3\"></p>")
                              .arg(latin, cjk, pair),
                          {});
    QVERIFY(note);
    const QList<QPair<QString, QByteArray>> pictures{{latin, "latin"}, {cjk, "cjk"}, {pair, "pair"}};
    for (const auto& picture : pictures)
        QVERIFY2(ZZipEngine::appendContentToArchive(archiveOf(note), picture.second, picture.first),
                 picture.second.constData());
    const QString out = folder(QStringLiteral("long-pictures"));
    const QString page = out + QStringLiteral("/page.htm");
    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, page), 0);

    const QStringList files = filesBelow(out);
    QCOMPARE(files.size(), 4);
    for (const QString& file : files) {
        for (const QString& part : file.split(QLatin1Char('/')))
            QVERIFY2(part.toUtf8().size() <= 255, qPrintable(part));
    }
    // Each src of the page leads to the picture's bytes.
    const QString written = QString::fromUtf8(readFile(page));
    QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""));
    QStringList shown;
    for (auto it = src.globalMatch(written); it.hasNext();) {
        const QString path = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        shown << QString::fromUtf8(readFile(out + QLatin1Char('/') + path)) + QLatin1Char(' ')
                     + QFileInfo(path).suffix();
    }
    QCOMPARE(shown, (QStringList{"latin png", "cjk jpg", "pair gif"}));
}

// Many pictures of one name are numbered with a bounded number of names
// looked at each, each name once, whatever names are taken already.
void TestZNoteExport::pageFileNamesNumbered()
{
    const int count = 5000;
    QSet<QString> taken{"x-3.png", "x-10.png"};
    ZPageFileNames names(taken);
    QSet<QString> given;
    for (int i = 0; i < count; ++i)
        given.insert(names.give(QStringLiteral("folder%1/X.png").arg(i)).toLower());
    QCOMPARE(given.size(), count);
    QVERIFY(given.contains(QStringLiteral("x.png")));
    QVERIFY(given.contains(QStringLiteral("x-2.png")));
    QVERIFY(!given.contains(QStringLiteral("x-3.png")));
    QVERIFY(given.contains(QStringLiteral("x-%1.png").arg(count + 2)));
    QVERIFY2(names.tries() <= 2 * count + taken.size(), qPrintable(QString::number(names.tries())));
}

// Entries whose names are no file names (a NUL, bytes that are no UTF-8,
// folders, a climb, a very long name, names alike once made safe) are
// written under safe names beside the page, which shows each of them; the
// note's other picture goes out too, and a folder export of the note
// writes what it can name.
void TestZNoteExport::pageEntryNames_data()
{
    QTest::addColumn<QByteArrayList>("names");      // stored names
    QTest::addColumn<QByteArrayList>("references"); // how the page names each
    QTest::addColumn<QStringList>("files");         // the files they become
    QTest::addColumn<int>("folderResult");          // of the note's folder export
    const QByteArray nul("a\0b.png", 7);
    QTest::newRow("NUL") << QByteArrayList{nul} << QByteArrayList{"a%00b.png"} << QStringList{"a_b.png"} << 0;
    QTest::newRow("NUL first") << QByteArrayList{QByteArray("\0ab.png", 7)} << QByteArrayList{"%00ab.png"}
                               << QStringList{"_ab.png"} << 0;
    QTest::newRow("no UTF-8, percent-encoded")
        << QByteArrayList{"p\xff\xfe.png"} << QByteArrayList{"p%FF%FE.png"} << QStringList{"p__.png"} << 0;
    QTest::newRow("no UTF-8, as it is")
        << QByteArrayList{"p\xff\xfe.png"} << QByteArrayList{"p\xff\xfe.png"} << QStringList{"p__.png"} << 0;
    QTest::newRow("climb") << QByteArrayList{"../x.png"} << QByteArrayList{"../x.png"} << QStringList{"x.png"} << 0;
    QTest::newRow("deep climb") << QByteArrayList{"a/../../../x.png"} << QByteArrayList{"a/../../../x.png"}
                                << QStringList{"x.png"} << 0;
    QTest::newRow("folders") << QByteArrayList{"a/b.png"} << QByteArrayList{"a/b.png"} << QStringList{"b.png"} << 0;
    QTest::newRow("absolute") << QByteArrayList{"/etc/x.png"} << QByteArrayList{"/etc/x.png"}
                              << QStringList{"x.png"} << 0;
    QTest::newRow("backslashes") << QByteArrayList{"..\\..\\w.png"} << QByteArrayList{"..\\..\\w.png"}
                                 << QStringList{"_.._w.png"} << 0;
    QTest::newRow("only dots") << QByteArrayList{"a/.."} << QByteArrayList{"a/.."} << QStringList{"file"} << 0;
    const QByteArray longName = QByteArray(3000, 'n') + ".png";
    QTest::newRow("very long") << QByteArrayList{longName} << QByteArrayList{longName}
                               << QStringList{QString(196, QLatin1Char('n')) + QStringLiteral(".png")} << -1;
    QTest::newRow("alike once safe")
        << QByteArrayList{nul, "a_b.png", "a:b.png", "c/a_b.png", "A_B.png"}
        << QByteArrayList{"a%00b.png", "a_b.png", "a:b.png", "c/a_b.png", "A_B.png"}
        << QStringList{"a_b.png", "a_b-2.png", "a_b-3.png", "a_b-4.png", "A_B-5.png"} << 0;
    // Read as text both are "p\uFFFD.png": the page's percent-encoded
    // references tell them apart byte for byte.
    QTest::newRow("alike as text")
        << QByteArrayList{"p\xff.png", "p\xfe.png"} << QByteArrayList{"p%FE.png", "p%FF.png"}
        << QStringList{"p_.png", "p_-2.png"} << 0;
}

void TestZNoteExport::pageEntryNames()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArrayList, references);
    QFETCH(QStringList, files);
    QFETCH(int, folderResult);

    ZNote* note = addNote(QStringLiteral("Received"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>x</p>"));
    QVERIFY(note);
    // The note's own picture is shown last and stored first, the hostile
    // entries between the page and it.
    StoredEntries entries{{"ok.png", "ok"}};
    QMap<QByteArray, QByteArray> dataOf;
    for (int i = 0; i < names.size(); ++i) {
        entries.append(qMakePair(names.at(i), "data " + QByteArray::number(i)));
        dataOf.insert(names.at(i), entries.last().second);
    }
    entries.append(qMakePair(QByteArray("index.htm"), pageShowing(references + QByteArrayList{"ok.png"})));
    QVERIFY(writeRawArchive(archiveOf(note), entries));

    const QString out = folder(QStringLiteral("names")) + QStringLiteral("/in");
    QVERIFY(QDir().mkpath(out));
    const QString page = out + QStringLiteral("/page.htm");
    ZNoteImporter importer;
    QCOMPARE(importer.exportTolvarNote(note, page), 0);

    // Nothing lands beside the chosen folder.
    QStringList expected{QStringLiteral("in/page.htm"), QStringLiteral("in/page_files/ok.png")};
    for (const QString& file : files)
        expected << QStringLiteral("in/page_files/") + file;
    expected.sort();
    QCOMPARE(filesBelow(QFileInfo(out).path()), expected);

    // Each picture of the page, in its order, leads to its entry's bytes
    // under the file name it was given.
    const QString written = QString::fromUtf8(readFile(page));
    QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""));
    QStringList shown;
    QList<QByteArray> bytes;
    for (auto it = src.globalMatch(written); it.hasNext();) {
        const QString path = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        shown << path;
        bytes << readFile(out + QLatin1Char('/') + path);
    }
    QStringList expectedShown;
    QList<QByteArray> expectedBytes;
    for (int i = 0; i < files.size(); ++i) {
        expectedShown << QStringLiteral("page_files/") + files.at(i);
        // The page names them in its own order: the i-th reference's
        // entry, found by its bytes once percent-decoded.
        const QByteArray stored = QByteArray::fromPercentEncoding(references.at(i));
        expectedBytes << dataOf.value(dataOf.contains(stored) ? stored : references.at(i));
    }
    expectedShown << QStringLiteral("page_files/ok.png");
    expectedBytes << "ok";
    QCOMPARE(shown, expectedShown);
    QCOMPARE(bytes, expectedBytes);

    // The note as a folder: every entry that names a file below it is
    // written, the others are left out, and the export goes on (a name
    // longer than the file system takes is not written: the export is not
    // whole).
    const QString tree = folder(QStringLiteral("tree"));
    QCOMPARE(importer.exportNote(note, tree, 16), folderResult);
    const QStringList treeFiles = filesBelow(tree);
    QVERIFY2(treeFiles.contains(note->getUid() + QStringLiteral("/ok.png")), qPrintable(treeFiles.join('\n')));
    QVERIFY2(treeFiles.contains(note->getUid() + QStringLiteral("/index.htm")), qPrintable(treeFiles.join('\n')));
    // Each under its entry's name: a name cut short at a NUL names no file.
    QSet<QString> entryNames{QStringLiteral("index.htm"), QStringLiteral("ok.png")};
    for (const QByteArray& name : names)
        entryNames.insert(QString::fromUtf8(name.constData(), name.size()));
    for (const QString& file : treeFiles) {
        QVERIFY2(file.startsWith(note->getUid() + QLatin1Char('/')), qPrintable(file));
        QVERIFY2(entryNames.contains(file.mid(note->getUid().size() + 1)), qPrintable(file));
    }
}

// Exporting a note of many pictures reads its archive in one pass: twice
// the pictures take about twice the reads, not four times (a look-up of
// each entry by name from the archive's start would).
void TestZNoteExport::archiveReadInOnePass()
{
    ZNoteImporter importer;
    QList<qint64> pageReads;
    QList<qint64> folderReads;
    for (int count : {150, 300}) {
        ZNote* note = addNote(QStringLiteral("Pictures"), nullptr, ZNOTE_TYPE_ZNF, QStringLiteral("<p>x</p>"));
        QVERIFY(note);
        StoredEntries entries;
        QByteArrayList references;
        for (int i = 0; i < count; ++i) {
            entries.append(qMakePair(QByteArray("picture") + QByteArray::number(i) + ".png", QByteArray::number(i)));
            references << entries.last().first;
        }
        entries.append(qMakePair(QByteArray("index.htm"), pageShowing(references)));
        QVERIFY(writeRawArchive(archiveOf(note), entries));

        const QString out = folder(QStringLiteral("many"));
        qint64 before = kavlo::Archive::zipReads();
        QCOMPARE(importer.exportTolvarNote(note, out + QStringLiteral("/page.htm")), 0);
        pageReads << kavlo::Archive::zipReads() - before;
        QCOMPARE(filesBelow(out + QStringLiteral("/page_files")).size(), count);

        before = kavlo::Archive::zipReads();
        QCOMPARE(importer.exportNote(note, out, 16), 0);
        folderReads << kavlo::Archive::zipReads() - before;
        QCOMPARE(filesBelow(out + QLatin1Char('/') + note->getUid()).size(), count + 1);
    }
    const QString counts = QStringLiteral("page %1 -> %2, folder %3 -> %4")
                               .arg(pageReads.at(0)).arg(pageReads.at(1)).arg(folderReads.at(0)).arg(folderReads.at(1));
    QVERIFY2(pageReads.at(0) > 0 && pageReads.at(1) <= pageReads.at(0) * 5 / 2, qPrintable(counts));
    QVERIFY2(folderReads.at(0) > 0 && folderReads.at(1) <= folderReads.at(0) * 5 / 2, qPrintable(counts));
}

// A plain text note leaves as text: a text file in a note folder (the pool,
// category and store exports), a page that shows it with its breaks when a
// page is asked for; and a note folder's text comes back byte for byte.
void TestZNoteExport::plainTextNotes()
{
    const QString text = QString::fromUtf8("\nfirst line\r\n\tindented <b>not bold</b> & more\n\n  two blanks ü 日本\n");
    ZNote* note = addNote(QStringLiteral("Plain"), nullptr, ZNOTE_TYPE_TEXT, text);
    QVERIFY(note);
    const QString uid = note->getUid();

    // As the object pool exports: grouped by category.
    const QString pool = folder(QStringLiteral("pool"));
    ZNoteImporter importer;
    QCOMPARE(importer.exportNote(QList<ZNote*>{note}, pool, 20), 0);
    const QString out = pool + QLatin1Char('/') + ZPathGuard::fileName(m_store->getRootCategory()->getName(), QString());
    QCOMPARE(filesBelow(out), QStringList{uid + QLatin1Char('/') + uid + QStringLiteral(".txt")});
    QCOMPARE(readFile(out + QLatin1Char('/') + uid + QLatin1Char('/') + uid + QStringLiteral(".txt")), text.toUtf8());

    // As a page: escaped, inside a block that keeps breaks and blanks.
    const QString page = folder(QStringLiteral("page")) + QStringLiteral("/plain.htm");
    QCOMPARE(importer.exportTolvarNote(note, page), 0);
    const QByteArray html = readFile(page);
    QCOMPARE(html, textPage(text));
    QVERIFY(html.contains("&lt;b&gt;not bold&lt;/b&gt; &amp; more\n\n  two blanks"));
    QVERIFY(html.contains("charset=UTF-8"));

    // Back into another store: the same text, still a plain text note.
    const QString otherFolder = folder(QStringLiteral("OtherStore"));
    ZNoteStore other;
    QVERIFY(StoreFixture::createStore(other, otherFolder + QStringLiteral("/index.zns")));
    QVERIFY(other.loadDb());
    QFileInfo noteFolder(out + QLatin1Char('/') + uid);
    QCOMPARE(importer.importFile(noteFolder, other.getRootCategory(), 0), 1);
    ZNote* back = other.loadNote(uid);
    QVERIFY(back);
    QCOMPARE(back->getContent(true), text);
    QCOMPARE(back->getContentType(), uint(ZNOTE_TYPE_TEXT));
    other.closeDb();
}

QTEST_GUILESS_MAIN(TestZNoteExport)
#include "tst_znoteexport.moc"

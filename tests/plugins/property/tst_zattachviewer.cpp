// The attachments box: attaching files under a free, clean name, deleting
// and opening them, and refusing addresses that lead out of the store's
// attachments folder.
#include "propertyfixture.h"

#include "zattachfiles.h"
#include "zattachviewer.h"
#include "zextwidget.h"
#include "zlogcapture.h"
#include "zrecordingurlopener.h"

#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTextDocumentFragment>

using namespace PropertyFixture;

namespace {

// An unopenable file reads as "(missing)" rather than as empty bytes, so a failed comparison shows
// whether the file was absent or had the wrong content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The parent folders are made first because init() removes the attachments folder before each
// test. Opening for writing truncates an existing file, and a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestZAttachViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void attach_data();
    void attach();
    void deleteRecord_data();
    void deleteRecord();
    void open_data();
    void open();
    void drops();
    void pasteFileAndAddress();
    void browse();
    void rowsAfterTheStoreAdds();
    void rowsTellAttachmentsApart_data();
    void rowsTellAttachmentsApart();

private:
    QString attachments() const { return ZAttachFiles::folder(m_store); }
    QString source(const QString& name) const { return m_dir.path() + QStringLiteral("/src/") + name; }

    // The folder is removed when the test object is destroyed, which comes after cleanupTestCase()
    // has closed the stores inside it.
    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    ZNote* m_note = nullptr;
    ZAttachViewer* m_panel = nullptr;
    // Stands in for message boxes and file choosers: it collects warnings and captions and answers
    // with openFile. It lives for the whole run, so a test that counts warnings must clear them
    // first.
    CatalogFixture::Dialogs* m_dialogs = nullptr;
};

// The application folder is set up before a store is opened in it. A failed check here makes Qt
// Test skip all the test functions, so they may rely on m_store being set.
void TestZAttachViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_store = CatalogFixture::openNewStore(m_dir, QStringLiteral("attach"));
    QVERIFY(m_store);
    m_dialogs = new CatalogFixture::Dialogs;
}

void TestZAttachViewer::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
}

// Qt Test calls this before every data row, not just once per function. A new note means
// recordsOf() for its uid starts out empty, although the store keeps the records of earlier rows.
void TestZAttachViewer::init()
{
    // Files left by an earlier row would occupy names and change the outcome: a leftover
    // report.pdf would turn the expected report.pdf into report_1.pdf.
    QDir(attachments()).removeRecursively();
    ZNoteCategory* category = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("c"));
    m_note = CatalogFixture::addNote(m_store, category, QStringLiteral("note"));
    QVERIFY(m_note);
    m_panel = new ZAttachViewer;
    // Rows are redrawn after a delay; zero keeps the wait short, but tests still have to let the
    // event loop run, hence QTRY_COMPARE on rows().
    m_panel->setRedrawDelays(0, 0);
    // These connections carry records written straight to the store to the panel, so the tests can
    // exercise the same path as a change made elsewhere.
    connect(m_store, &ZNoteStore::extDataAdded, m_panel, &ZExtDataPanel::onExtDataAdded);
    connect(m_store, &ZNoteStore::extDataDeleted, m_panel, &ZExtDataPanel::onExtDataDeleted);
    // Sets the uid under which the panel files whatever is attached next. The list is empty
    // because the note has no records yet.
    m_panel->setExtDataList(m_note->getUid(), {});
}

void TestZAttachViewer::cleanup()
{
    delete m_panel;
    // No event loop runs between tests, so objects released with deleteLater() are destroyed here
    // instead of lingering into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "DIR" and "MISSING" in sourceName are markers that attach() turns into a folder and a path that
// does not exist. The existing column may list several names separated by commas.
void TestZAttachViewer::attach_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("existing");  // a file already in the folder
    QTest::addColumn<QString>("recorded");  // a record of another note whose file has not come yet
    QTest::addColumn<bool>("attached");
    QTest::addColumn<QString>("stored");

    QTest::newRow("new name") << "report.pdf" << "" << "" << true << "report.pdf";
    // The number goes before the extension: report.pdf is taken, so the copy becomes report_1.pdf.
    QTest::newRow("clash takes a free name") << "report.pdf" << "report.pdf" << "" << true << "report_1.pdf";
    // Counting goes on until a name is free: notes and notes_1 both exist, which leaves notes_2.
    // With no extension the number simply ends the name.
    QTest::newRow("clash with the first free name taken too") << "notes" << "notes,notes_1" << "" << true << "notes_2";
    // A name counts as taken when a record points to it, even with no file in the folder.
    // Otherwise the other note's file, on arriving, would meet a different file under its name.
    QTest::newRow("name of a record whose file is still to come") << "minutes.pdf" << "" << "minutes.pdf" << true
                                                                  << "minutes_1.pdf";
    // Each of #, ?, % and the control character becomes one underscore, and the extension stays.
    // The first three have a meaning of their own in a URL, and the name ends up inside the
    // record's address.
    QTest::newRow("unsafe characters") << "a#b?c%d\x01.txt" << "" << "" << true << "a_b_c_d_.txt";
    QTest::newRow("unreadable source (a folder)") << "DIR" << "" << "" << false << "";
    QTest::newRow("missing source") << "MISSING" << "" << "" << false << "";
}

// Prepares the source, the occupied names and the foreign record, attaches once, then compares the
// record, the copied bytes and the older files. The older files hold other bytes than the source,
// so an overwrite would show.
void TestZAttachViewer::attach()
{
    QFETCH(QString, sourceName);
    QFETCH(QString, existing);
    QFETCH(QString, recorded);
    QFETCH(bool, attached);
    QFETCH(QString, stored);

    QString path;
    if (sourceName == QLatin1String("DIR")) {
        path = source(QStringLiteral("a folder"));
        QVERIFY(QDir().mkpath(path));
    } else if (sourceName == QLatin1String("MISSING")) {
        path = source(QStringLiteral("gone.txt"));
    } else {
        path = source(sourceName);
        QVERIFY(writeFile(path, "new content"));
    }
    for (const QString& name : existing.split(QLatin1Char(','), Qt::SkipEmptyParts))
        QVERIFY(writeFile(attachments() + QLatin1Char('/') + name, "older file " + name.toUtf8()));
    ZExtData other;
    if (!recorded.isEmpty()) {
        other.setType(ZEXTDATA_ATTACHMENT);
        other.setName(recorded);
        other.setSrc(QStringLiteral("another-note"));
        other.setDest(QStringLiteral("note://tolvarnote/attachments/") + recorded);
        QVERIFY(m_store->insertExtData(&other));
    }
    const QString otherUid = other.getUid();
    // Runs on every way out, including a failed check and the early return. Without it the foreign
    // record would stay in the shared store and keep its name taken for later rows. The uid is
    // captured by value, and an empty one means there is nothing to delete.
    const auto dropOther = qScopeGuard([this, otherUid] {
        if (!otherUid.isEmpty())
            QVERIFY(m_store->deleteExtData(otherUid));
    });

    QCOMPARE(m_panel->attachLocalFile(path), attached);
    const QStringList records = recordsOf(m_store, m_note->getUid());
    if (!attached) {
        QCOMPARE(records, QStringList());
        // A failed attach must not leave a partial or empty copy behind: the folder holds just as
        // many files as before.
        QCOMPARE(QDir(attachments()).entryList(QDir::Files).size(), existing.split(',', Qt::SkipEmptyParts).size());
        return;
    }
    QCOMPARE(records, QStringList{QStringLiteral("6 %1 note://tolvarnote/attachments/%1").arg(stored)});
    QCOMPARE(readAll(attachments() + QLatin1Char('/') + stored), QByteArray("new content"));
    // The files that were there are untouched.
    for (const QString& name : existing.split(QLatin1Char(','), Qt::SkipEmptyParts))
        QCOMPARE(readAll(attachments() + QLatin1Char('/') + name), "older file " + name.toUtf8());
}

// fileGoes tells whether victim.txt in the attachments folder disappears, refused whether a
// warning is logged. They differ for a file already gone: nothing is removed, yet the address is a
// proper one and brings no warning.
void TestZAttachViewer::deleteRecord_data()
{
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("fileGoes");
    QTest::addColumn<bool>("refused");

    QTest::newRow("its own file") << "note://tolvarnote/attachments/victim.txt" << true << false;
    QTest::newRow("file already gone") << "note://tolvarnote/attachments/never-there.txt" << false << false;
    // This address stands for the store root itself, the folder that holds the database.
    QTest::newRow("parent folder") << "note://tolvarnote/attachments/.." << false << true;
    // %2F decodes to a slash, giving ../victim.txt, a file that really exists beside the folder. A
    // check made only on the undecoded text would see a single harmless-looking name.
    QTest::newRow("encoded traversal") << "note://tolvarnote/attachments/..%2Fvictim.txt" << false << true;
    // %5C decodes to a backslash, which separates folders on Windows, so it has to be refused like
    // the slash.
    QTest::newRow("encoded backslash") << "note://tolvarnote/attachments/..%5Cvictim.txt" << false << true;
    // With no name after the last slash the address means the attachments folder as a whole.
    QTest::newRow("empty name") << "note://tolvarnote/attachments/" << false << true;
}

// Whatever the address, the record itself goes; only the file removal depends on it. Both victim
// files are written anew for each row, so a deletion in one row cannot hide one in the next.
void TestZAttachViewer::deleteRecord()
{
    QFETCH(QString, dest);
    QFETCH(bool, fileGoes);
    QFETCH(bool, refused);

    // One file in the attachments folder, one beside it in the store root.
    const QString inside = attachments() + QStringLiteral("/victim.txt");
    const QString outside = m_store->getStoreRootPath() + QStringLiteral("/victim.txt");
    QVERIFY(writeFile(inside, "inside"));
    QVERIFY(writeFile(outside, "outside"));

    const QString uid = addRecord(m_store, m_note->getUid(), ZEXTDATA_ATTACHMENT, QStringLiteral("x"), dest);
    QVERIFY(!uid.isEmpty());
    ZLogCapture log;
    // The delete action finds its record through the uid in its data, so the uid must be set
    // before the trigger.
    m_panel->delAction()->setData(uid);
    m_panel->delAction()->trigger();

    QCOMPARE(recordsOf(m_store, m_note->getUid()), QStringList());
    QCOMPARE(QFileInfo::exists(inside), !fileGoes);
    QCOMPARE(readAll(outside), QByteArray("outside"));
    // The database still being there shows that the ".." row did not remove the store root.
    QVERIFY(QFileInfo::exists(m_store->getStoreRootPath() + QStringLiteral("/index.zns")));
    QCOMPARE(log.has(ZLogging::WarnLevel, QStringLiteral("attachment refused:")), refused);
}

// A file that is gone, or that no program opens, is told; an opened one
// says nothing.
void TestZAttachViewer::open_data()
{
    // opens says whether the address is handed to the desktop, desktopOpens what the desktop
    // answers. With no program for the file the first is true and the second false, and the user
    // is told.
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("told");

    QTest::newRow("attachment") << "note://tolvarnote/attachments/photo.png" << true << true << "";
    QTest::newRow("no program for it") << "note://tolvarnote/attachments/photo.png" << false << true
                                       << "no program to open this kind of file";
    QTest::newRow("missing attachment") << "note://tolvarnote/attachments/nothing.png" << true << false
                                        << "its file is missing";
    // The target, index.zns in the store root, does exist, so the refusal must come from the name
    // and not from a missing file. The expected wording checks that.
    QTest::newRow("store database by traversal") << "note://tolvarnote/attachments/..%2Findex.zns" << true
                                                 << false << "names no file";
    QTest::newRow("dot dot") << "note://tolvarnote/attachments/.." << true << false << "names no file";
}

void TestZAttachViewer::open()
{
    QFETCH(QString, link);
    QFETCH(bool, desktopOpens);
    QFETCH(bool, opens);
    QFETCH(QString, told);

    QVERIFY(writeFile(attachments() + QStringLiteral("/photo.png"), "png"));
    // The link carries no store of its own, so the default store is set to the one whose folder
    // holds photo.png.
    ZNoteSession::getInstance()->setDefaultStore(m_store);
    ZRecordingUrlOpener opener;
    opener.answer = desktopOpens;
    m_dialogs->warnings.clear();
    m_panel->onLinkActivated(link);
    QCOMPARE(opener.opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opener.opened.first(), QUrl::fromLocalFile(attachments() + QStringLiteral("/photo.png")));
    if (told.isEmpty()) {
        QVERIFY2(m_dialogs->warnings.isEmpty(), qPrintable(m_dialogs->warnings.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(m_dialogs->warnings.size(), 1);
        QVERIFY2(m_dialogs->warnings.first().contains(told), qPrintable(m_dialogs->warnings.first()));
    }
}

// One drop attaches at most 32 files, taken in the order given: of drop00 to drop39, drop31 is
// stored and drop32 is not. The limit holds per drop, since the next drop still adds a 33rd
// attachment.
void TestZAttachViewer::drops()
{
    QList<QUrl> files;
    for (int i = 0; i < 40; ++i) {
        const QString path = source(QStringLiteral("drop%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(writeFile(path, QByteArray::number(i)));
        files << QUrl::fromLocalFile(path);
    }
    drop(m_panel, urlData(files));
    QCOMPARE(recordsOf(m_store, m_note->getUid(), ZEXTDATA_ATTACHMENT).size(), 32);
    QVERIFY(QFileInfo::exists(attachments() + QStringLiteral("/drop31.txt")));
    QVERIFY(!QFileInfo::exists(attachments() + QStringLiteral("/drop32.txt")));

    // A local file and a web address: an attachment and a web link.
    QVERIFY(writeFile(source(QStringLiteral("mixed.txt")), "m"));
    // The URLs of one drop are sorted by kind: the local file is copied as an attachment, and the
    // web address becomes a link named after its host.
    drop(m_panel, urlData({QUrl::fromLocalFile(source(QStringLiteral("mixed.txt"))),
                           QUrl(QStringLiteral("https://example.com/page"))}));
    QCOMPARE(recordsOf(m_store, m_note->getUid(), ZEXTDATA_ATTACHMENT).size(), 33);
    QCOMPARE(recordsOf(m_store, m_note->getUid(), ZEXTDATA_WEBLINK),
             QStringList{"5 example.com https://example.com/page"});

    // Text, HTML and pictures add nothing.
    drop(m_panel, textData(QStringLiteral("https://example.org")));
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<a href='https://example.org'>x</a>"));
    drop(m_panel, html);
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    drop(m_panel, image);
    // 32 files, then one file and one web link, make 34. The three drops just above must leave
    // that number unchanged.
    QCOMPARE(recordsOf(m_store, m_note->getUid()).size(), 34);
}

void TestZAttachViewer::pasteFileAndAddress()
{
    QVERIFY(writeFile(source(QStringLiteral("pasted.txt")), "p"));
    QGuiApplication::clipboard()->setText(QUrl::fromLocalFile(source(QStringLiteral("pasted.txt"))).toString()
                                          + QStringLiteral("\nhttps://kavlo.org/x"));
    QTest::keyClick(m_panel, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(recordsOf(m_store, m_note->getUid()),
             QStringList({"5 kavlo.org https://kavlo.org/x", "6 pasted.txt note://tolvarnote/attachments/pasted.txt"}));
}

void TestZAttachViewer::browse()
{
    QVERIFY(writeFile(source(QStringLiteral("chosen.png")), "c"));
    m_dialogs->openFile = source(QStringLiteral("chosen.png"));
    m_panel->browseAction()->trigger();
    QCOMPARE(m_dialogs->captions.last(), QStringLiteral("Attach Local File..."));
    QCOMPARE(recordsOf(m_store, m_note->getUid()).size(), 1);
    // With no file chosen, as when the dialog is cancelled, the second trigger adds no record and
    // the count stays at 1.
    m_dialogs->openFile.clear();
    m_panel->browseAction()->trigger();
    QCOMPARE(recordsOf(m_store, m_note->getUid()).size(), 1);
}

// Only attachments of the current uid become rows; rename keeps the file.
void TestZAttachViewer::rowsAfterTheStoreAdds()
{
    QVERIFY(writeFile(source(QStringLiteral("row.txt")), "r"));
    addRecord(m_store, m_note->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("web"), QStringLiteral("https://x.org"));
    addRecord(m_store, QStringLiteral("other"), ZEXTDATA_ATTACHMENT, QStringLiteral("o"),
              QStringLiteral("note://tolvarnote/attachments/o"));
    QVERIFY(m_panel->attachLocalFile(source(QStringLiteral("row.txt"))));
    // The store's signal only schedules a redraw, so the check runs the event loop until the row
    // appears. The web link and the other note's attachment are in the store by then and must not
    // add rows.
    QTRY_COMPARE(m_panel->rows().size(), 1);
    ZExtWidget* row = m_panel->rows().first();
    // Emitting the signal by hand takes the place of a user finishing an edit; userData() carries
    // the uid of the record to rename.
    emit row->commitEdit(QStringLiteral("Renamed"), row->userData());
    const QStringList records = recordsOf(m_store, m_note->getUid(), ZEXTDATA_ATTACHMENT);
    QCOMPARE(records, QStringList{"6 Renamed note://tolvarnote/attachments/row.txt"});
    QVERIFY(QFileInfo::exists(attachments() + QStringLiteral("/row.txt")));
}

// Rows of a note's attachments that would show one name each show a name
// of their own; a row's name committed unchanged leaves its record as it
// was. The records hold "name>file" (file: the name the dest ends in).
void TestZAttachViewer::rowsTellAttachmentsApart_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("shown");
    // The same visible word in two encodings: here the a with diaeresis is one character, below it
    // is a plain a followed by a combining mark. QString's == treats the two as different.
    const QString kaese = QString::fromUtf8("K\xC3\xA4se Bericht");
    const QString decomposed = QString::fromUtf8("Ka\xCC\x88se Bericht");
    // The row whose file bears the shown name keeps it bare, and the other adds its file name in
    // brackets.
    QTest::newRow("one name, two files") << QStringList{kaese + ".txt>" + kaese + ".txt", kaese + ".txt>" + kaese + "_2.txt"}
                                         << QStringList{kaese + ".txt", kaese + ".txt (" + kaese + "_2.txt)"};
    QTest::newRow("names of their own") << QStringList{"a.txt>a.txt", "b.txt>a_1.txt"}
                                        << QStringList{"a.txt", "b.txt"};
    // The two names look alike, so they count as a clash although their characters differ. Neither
    // file is called by the shown name, so both rows get the file name added.
    QTest::newRow("composed and decomposed letters") << QStringList{kaese + ".txt>a.txt", decomposed + ".txt>b.txt"}
                                                     << QStringList{kaese + ".txt (a.txt)", decomposed + ".txt (b.txt)"};
    // All three records point to one file, so the file name cannot tell them apart and the later
    // rows are numbered from 2.
    QTest::newRow("one name, one file") << QStringList{"x.txt>x.txt", "x.txt>x.txt", "x.txt>x.txt"}
                                        << QStringList{"x.txt", "x.txt (2)", "x.txt (3)"};
    // "x.txt (2)" is already the real name of the third record, so the second row skips that
    // number and shows "x.txt (3)".
    QTest::newRow("a name as another is shown") << QStringList{"x.txt>x.txt", "x.txt>x.txt", "x.txt (2)>y.txt"}
                                                << QStringList{"x.txt", "x.txt (3)", "x.txt (2)"};
}

void TestZAttachViewer::rowsTellAttachmentsApart()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, shown);
    QList<ZExtData*> list;
    for (const QString& record : records) {
        const QString name = record.section(QLatin1Char('>'), 0, 0);
        const QString file = record.section(QLatin1Char('>'), 1);
        const QString uid = addRecord(m_store, m_note->getUid(), ZEXTDATA_ATTACHMENT, name, ZAttachFiles::dest(file));
        QVERIFY(!uid.isEmpty());
        // addRecord() has already reached the panel through the store's signal. The records are
        // loaded again so that setExtDataList() replaces those with a list in a known order, which
        // rows() is then compared with index by index.
        list << m_store->loadExtData(uid);
    }
    const QStringList before = recordsOf(m_store, m_note->getUid());
    m_panel->setExtDataList(m_note->getUid(), list);
    QTRY_COMPARE(m_panel->rows().size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        QLabel* label = m_panel->rows().at(i)->getLinkLabel();
        QCOMPARE(label->text(), ZExtDataPanel::rowText(list.at(i)->getDest(), shown.at(i)));
    }
    // Renamed to what it shows, unchanged: no record changes.
    for (ZExtWidget* row : m_panel->rows())
        emit row->commitEdit(QTextDocumentFragment::fromHtml(row->getLinkLabel()->text()).toPlainText(),
                             row->userData());
    // A commit of the shown text, such as "x.txt (2)", must not be written as the name while the
    // record says x.txt. Reading the label back through HTML gives the plain text a user would see
    // in the editor.
    QCOMPARE(recordsOf(m_store, m_note->getUid()), before);
}

// QTEST_MAIN creates the application object that widgets and the clipboard need. As the test class
// is declared in this .cpp, its moc output has to be included here too.
QTEST_MAIN(TestZAttachViewer)
#include "tst_zattachviewer.moc"

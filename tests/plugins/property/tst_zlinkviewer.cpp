// The links box: links made from pastes and drops, the rows drawn from the
// records, renaming, opening, and keeping in step with the store.
#include "propertyfixture.h"

#include "zextwidget.h"
#include "zlinkviewer.h"
#include "zlogcapture.h"
#include "zrecordingurlopener.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace PropertyFixture;

class TestZLinkViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void paste_data();
    void paste();
    void drops_data();
    void drops();
    void onlyControlVPastes();
    void rowsByKindInOrder();
    void hostileNamesStayText();
    void rename();
    void followsTheStore();
    void opening_data();
    void opening();
    void replacedRecordsAreReleased();
    // Last: it closes the test's store.
    void noStoreAfterLastClosed();

private:
    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    ZNote* m_note = nullptr;
    ZLinkViewer* m_panel = nullptr;
    // Registers itself as the broker's target when made and clears that when destroyed, so only
    // one may exist at a time. Its list of calls starts empty in each test.
    Gui* m_gui = nullptr;
};

void TestZLinkViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_store = CatalogFixture::openNewStore(m_dir, QStringLiteral("links"));
    QVERIFY(m_store);
}

// Runs after noStoreAfterLastClosed() has already closed the stores, so it may find none left to
// close.
void TestZLinkViewer::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
}

void TestZLinkViewer::init()
{
    ZNoteCategory* category = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("c"));
    m_note = CatalogFixture::addNote(m_store, category, QStringLiteral("note"));
    QVERIFY(m_note);
    m_gui = new Gui;
    m_panel = new ZLinkViewer;
    m_panel->setRedrawDelays(0, 0);
    connect(m_store, &ZNoteStore::extDataAdded, m_panel, &ZExtDataPanel::onExtDataAdded);
    connect(m_store, &ZNoteStore::extDataDeleted, m_panel, &ZExtDataPanel::onExtDataDeleted);
    m_panel->setExtDataList(m_note->getUid(), {});
}

void TestZLinkViewer::cleanup()
{
    delete m_panel;
    delete m_gui;
    // The clipboard belongs to the whole application, so content left by one test could be pasted
    // by the next.
    QGuiApplication::clipboard()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A row fills either urls or text, never both. Expected records have the form "type name dest" in
// sorted order; type 4 is a local file and 5 a web address.
void TestZLinkViewer::paste_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("file URL") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/docs/report.pdf"))} << ""
                              << QStringList{"4 report.pdf file:///tmp/docs/report.pdf"};
    QTest::newRow("web URL") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a?b=1"))} << ""
                             << QStringList{"5 example.com https://example.com/a?b=1"};
    // Semicolons separate addresses as line breaks do in the next row.
    QTest::newRow("two web addresses")
        << QList<QUrl>() << "http://example.com/a;https://kavlo.org/b"
        << QStringList{"5 example.com http://example.com/a", "5 kavlo.org https://kavlo.org/b"};
    QTest::newRow("a file URL and a web address on two lines")
        << QList<QUrl>() << "file:///tmp/x.txt\nhttps://kavlo.org"
        << QStringList{"4 x.txt file:///tmp/x.txt", "5 kavlo.org https://kavlo.org"};
    // "C:" reads as a one-letter URL scheme, so a Windows path could pass for an address. Such
    // short schemes are skipped, and the next row shows that two letters are still too few.
    QTest::newRow("drive letter path skipped") << QList<QUrl>() << "C:\\docs\\a.txt" << QStringList();
    QTest::newRow("two-letter scheme skipped") << QList<QUrl>() << "ab://host/x" << QStringList();
    QTest::newRow("plain words skipped") << QList<QUrl>() << "just some words, nothing else" << QStringList();
    QTest::newRow("empty parts skipped") << QList<QUrl>() << ";;,\t" << QStringList();
}

void TestZLinkViewer::paste()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QStringList, records);

    auto* data = new QMimeData;
    if (!urls.isEmpty())
        data->setUrls(urls);
    else
        data->setText(text);
    // The clipboard takes ownership of the data, so it is not deleted here, unlike the data given
    // to drop().
    QGuiApplication::clipboard()->setMimeData(data);
    m_panel->addFromClipAction()->trigger();
    QCOMPARE(recordsOf(m_store, m_note->getUid()), records);
}

void TestZLinkViewer::drops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("added");
    QTest::newRow("40 file URLs give 32 links") << "files" << 32;
    QTest::newRow("an image adds nothing") << "image" << 0;
    QTest::newRow("HTML adds nothing") << "html" << 0;
    QTest::newRow("typed address") << "text" << 1;
}

// Every case carries the same 40 file URLs, and the other formats are added on top. The result
// thus shows which format decides: a picture or HTML stops the drop altogether, and text is used
// in place of the URLs, giving one link and not 32.
void TestZLinkViewer::drops()
{
    QFETCH(QString, kind);
    QFETCH(int, added);

    QList<QUrl> files;
    for (int i = 0; i < 40; ++i)
        files << QUrl::fromLocalFile(QStringLiteral("/tmp/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    auto* data = urlData(files);
    if (kind == QLatin1String("image"))
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    else if (kind == QLatin1String("html"))
        data->setHtml(QStringLiteral("<p>from a browser</p>"));
    else if (kind == QLatin1String("text"))
        data->setText(QStringLiteral("www.example.com"));
    drop(m_panel, data);

    const QStringList records = recordsOf(m_store, m_note->getUid());
    QCOMPARE(records.size(), added);
    if (kind == QLatin1String("files")) {
        QStringList names;
        for (const QString& record : records)
            names << record.section(QLatin1Char(' '), 1, 1);
        // The names are zero-padded, so sorting keeps their numeric order. f00 as the first and
        // f31 as the last of 32 records means the first 32 URLs were taken.
        QCOMPARE(names.first(), QStringLiteral("f00.txt"));
        QCOMPARE(names.last(), QStringLiteral("f31.txt"));
        QVERIFY(records.first().startsWith(QStringLiteral("4 ")));
    } else if (kind == QLatin1String("text")) {
        QCOMPARE(records.first(), QStringLiteral("5 www.example.com http://www.example.com"));
    }
}

// The final Ctrl+V proves that the clipboard held something to paste, so the zero before it comes
// from the extra or different modifier keys.
void TestZLinkViewer::onlyControlVPastes()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com"));
    QTest::keyClick(m_panel, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(m_panel, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(recordsOf(m_store, m_note->getUid()).size(), 0);
    QTest::keyClick(m_panel, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(recordsOf(m_store, m_note->getUid()).size(), 1);
}

void TestZLinkViewer::rowsByKindInOrder()
{
    // The name doubles as the uid, so the row's userData() can be checked below. These records
    // never enter the store; the panel gets them directly.
    auto record = [this](uint type, const QString& name) {
        auto* r = new ZExtData;
        r->setUid(name);
        r->setType(type);
        r->setName(name);
        r->setDest(QStringLiteral("https://example.com/") + name);
        r->setSrc(m_note->getUid());
        return r;
    };
    m_panel->setExtDataList(m_note->getUid(), {record(5, "w1"), record(1, "n1"), record(6, "attached"),
                                               record(4, "f1"), record(1, "n2"), record(5, "w2")});
    // One layout item for each kind present: types 1, 4 and 5. Type 6, an attachment, is not shown
    // in this box.
    QCOMPARE(m_panel->contentLayout()->count(), 3);
    // The label reads <a href="...">n1</a>. Taking what follows the first > and then what precedes
    // the next < leaves n1.
    QStringList shown;
    for (ZExtWidget* row : m_panel->rows())
        shown << row->getLinkLabel()->text().section(QLatin1Char('>'), 1, 1).section(QLatin1Char('<'), 0, 0);
    // Kinds come in the order 1, 4, 5, and within a kind the order of the given list is kept: w1
    // came first and w2 last, and they still stand together.
    QCOMPARE(shown, QStringList({"n1", "n2", "f1", "w1", "w2"}));
    QCOMPARE(m_panel->rows().first()->userData().toString(), QStringLiteral("n1"));

    // An empty list shows nothing.
    m_panel->setExtDataList(m_note->getUid(), {});
    // Widgets released with deleteLater() are destroyed only when this event is delivered, so it
    // has to happen before the items are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_panel->contentLayout()->count(), 0);
}

// Name and address are both escaped, so a quote cannot end the href and a tag in the name stays
// visible text. An &amp; already in the name is escaped again to &amp;amp;. The %1 and %2 must
// come through literally, which would fail if one value were inserted and the result then used as
// a pattern for the next.
void TestZLinkViewer::hostileNamesStayText()
{
    const QString name = QStringLiteral("<img src=x onerror=1>&amp;\"%2");
    const QString dest = QStringLiteral("https://example.com/\"><b>bold</b>%1");
    QCOMPARE(ZExtDataPanel::rowText(dest, name),
             QStringLiteral("<a href=\"https://example.com/&quot;&gt;&lt;b&gt;bold&lt;/b&gt;%1\">"
                            "&lt;img src=x onerror=1&gt;&amp;amp;&quot;%2</a>"));
    QVERIFY(!addRecord(m_store, m_note->getUid(), ZEXTDATA_WEBLINK, name, dest).isEmpty());
    QTRY_COMPARE(m_panel->rows().size(), 1);
    QLabel* label = m_panel->rows().first()->getLinkLabel();
    QCOMPARE(label->text(), ZExtDataPanel::rowText(dest, name));
    // What a click hands on is the stored address itself.
    ZRecordingUrlOpener opener;
    emit label->linkActivated(dest);
    QCOMPARE(opener.opened, QList<QUrl>{QUrl(dest)});
}

void TestZLinkViewer::rename()
{
    const QString uid = addRecord(m_store, m_note->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("old"),
                                  QStringLiteral("https://example.com"));
    QTRY_COMPARE(m_panel->rows().size(), 1);
    ZExtWidget* row = m_panel->rows().first();
    // The name is stored as typed, angle brackets included; escaping takes place only when the
    // label is built. The label is compared at once, without waiting for a redraw.
    emit row->commitEdit(QStringLiteral("<new name>"), QVariant(uid));
    QCOMPARE(recordsOf(m_store, m_note->getUid()),
             QStringList{"5 <new name> https://example.com"});
    QCOMPARE(row->getLinkLabel()->text(), ZExtDataPanel::rowText(QStringLiteral("https://example.com"),
                                                                  QStringLiteral("<new name>")));
    // An empty uid renames nothing.
    emit row->commitEdit(QStringLiteral("other"), QVariant(QString()));
    QCOMPARE(recordsOf(m_store, m_note->getUid()).first().section(QLatin1Char(' '), 1, 2),
             QStringLiteral("<new name>"));
}

// Additions and deletions reach the panel through the store's signals. The other note's record
// arrives by the same signal and must be ignored, leaving one row and one held record.
void TestZLinkViewer::followsTheStore()
{
    addRecord(m_store, QStringLiteral("another note"), ZEXTDATA_WEBLINK, QStringLiteral("theirs"),
              QStringLiteral("https://example.org"));
    const QString mine = addRecord(m_store, m_note->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("mine"),
                                   QStringLiteral("https://example.com"));
    QTRY_COMPARE(m_panel->rows().size(), 1);
    QCOMPARE(m_panel->records().size(), 1);

    // Delete through the row's menu.
    ZExtWidget* row = m_panel->rows().first();
    // The menu's actions learn which record they concern from their data, so the row's uid is put
    // there before the delete action is triggered.
    for (QAction* action : row->menu()->actions())
        action->setData(row->userData());
    m_panel->delAction()->trigger();
    QCOMPARE(recordsOf(m_store, m_note->getUid()), QStringList());
    // The record is gone from the store at once, but the row disappears with the later redraw, so
    // this check waits.
    QTRY_COMPARE(m_panel->rows().size(), 0);
    QVERIFY(m_panel->records().isEmpty());
    Q_UNUSED(mine);
}

// A local file that is gone, or that no program opens, is told; so is a
// linked note no open store holds (deleted here or on another copy).
void TestZLinkViewer::opening_data()
{
    // NOTE and FILE are placeholders that opening() fills in. Qt Test calls this function before
    // init() has made the note for the row, so its uid is not known yet.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("toNote");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("told");

    QTest::newRow("note link") << "note://tolvarnote/notes/NOTE" << "" << true << true << "";
    QTest::newRow("note in no open store") << "note://tolvarnote/notes/nothing-here" << "" << false << true
                                           << "no longer stored";
    QTest::newRow("web link") << "https://example.com/page" << "https://example.com/page" << false << true << "";
    QTest::newRow("mail") << "mailto:someone@example.com" << "mailto:someone@example.com" << false << true << "";
    // The address is dropped silently: nothing reaches the desktop and no warning is shown.
    QTest::newRow("script address refused") << "javascript:alert(1)" << "" << false << true << "";
    QTest::newRow("existing local file") << "FILE" << "FILE" << false << true << "";
    // The address does reach the opener, hence FILE in the opened column, but the opener answers
    // false and the user is told.
    QTest::newRow("local file no program opens") << "FILE" << "FILE" << false << false
                                                 << "no program to open this kind of file";
    QTest::newRow("missing local file") << "file:///nothing/here.txt" << "" << false << true << "it is missing";
}

void TestZLinkViewer::opening()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QFETCH(bool, toNote);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, told);

    const QString file = QUrl::fromLocalFile(m_store->getStoreRootPath() + QStringLiteral("/index.zns")).toString();
    // The replacement is case-sensitive, so only the final NOTE changes and the "notes" in the
    // path stays as it is.
    link.replace(QStringLiteral("NOTE"), m_note->getUid());
    link.replace(QStringLiteral("FILE"), file);
    opened.replace(QStringLiteral("FILE"), file);
    // Made anew for each row, so its list of warnings starts empty.
    CatalogFixture::Dialogs dialogs;
    ZRecordingUrlOpener opener;
    opener.answer = desktopOpens;
    m_panel->onLinkActivated(link);
    QCOMPARE(opener.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    // The call is recorded with an empty paragraph argument, which leaves the trailing space after
    // the uid. For other links the main window must not be asked at all.
    QCOMPARE(m_gui->calls, toNote ? QStringList{QStringLiteral("openCenterTab ") + m_note->getUid() + QLatin1Char(' ')}
                                  : QStringList());
    if (told.isEmpty()) {
        QVERIFY(dialogs.warnings.isEmpty());
    } else {
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY2(dialogs.warnings.first().contains(told), qPrintable(dialogs.warnings.first()));
    }
}

// The panel owns the records it is given and frees them when another list replaces them. The
// QPointer turns null when the object is destroyed, which may only happen once deferred deletions
// are delivered.
void TestZLinkViewer::replacedRecordsAreReleased()
{
    auto* first = new ZExtData;
    first->setType(ZEXTDATA_WEBLINK);
    QPointer<ZExtData> watch(first);
    m_panel->setExtDataList(QStringLiteral("a"), {first});
    m_panel->setExtDataList(QStringLiteral("b"), {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
}

// Once the last store has closed there is no store to fall back to: a
// pasted link is not stored anywhere, and no closed database is asked.
void TestZLinkViewer::noStoreAfterLastClosed()
{
    // The uid is copied while the store is still open, so the note need not be touched after its
    // store has closed.
    const QString uid = m_note->getUid();
    CatalogFixture::closeAllStores();
    QCOMPARE(ZNoteSession::getInstance()->defaultStore, nullptr);
    // Capture starts after the stores have closed, so only messages caused by the panel count.
    // Neither setting the list nor pasting may log a warning or an error.
    ZLogCapture log;
    m_panel->setExtDataList(uid, {});
    auto* data = new QMimeData;
    data->setText(QStringLiteral("https://example.com/after"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_panel->addFromClipAction()->trigger();
    QVERIFY2(log.count(ZLogging::WarnLevel) == 0 && log.count(ZLogging::ErrorLevel) == 0, qPrintable(log.text()));
}

QTEST_MAIN(TestZLinkViewer)
#include "tst_zlinkviewer.moc"

// The preview dialog: which previews are made, how they look, the digest a
// render brings up to date, the font check and the countdown; the keyboard of
// the dialogs that draw previews.
#include "dialogsfixture.h"

#include "importdialog.h"
#include "tolvarhtmleditor.h"
#include "zzipengine.h"

#include <QBuffer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include "zwebview.h"

using namespace CatalogFixture;
using namespace DialogsFixture;

// Every row runs between init and cleanup with a temporary folder, store and Work category of its
// own, so a row can write pictures, styles and settings without reaching the next one. Some tests
// drive the whole dialog; others go through renderInOrder, which queues notes on one editor's
// renderer.
class TestZThumbnailDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storeThumbnail_data();
    void storeThumbnail();
    void previewStyle_data();
    void previewStyle();
    void picturesLoadedBeforeCapture();
    void digestLengthRule_data();
    void digestLengthRule();
    void largePageDrawnFromItsStart();
    void checkFont_data();
    void checkFont();
    void countdownCloses();
    void closingStopsWork();
    void keysReachNoPreview_data();
    void keysReachNoPreview();
    void pictures();

private:
    QString thumbs() const { return m_store->getStoreRootPath() + QStringLiteral("/thumbnails"); }
    // Renders the notes in order with one editor and waits for the end.
    bool renderInOrder(const QList<ZNote*>& notes, TolvarHtmlEditor* editor);

    // Holds the settings and the store of the current row, so cleanup deletes it only after the
    // stores are closed.
    QTemporaryDir* m_dir = nullptr;
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_work = nullptr;
    // Exists only between init and cleanup.
    Answers* m_answers = nullptr;
    // Never reset, so each row's store gets a new name: store1, store2 and so on.
    int m_count = 0;
};

void TestZThumbnailDialog::initTestCase()
{
    // The delay is static and holds for every dialog made later; keysReachNoPreview raises it for
    // one row and must put it back to 0.
    ZThumbnailDialog::setStartDelay(0);
}

void TestZThumbnailDialog::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    initApp(*m_dir);
    // The previewStyle rows write this value, so every row starts with it blank.
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
    m_answers = new Answers;
    m_store = openNewStore(*m_dir, QStringLiteral("store%1").arg(++m_count));
    QVERIFY(m_store);
    m_work = addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Work"));
    QVERIFY(m_work);
}

void TestZThumbnailDialog::cleanup()
{
    // The order matters: stores first, then objects waiting for deletion, and the folder they may
    // still use last.
    closeAllStores();
    delete m_answers;
    m_answers = nullptr;
    // Objects released with deleteLater wait for an event loop, and none need run between rows;
    // this destroys them now, while the folder still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_dir;
    m_dir = nullptr;
}

bool TestZThumbnailDialog::renderInOrder(const QList<ZNote*>& notes, TolvarHtmlEditor* editor)
{
    ZPreviewRenderer* renderer = ZPreviewRenderer::of(editor);
    // The spy stands before the first note is queued, so an early idle signal is counted too.
    QSignalSpy idle(renderer, &ZPreviewRenderer::idle);
    for (ZNote* note : notes)
        ZThumbnailDialog::thumbnailNote(note, nullptr, editor);
    // wait only sees signals that come while it runs; the count covers an idle that arrived before
    // it.
    return idle.wait(20000) || idle.count() > 0;
}

void TestZThumbnailDialog::storeThumbnail_data()
{
    QTest::addColumn<int>("notes");
    QTest::addColumn<bool>("regenerate");
    QTest::newRow("empty store") << 0 << false;
    QTest::newRow("missing previews only") << 2 << false;
    QTest::newRow("regenerate all") << 2 << true;
}

void TestZThumbnailDialog::storeThumbnail()
{
    // With 0 notes the run must still end with one thumbnailsDone. With 2 notes, the first already
    // has a picture and the second has none, so one run shows both what is kept and what is made.
    QFETCH(int, notes);
    QFETCH(bool, regenerate);
    QList<ZNote*> made;
    for (int i = 0; i < notes; ++i)
        made << addBodyNote(m_store, m_work, QStringLiteral("n%1").arg(i), QStringLiteral("<p>body %1</p>").arg(i));
    // One preview exists already, and a picture that belongs to no note.
    const QString present = made.isEmpty() ? QString() : made.first()->getIconFile();
    if (!present.isEmpty())
        QVERIFY(!writePng(present, Qt::red).isEmpty());
    const QString orphan = writePng(thumbs() + QStringLiteral("/orphan.png"), Qt::red);
    QVERIFY(!orphan.isEmpty());

    ZThumbnailDialog dialog(m_store, regenerate, nullptr);
    QSignalSpy done(&dialog, &ZThumbnailDialog::thumbnailsDone);
    // The dialog is never shown here; the work is started by this direct call.
    dialog.storeThumbnail(m_store);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);

    QVERIFY(dialog.closeButton()->isEnabled());
    // An empty store leaves the bar and the label untouched, and the orphan picture stays in
    // place.
    if (notes == 0) {
        QCOMPARE(dialog.progressBar()->value(), 0);
        QCOMPARE(dialog.noteCountLabel()->text(), QString());
        QCOMPARE(QFileInfo::exists(orphan), true);
        return;
    }
    QCOMPARE(dialog.progressBar()->maximum(), notes);
    QCOMPARE(dialog.progressBar()->value(), notes);
    QCOMPARE(dialog.noteCountLabel()->text(), QString::number(notes));
    QCOMPARE(dialog.categoryCountLabel()->text(), QString::number(m_store->fetchCategoryByType(0).size()));
    // Starts at the second note because the first has a rule of its own below. Size tells the
    // pictures apart: the one written by the test is 8 by 8, a rendered one 400 by 300.
    for (ZNote* note : made.mid(1))
        QCOMPARE(QImage(note->getIconFile()).size(), QSize(400, 300));
    // Only regeneration replaces what exists, and clears the whole folder.
    QCOMPARE(QImage(present).size(), regenerate ? QSize(400, 300) : QSize(8, 8));
    QCOMPARE(QFileInfo::exists(orphan), !regenerate);
}

void TestZThumbnailDialog::previewStyle_data()
{
    QTest::addColumn<QString>("noteStyle");
    QTest::addColumn<QString>("listStyle");
    QTest::addColumn<QColor>("expected");
    // Both styles are given, so this row shows that the note's own wins over the list's.
    QTest::newRow("the note's colour") << "background-color: #ff0000;" << "background-color: #0000ff;"
                                        << QColor(255, 0, 0);
    QTest::newRow("the list's colour") << "" << "background-color: #0000ff;" << QColor(0, 0, 255);
    QTest::newRow("picture in the background folder")
        << "background-image: url( tolvarnote_backgroundpath/green.png );" << "" << QColor(0, 255, 0);
    // Rendered after a note with a background: nothing of it carries over.
    QTest::newRow("neither: transparent") << "" << "" << QColor(255, 255, 255);
}

void TestZThumbnailDialog::previewStyle()
{
    QFETCH(QString, noteStyle);
    QFETCH(QString, listStyle);
    QFETCH(QColor, expected);
    // Written for every row, though only the picture row names it; the placeholder in that row's
    // url must lead to this folder.
    QVERIFY(!writePng(ZAppSettings::folderPath(ZAppSettings::Backgrounds) + QStringLiteral("/green.png"), Qt::green).isEmpty());
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), listStyle);

    // Magenta is expected by no row, so if this note's background stayed in the editor the
    // comparison below would fail, most plainly in the row without any style.
    ZNote* before = addBodyNote(m_store, m_work, QStringLiteral("before"), QStringLiteral("<p>x</p>"));
    before->setStyle(QStringLiteral("znote_preview_style"), QStringLiteral("background-color: #ff00ff;"));
    ZNote* note = addBodyNote(m_store, m_work, QStringLiteral("styled"), QStringLiteral("<p>x</p>"));
    note->setStyle(QStringLiteral("znote_preview_style"), noteStyle);

    TolvarHtmlEditor editor;
    editor.setFixedSize(400, 300);
    // One editor and this order are the point: the styled note must come second.
    QVERIFY(renderInOrder({before, note}, &editor));
    const QImage picture(note->getIconFile());
    QCOMPARE(picture.size(), QSize(400, 300));
    // The point lies 20 pixels above the bottom edge, far below the single short line of text, so
    // it samples the background. rgb() leaves the alpha out, so the last row compares with plain
    // white.
    QCOMPARE(picture.pixelColor(200, 280).rgb(), expected.rgb());
}

void TestZThumbnailDialog::picturesLoadedBeforeCapture()
{
    // A picture of the note's archive fills the page: the preview is taken
    // once it is there, not at a fixed moment.
    ZNote* note = addBodyNote(m_store, m_work, QStringLiteral("pic"),
                              QStringLiteral("<p style='margin:0'><img src='big.png' width='600' height='600'></p>"));
    // At 600 by 600 with no margin the picture covers more than the 400 by 300 preview, so the
    // middle pixel read below is blue only if the picture was drawn.
    QImage big(600, 600, QImage::Format_RGB32);
    big.fill(QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    // The note's archive is named after its uid. The picture goes in under the same relative name
    // that the body's img tag uses.
    const QString archive = m_store->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid() + ".znf";
    QVERIFY(ZZipEngine::appendContentToArchive(archive, bytes, QStringLiteral("big.png")));

    TolvarHtmlEditor editor;
    editor.setFixedSize(400, 300);
    QVERIFY(renderInOrder({note}, &editor));
    const QImage picture(note->getIconFile());
    QCOMPARE(picture.pixelColor(200, 150).rgb(), QColor(0, 0, 255).rgb());
}

void TestZThumbnailDialog::digestLengthRule_data()
{
    QTest::addColumn<bool>("sameLength");
    QTest::newRow("same length: kept") << true;
    QTest::newRow("other length: replaced and saved") << false;
}

void TestZThumbnailDialog::digestLengthRule()
{
    QFETCH(bool, sameLength);
    // The expected digest is not written out by hand: a separate editor loads the same body and is
    // asked for it, and is gone again before the real rendering.
    const QString body = QStringLiteral("<p>rendered words</p>");
    // What the editor makes of the body.
    QString rendered;
    {
        TolvarHtmlEditor probe;
        // Made before loadHtml, since the signal may come during that call.
        QSignalSpy loaded(probe.webView(), &QWebView::loadFinished);
        probe.loadHtml(body, QUrl());
        // A page without pictures may finish while it is being set.
        QVERIFY(loaded.count() > 0 || loaded.wait(10000));
        rendered = probe.htmlDigestString();
    }
    QVERIFY(!rendered.isEmpty());
    ZNote* note = addBodyNote(m_store, m_work, QStringLiteral("digest"), body);
    // The same-length text is all x, so it differs from the rendered digest in everything but
    // length. If the digest were "rendered words", 14 characters, 14 x would be stored and must
    // survive, while "old", with 3, must be replaced.
    const QString stored = sameLength ? QString(rendered.size(), QLatin1Char('x')) : QStringLiteral("old");
    note->setDigest(stored);
    QVERIFY(note->saveNote(false));

    TolvarHtmlEditor editor;
    editor.setFixedSize(400, 300);
    QVERIFY(renderInOrder({note}, &editor));
    QCOMPARE(note->getDigest(), sameLength ? stored : rendered);
}

// Of a page of megabytes only the start is drawn: the renderer never gets
// the whole, and the stored digest, of the whole page, stays.
void TestZThumbnailDialog::largePageDrawnFromItsStart()
{
    // The repeated piece is two characters long, so the body is more than twice kMaxPageChars and
    // has to be cut.
    const QString body = QStringLiteral("<p>first words</p><p>")
                         + QStringLiteral("x ").repeated(ZPreviewRenderer::kMaxPageChars) + QStringLiteral("</p>");
    ZNote* note = addBodyNote(m_store, m_work, QStringLiteral("large"), body);
    QVERIFY(note);
    // Differs in length from what the cut page would give, so the length rule of digestLengthRule
    // would replace it if it were applied here.
    note->setDigest(QStringLiteral("first words and the rest"));
    QVERIFY(note->saveNote(false));

    TolvarHtmlEditor editor;
    editor.setFixedSize(400, 300);
    QVERIFY(renderInOrder({note}, &editor));
    const QString drawn = editor.htmlString();
    QVERIFY(drawn.contains(QStringLiteral("first words")));
    // The 4096 characters leave room for markup around the cut body.
    QVERIFY2(drawn.size() <= ZPreviewRenderer::kMaxPageChars + 4096, qPrintable(QString::number(drawn.size())));
    QCOMPARE(note->getDigest(), QStringLiteral("first words and the rest"));
}

void TestZThumbnailDialog::checkFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QStringList>("listAfter");
    QTest::newRow("no missing font") << "" << QStringList{"Old Font"} << true << QStringList{"Old Font"};
    // A new name is added at the end and the earlier ones stay, even those no style uses now.
    QTest::newRow("one new font") << "NoSuchFontQx" << QStringList{"Old Font"} << false
                                  << QStringList{"Old Font", "NoSuchFontQx"};
    QTest::newRow("already recorded") << "NoSuchFontQx" << QStringList{"NoSuchFontQx"} << true
                                      << QStringList{"NoSuchFontQx"};
    // The names are compared as written.
    QTest::newRow("other case is new") << "NoSuchFontQx" << QStringList{"nosuchfontqx"} << false
                                       << QStringList{"nosuchfontqx", "NoSuchFontQx"};
}

void TestZThumbnailDialog::checkFont()
{
    QFETCH(QString, family);
    QFETCH(QStringList, recorded);
    QFETCH(bool, clean);
    QFETCH(QStringList, listAfter);
    setSetting(QStringLiteral("app.replacefontlist"), recorded);
    // The angle brackets are there for the label check at the end, which expects them escaped.
    setSetting(QStringLiteral("app.replacefont"), QStringLiteral("Sans<b>"));
    if (!family.isEmpty()) {
        // The missing font is named only in a category's style; no note is needed for the check to
        // find it.
        m_work->setStyle(QStringLiteral("category_display_style"),
                         QStringLiteral("<font style='FONT-SIZE:10pt;FONT-FAMILY:%1;'>%1</font>").arg(family));
    }

    ZThumbnailDialog dialog(m_store, false, nullptr);
    // True means that no name is new, not that no font is missing: the already recorded row
    // returns true although its font is absent. The font page shows exactly when the result is
    // false.
    QCOMPARE(dialog.checkFont(), clean);
    QCOMPARE(dialog.fontPageShown(), !clean);
    // Reads the settings file directly, so the list is checked as saved and not only as held in
    // memory.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Settings/app.replacefontlist")).toStringList(), listAfter);
    QCOMPARE(settings.value(QStringLiteral("Settings/app.replacefont")).toString(), QStringLiteral("Sans<b>"));
    // The quick value holds the same list as one string, such as "Old Font,NoSuchFontQx".
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.replacefontlist")).toString(), listAfter.join(','));
    // Counts the missing fonts in use, recorded or not; "Old Font" is recorded but used nowhere,
    // so it is not listed.
    QCOMPARE(dialog.fontList()->count(), family.isEmpty() ? 0 : 1);
    // The replacement's name is text, not markup.
    QVERIFY(dialog.replaceFontLabel()->text().contains(QStringLiteral("Sans&lt;b&gt;")));
}

void TestZThumbnailDialog::countdownCloses()
{
    ZThumbnailDialog dialog(m_store, false, nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // The store has no notes, so the work ends quickly and the countdown starts.
    QTRY_VERIFY(dialog.autoCloseTimer()->isActive());
    QCOMPARE(dialog.countdown(), 5);
    QCOMPARE(dialog.autoCloseTimer()->interval(), 1000);
    QStringList texts;
    // Calls the timer's slot directly instead of waiting for five seconds. Each call takes one off
    // first and then writes the button, so from 5 the first text is Close(4).
    for (int i = 0; i < 5; ++i) {
        dialog.onAutoClose();
        texts << dialog.closeButton()->text();
    }
    QCOMPARE(texts, (QStringList{"Close(4)", "Close(3)", "Close(2)", "Close(1)", "Close(0)"}));
    QVERIFY(dialog.isVisible());
    // The fifth call only reaches 0 and leaves the dialog open; it takes this sixth one to close
    // it.
    dialog.onAutoClose();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog.autoCloseTimer()->isActive());
}

void TestZThumbnailDialog::closingStopsWork()
{
    QList<ZNote*> made;
    for (int i = 0; i < 4; ++i)
        made << addBodyNote(m_store, m_work, QStringLiteral("n%1").arg(i), QStringLiteral("<p>%1</p>").arg(i));
    ZThumbnailDialog dialog(m_store, false, nullptr);
    dialog.show();
    ZPreviewRenderer* renderer = ZPreviewRenderer::of(dialog.htmlEditor());
    // Closing must come while a preview is being made, otherwise there would be nothing to stop.
    QTRY_VERIFY(renderer->isBusy());
    dialog.reject();
    // Checked without returning to the event loop: reject itself has to stop the renderer.
    QVERIFY(!renderer->isBusy());
    // Gives a render that was wrongly left running time to write its picture.
    QTest::qWait(300);
    int pictures = 0;
    for (ZNote* note : made)
        pictures += QFileInfo::exists(note->getIconFile()) ? 1 : 0;
    // Some previews may have been finished before the dialog closed, so up to three of the four
    // are accepted.
    QVERIFY2(pictures < made.size(), qPrintable(QString::number(pictures)));
    // Work that was cut short must not start the countdown.
    QVERIFY(!dialog.autoCloseTimer()->isActive());
}

// A dialog that draws previews comes up with the keyboard (the previews
// dialog opens by itself while the user may be typing): what is typed into it
// never lands in the page a preview is drawn from.
void TestZThumbnailDialog::keysReachNoPreview_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("previews dialog before its work") << QStringLiteral("before");
    QTest::newRow("previews dialog done") << QStringLiteral("done");
    QTest::newRow("import dialog") << QStringLiteral("import");
}

void TestZThumbnailDialog::keysReachNoPreview()
{
    QFETCH(QString, kind);
    for (int i = 0; i < 3; ++i)
        addBodyNote(m_store, m_work, QStringLiteral("n%1").arg(i), QStringLiteral("<p>note %1</p>").arg(i));
    QScopedPointer<QDialog> dialog;
    QList<TolvarEditorAbs*> previews;
    if (kind == QLatin1String("import")) {
        auto* import = new ImportDialog(nullptr);
        // Collected before the dialog is shown, since the editors are its children and live as
        // long as it does.
        previews = import->findChildren<TolvarEditorAbs*>();
        dialog.reset(import);
    } else {
        // Held back, the work starts only after the keys.
        ZThumbnailDialog::setStartDelay(kind == QLatin1String("before") ? 60000 : 0);
        auto* thumbnails = new ZThumbnailDialog(m_store, false, nullptr);
        // Put back at once, because the delay is static and would also hold back the dialogs of
        // later tests.
        ZThumbnailDialog::setStartDelay(0);
        previews = thumbnails->findChildren<TolvarEditorAbs*>();
        dialog.reset(thumbnails);
    }
    // Also keeps the loops below from passing on an empty list.
    QCOMPARE(previews.size(), 2);
    // Stays null for the import dialog; only the "done" row uses it, and that row always has a
    // previews dialog.
    QScopedPointer<QSignalSpy> done;
    if (auto* thumbnails = qobject_cast<ZThumbnailDialog*>(dialog.data()))
        done.reset(new QSignalSpy(thumbnails, &ZThumbnailDialog::thumbnailsDone));
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.data()));
    if (kind == QLatin1String("done"))
        QVERIFY(done->count() > 0 || done->wait(20000));
    // May be null when no widget has the focus; the keys then go to the dialog itself.
    QWidget* keys = QApplication::focusWidget();
    for (TolvarEditorAbs* editor : previews)
        QVERIFY(!keys || !editor->isAncestorOf(keys));
    QTest::keyClicks(keys ? keys : dialog.data(), QStringLiteral("typedhere"));
    for (TolvarEditorAbs* editor : previews)
        QVERIFY(!editor->htmlString().contains(QStringLiteral("typedhere")));
}

// With TOLVARNOTE_SHOT_DIR set: the dialog after its work, and its font page.
void TestZThumbnailDialog::pictures()
{
    const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures only when TOLVARNOTE_SHOT_DIR is set");
    for (int i = 0; i < 3; ++i)
        addBodyNote(m_store, m_work, QStringLiteral("n%1").arg(i),
                    QStringLiteral("<h2>Note %1</h2><p>Some words of the note, enough to fill a line or two of "
                                   "the preview.</p>").arg(i));
    ZThumbnailDialog dialog(m_store, true, nullptr);
    QSignalSpy done(&dialog, &ZThumbnailDialog::thumbnailsDone);
    dialog.show();
    QVERIFY(done.wait(30000));
    // One step of the countdown, so that the picture shows the button with its seconds.
    dialog.onAutoClose();
    QVERIFY(dialog.grab().save(shots + QStringLiteral("/thumbnaildialog.png")));
    m_work->setStyle(QStringLiteral("category_display_style"),
                     QStringLiteral("<font style='FONT-FAMILY:NoSuchFontQx;'>%1</font>"));
    // This row's settings are new and do not list the font yet, so the check reports it and the
    // dialog turns to the font page for the second picture.
    QVERIFY(!dialog.checkFont());
    QVERIFY(dialog.grab().save(shots + QStringLiteral("/thumbnaildialog_fonts.png")));
}

QTEST_MAIN(TestZThumbnailDialog)
#include "tst_zthumbnaildialog.moc"

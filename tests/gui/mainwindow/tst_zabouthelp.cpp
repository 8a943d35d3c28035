// The about window (version check, pages, keys, the easter egg) and the Help
// menu (documents and links, the feedback form), against a local fake of the
// product web service and a recording URL opener. With TOLVARNOTE_SHOT_DIR
// set, pictures of the about window and the feedback form are saved there.
#include "tolvarnotedata.h"
#include "zaboutdialog.h"
#include "zappsettings.h"
#include "zcsserviceclient.h"
#include "zcswebservice.h"
#include "zextensiontablemodel.h"
#include "zfakenotegui.h"
#include "zfakewebservice.h"
#include "zfeedback.h"
#include "zguiclock.h"
#include "zhelpwebview.h"
#include "zmenumanager.h"
#include "znotehelp.h"
#include "zrecordingurlopener.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztipswidget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWebFrame>
#include <QtTest>

namespace {

// The tips shown so far, newest last; each is closed once read.
QStringList takeTips()
{
    // topLevelWidgets() returns a copy of the list, so closing a tip inside the loop does not
    // disturb it. A tip that is closed but not yet deleted is still listed, and the visibility
    // check keeps it from being read twice.
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* tip = qobject_cast<ZTipsWidget*>(w)) {
            if (tip->isVisible()) {
                texts << tip->text();
                tip->close();
            }
        }
    }
    return texts;
}

// Takes the name without its ending. The folder must already exist, as saving a pixmap creates
// none; a failed save is ignored and does not fail the test.
void shoot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The recording fake main window also keeps the centre tabs it was given.
class TabsGui : public ZFakeNoteGui
{
public:
    // Puts the page into a real tab widget so tests can count and close tabs, and keeps the
    // metadata in the order the pages were opened. The list holds plain pointers and deletes
    // nothing.
    int addTab2Center(ZTabMetaData* meta) override
    {
        tabs.newTab(meta->getWidget(), meta->getName());
        metas << meta;
        return 0;
    }
    ZTabWidget tabs;
    QList<ZTabMetaData*> metas;
};

} // namespace

// QtTest runs the private slots in the order declared, with initTestCase() once at the start and
// init() and cleanup() around each data row, not just each function. Tests therefore get fresh
// m_gui and m_opened objects, while m_dir, m_service, m_bar and m_now carry over from one test to
// the next.
class TestZAboutHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionLabel_data();
    void versionLabel();
    void newVersionLinkOpensThroughOpener();
    void noServerWithinTimeout();
    void closingMidRequest();
    void twoWindowsIndependent();
    void keysCloseWindow_data();
    void keysCloseWindow();
    void pagesAndDocuments();
    void easterEgg();
    void documentsAndLinks_data();
    void documentsAndLinks();
    void webViewAllowList_data();
    void webViewAllowList();
    void helpMenu();
    void helpEntriesOpenTabs();
    void feedbackPosts_data();
    void feedbackPosts();
    void feedbackCloseClosesItsTab();
    void extensionTableModel();

private:
    void writeDoc(const QString& language, const QString& file, const QByteArray& text);

    QTemporaryDir m_dir;
    ZFakeWebService* m_service = nullptr;
    TabsGui* m_gui = nullptr;
    ZRecordingUrlOpener* m_opened = nullptr;
    QToolBar m_bar;
    // Milliseconds handed to ZGuiClock. It is not reset between tests; easterEgg() moves it
    // forward.
    qint64 m_now = 1000000;
};

void TestZAboutHelp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ZAppSettings::setAppDirPath(m_dir.path());
    TolvarNoteData::init();
    m_service = new ZFakeWebService(QStringLiteral("u"), QStringLiteral("p"));
    QVERIFY(m_service->start());
    // The timeout has to stay above the 400 ms delayed answer in closingMidRequest() and well
    // below the 5000 and 8000 ms the tests wait, so that a silent server ends in a failed check
    // and not in a test that gives up.
    ZcsServiceClient::setTimeoutMsecs(1500);
    ZAboutDialog::setCheckDelay(0);
    ZMenuManager::getInstance()->setupMenu(&m_bar);
    // The clock reads m_now at every call, so a test moves time by changing the member and needs
    // no real waiting.
    ZGuiClock::setSource([this]() { return m_now; });
}

// Restores what a previous row may have changed: the recorded requests, which tests count from
// zero, the service's answers and the settings. The GUI and the opener must exist before a test
// acts, because ZAboutDialog and ZNoteHelp are not handed them.
void TestZAboutHelp::init()
{
    m_service->server.clearRequests();
    m_service->latestVersion = "V0.4";
    m_service->feedbackStatus = 200;
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), m_service->url().toString());
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("en"));
    m_gui = new TabsGui;
    m_opened = new ZRecordingUrlOpener;
    takeTips();
}

// Also clears up after a failed check, which returns from the test function early and leaves its
// window open.
void TestZAboutHelp::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZAboutDialog*>(w))
            w->close();
    }
    delete m_opened;
    delete m_gui;
    // The source set by easterEgg() refers to a local list of that function, so it must not
    // outlive the test.
    ZGuiClock::setRandomSource(nullptr);
    takeTips();
    // Objects released with deleteLater() go only when such events are delivered. Delivering them
    // here keeps one test's windows out of the next one's top-level list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The file is flushed and closed when out goes out of scope, so it is complete on return. A failed
// QVERIFY marks the test as failed but leaves only this helper; the caller runs on.
void TestZAboutHelp::writeDoc(const QString& language, const QString& file, const QByteArray& text)
{
    const QString path = ZAppSettings::folderPath(ZAppSettings::Docs) + QLatin1Char('/') + language + QLatin1Char('/') + file;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
}

void TestZAboutHelp::versionLabel_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("latest") << 200 << QByteArray("V0.4") << "Last Ver.";
    QTest::newRow("latest in lower case") << 200 << QByteArray("v0.4") << "Last Ver.";
    QTest::newRow("newer") << 200 << QByteArray("V0.7") << "New Ver:V0.7";
    // The body of a 302 is read as the version, just as with a 200.
    QTest::newRow("302 with a body") << 302 << QByteArray("V1.2.3") << "New Ver:V1.2.3";
    QTest::newRow("html is not shown") << 200 << QByteArray("<b onclick='x'>V9</b>") << "Ver. Check Failed";
    QTest::newRow("script is not shown") << 200 << QByteArray("<script>alert(1)</script>") << "Ver. Check Failed";
    // The status decides here: the body alone would pass as a newer version.
    QTest::newRow("another status") << 403 << QByteArray("V9.9") << "Ver. Check Failed";
}

void TestZAboutHelp::versionLabel()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    // The queued answer is used in place of the V0.4 that init() sets as the service's usual
    // reply.
    m_service->server.enqueue("GET", QStringLiteral("/znote/ver.php"), ZFakeHttpResponse::withStatus(status, reply));
    auto* about = new ZAboutDialog;
    QSignalSpy done(about, &ZAboutDialog::versionCheckDone);
    // No event loop has run since the constructor, so no answer can have been taken in yet, even
    // with a check delay of 0. For the same reason the spy above cannot have missed the signal.
    QVERIFY(about->versionLabel()->text().contains(QStringLiteral("Checking Ver.")));
    QVERIFY(done.wait(5000));
    const QString text = about->versionLabel()->text();
    QVERIFY2(text.contains(shown), qPrintable(text));
    // The check is over, whatever its outcome.
    QVERIFY2(!text.contains(QStringLiteral("Checking Ver.")), qPrintable(text));
    // The blank after "<b" matters: it catches the tag with an attribute from the reply, while a
    // plain bold tag in the label's own text would pass.
    QVERIFY2(!text.contains(QStringLiteral("<b ")) && !text.contains(QStringLiteral("<script")), qPrintable(text));
    if (shown.startsWith(QLatin1String("New"))) {
        // The link target is the configured site's, not the service's text.
        QVERIFY(text.contains(QStringLiteral("href=\"%1\"").arg(ZcsWebService::downloadUrl().toString())));
    }
    about->close();
}

void TestZAboutHelp::newVersionLinkOpensThroughOpener()
{
    ZAppSettings::setQuickValue(ZcsWebService::siteSettingKey(), QStringLiteral("https://site.example.org"));
    m_service->latestVersion = "V3.0";
    auto* about = new ZAboutDialog;
    QSignalSpy done(about, &ZAboutDialog::versionCheckDone);
    QVERIFY(done.wait(5000));
    // With openExternalLinks on, QLabel would open the link itself and not emit linkActivated, so
    // the recording opener would see nothing.
    QVERIFY(!about->versionLabel()->openExternalLinks());
    emit about->versionLabel()->linkActivated(QStringLiteral("https://site.example.org/download/"));
    QCOMPARE(m_opened->opened, QList<QUrl>{QUrl("https://site.example.org/download/")});
    // init() does not touch this setting, so the test empties it itself.
    ZAppSettings::setQuickValue(ZcsWebService::siteSettingKey(), QString());
    about->close();
}

void TestZAboutHelp::noServerWithinTimeout()
{
    // The server takes the request and never answers, so only the client's 1500 ms timeout can end
    // the check.
    m_service->server.enqueue("GET", QStringLiteral("/znote/ver.php"), ZFakeHttpResponse::silent());
    auto* about = new ZAboutDialog;
    QSignalSpy done(about, &ZAboutDialog::versionCheckDone);
    QVERIFY(done.wait(8000));
    QVERIFY(about->versionLabel()->text().contains(QStringLiteral("Ver. Check Failed")));
    QVERIFY(!about->versionLabel()->text().contains(QStringLiteral("Checking Ver.")));
    about->close();
}

void TestZAboutHelp::closingMidRequest()
{
    ZFakeHttpResponse slow = ZFakeHttpResponse::ok("V9.0");
    // The window is closed after the request arrived but before its answer is due at 400 ms. The
    // 600 ms wait at the end runs past that moment, so a late answer handled by a deleted window
    // would show up inside this test.
    slow.delayed(400);
    m_service->server.enqueue("GET", QStringLiteral("/znote/ver.php"), slow);
    QPointer<ZAboutDialog> about = ZAboutDialog::open();
    QVERIFY(m_service->server.waitForRequests(1));
    about->onOkBtn();
    // The window is deleted some time after it closes, not within onOkBtn(), so the pointer is
    // polled.
    QTRY_VERIFY(about.isNull());
    // The late answer reaches nobody.
    QTest::qWait(600);
}

void TestZAboutHelp::twoWindowsIndependent()
{
    QPointer<ZAboutDialog> first = ZAboutDialog::open();
    QPointer<ZAboutDialog> second = ZAboutDialog::open();
    QVERIFY(first != second);
    QSignalSpy done(second.data(), &ZAboutDialog::versionCheckDone);
    QVERIFY(m_service->server.waitForRequests(2));
    first->close();
    QTRY_VERIFY(first.isNull());
    // The signal may already have come while the lines above ran the event loop. wait() counts
    // only new emissions and would then time out, so the count is looked at first.
    QVERIFY(done.count() > 0 || done.wait(5000));
    QVERIFY(second->versionLabel()->text().contains(QStringLiteral("Last Ver.")));
    shoot(second, QStringLiteral("aboutwindow"));
    QVERIFY(second->isVisible());
    // Frameless, on top, and never docked.
    QVERIFY(second->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(second->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(second->allowedAreas(), Qt::NoDockWidgetArea);
    // A dock widget draws its usual title bar unless it is given one of its own; a widget with an
    // empty size hint leaves no bar to see.
    QVERIFY(second->titleBarWidget() && second->titleBarWidget()->sizeHint().isEmpty());
    second->close();
}

void TestZAboutHelp::keysCloseWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("A") << int(Qt::Key_A) << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
}

void TestZAboutHelp::keysCloseWindow()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    QPointer<ZAboutDialog> about = ZAboutDialog::open();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(about.data(), &press);
    // Holds for the keys that close nothing as well. QWidget's own handler ignores keys it does
    // not use, which would pass them on to a parent.
    QCOMPARE(press.isAccepted(), true);
    // Carries out the pending deletion now, so the next line can tell a closed window from an open
    // one without waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(about.isNull(), closes);
    if (about)
        about->close();
}

void TestZAboutHelp::pagesAndDocuments()
{
    // Written before the window is made, which looks for its documents by file name in the folder
    // of the current language.
    writeDoc(QStringLiteral("en"), QStringLiteral("page_comm.html"),
             "<html><body><a id='l' href='https://contact.example.org/'>us</a></body></html>");
    auto* about = new ZAboutDialog;
    QStringList titles;
    for (int i = 0; i < about->pages()->count(); ++i)
        titles << about->pages()->tabText(i);
    QCOMPARE(titles, (QStringList{"About", "Thanks", "Contributes", "Change Log", "Contacts"}));
    // The contacts page shows its document; its links go to the browser.
    QTRY_VERIFY(about->contactsView()->page()->mainFrame()->toHtml().contains(QStringLiteral("contact.example.org")));
    // Under this policy the page does not follow a link but emits linkClicked, the signal sent by
    // hand below.
    QCOMPARE(about->contactsView()->page()->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
    emit about->contactsView()->linkClicked(QUrl(QStringLiteral("https://contact.example.org/")));
    QCOMPARE(m_opened->opened, QList<QUrl>{QUrl("https://contact.example.org/")});
    // A page without a document stays empty.
    auto* changes = about->findChild<QWebView*>(QStringLiteral("changelog.html"));
    QVERIFY(changes);
    QVERIFY(changes->url().isEmpty());
    about->close();
}

void TestZAboutHelp::easterEgg()
{
    auto* about = new ZAboutDialog;
    QList<quint32> draws;
    // Hands out the listed draws in turn, then 0, reduced to below the bound asked for. A test
    // thus decides which tip is picked and can see that a repeated pick costs a second draw.
    ZGuiClock::setRandomSource([&draws](quint32 bound) {
        const quint32 value = draws.isEmpty() ? 0 : draws.takeFirst();
        return value % bound;
    });
    // Moves the clock on by the given milliseconds, clicks, and returns the tips this brought up,
    // closing them. An empty list means the run is not complete yet.
    const auto click = [&](qint64 after) {
        m_now += after;
        about->onTolvarClicked(nullptr);
        return takeTips();
    };
    // A slow click starts a run; four quick ones complete it.
    draws = {3};
    QCOMPARE(click(5000), QStringList());
    QCOMPARE(click(900), QStringList());
    // A gap of exactly 1000 ms still counts as quick; 1001 ms in the second run is slow. The count
    // goes 1, 2, 3, 4, 5, and the fifth click shows the tip for draw 3.
    QCOMPARE(click(1000), QStringList());
    QCOMPARE(click(500), QStringList());
    QCOMPARE(click(500), QStringList{"Hold Ctrl while dragging a note to keep it in its old category as well."});

    // A slow click within a run halves the count instead of restarting it:
    // 3 clicks, one slow (1), then four quick ones.
    draws = {3, 2};
    QCOMPARE(click(5000), QStringList());
    QCOMPARE(click(100), QStringList());
    QCOMPARE(click(100), QStringList());
    // The count is 3 here and halves to 1, so the four quick clicks after it bring it to 5.
    // Restarting at 0 would leave it one short.
    QCOMPARE(click(1001), QStringList());
    QCOMPARE(click(100), QStringList());
    QCOMPARE(click(100), QStringList());
    QCOMPARE(click(100), QStringList());
    // The same pick as last time is drawn again.
    QCOMPARE(click(100), QStringList{"Drag a note onto a category in the tree to move it there."});
    about->close();
}

void TestZAboutHelp::documentsAndLinks_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("helpFolder");
    QTest::addColumn<QString>("wiki");
    QTest::addColumn<QString>("site");
    QTest::newRow("own document") << "de_DE" << "de_DE" << "https://www.tolvarnote.com/wiki/"
                                  << "https://www.tolvarnote.com/";
    QTest::newRow("English fallback") << "fr_FR" << "en" << "https://www.tolvarnote.com/wiki/"
                                      << "https://www.tolvarnote.com/";
    // The links have a Chinese version, but the help document falls back to English because the
    // test writes no zh_CN folder.
    QTest::newRow("Chinese variants") << "zh_CN" << "en" << "https://www.tolvarnote.com/zh/wiki/"
                                      << "https://www.tolvarnote.com/zh/";
    QTest::newRow("zh without region") << "zh" << "en" << "https://www.tolvarnote.com/wiki/"
                                       << "https://www.tolvarnote.com/";
    QTest::newRow("not a path") << "../de_DE" << "en" << "https://www.tolvarnote.com/wiki/"
                                << "https://www.tolvarnote.com/";
}

void TestZAboutHelp::documentsAndLinks()
{
    QFETCH(QString, language);
    QFETCH(QString, helpFolder);
    QFETCH(QString, wiki);
    QFETCH(QString, site);
    const QString doc = ZAppSettings::folderPath(ZAppSettings::Docs);
    // Documents left by an earlier row or test would hide the case checked next: with not even an
    // English document, the result is an empty string.
    QDir(doc).removeRecursively();
    QCOMPARE(ZNoteHelp::helpDocument(language), QString());
    writeDoc(QStringLiteral("de_DE"), QStringLiteral("index.htm"), "<p>Hilfe</p>");
    writeDoc(QStringLiteral("en"), QStringLiteral("index.htm"), "<p>Help</p>");
    QCOMPARE(ZNoteHelp::helpDocument(language), doc + QLatin1Char('/') + helpFolder + QStringLiteral("/index.htm"));
    QCOMPARE(ZNoteHelp::wikiUrl(language).toString(), wiki);
    QCOMPARE(ZNoteHelp::websiteUrl(language).toString(), site);
}

void TestZAboutHelp::webViewAllowList_data()
{
    // "kept" means the view follows the link itself, "opened" that it reaches the URL opener. Rows
    // with both false are refused: the link is handed out of the view, yet nothing is opened.
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("opened");
    QTest::newRow("wiki page") << "https://www.tolvarnote.com/wiki/Tags" << true << false;
    QTest::newRow("wiki host over http") << "http://www.tolvarnote.com/wiki/" << false << true;
    QTest::newRow("another site") << "https://example.org/" << false << true;
    QTest::newRow("mail") << "mailto:team@example.org" << false << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("script") << "javascript:alert(1)" << false << false;
    QTest::newRow("ftp") << "ftp://example.org/x" << false << false;
}

void TestZAboutHelp::webViewAllowList()
{
    QFETCH(QString, link);
    QFETCH(bool, kept);
    QFETCH(bool, opened);
    ZHelpWebView view;
    QVERIFY(!view.showRemote(QUrl(QStringLiteral("http://www.tolvarnote.com/wiki/"))));
    QVERIFY(view.settings()->testAttribute(QWebSettings::PluginsEnabled) == false);
    // A loopback address keeps the test off the network. The allowed host is taken from this URL,
    // without its port.
    QVERIFY(view.showRemote(QUrl(QStringLiteral("https://127.0.0.1:1/wiki/"))));
    QCOMPARE(view.allowedHost(), QStringLiteral("127.0.0.1"));
    QSignalSpy handed(&view, &ZHelpWebView::linkHandedOut);
    // Rows written with the wiki's host now point at the host the view allows. The http row then
    // matches the host and differs only in its scheme, which is enough to be handed out.
    const QUrl url(link.replace(QStringLiteral("www.tolvarnote.com"), QStringLiteral("127.0.0.1:1")));
    emit view.linkClicked(url);
    QCOMPARE(handed.count(), kept ? 0 : 1);
    QCOMPARE(m_opened->opened.size(), opened ? 1 : 0);
    view.stop();
}

void TestZAboutHelp::helpMenu()
{
    QWidget host;
    auto* help = new ZNoteHelp(&host);
    QStringList texts;
    for (QAction* action : help->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Help", "Wiki Knowledge", "WebSite", "Feedback", "About TolvarNote"}));
    QCOMPARE(help->actions().first()->shortcut(), QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(help->actions().first()->shortcutContext(), Qt::ApplicationShortcut);
    // A shortcut works only while its action belongs to some widget, even with application-wide
    // context, so the action has to be added to the host.
    QVERIFY(host.actions().contains(help->actions().first()));
    ZMenuManager::getInstance()->freshMenuList();
    QStringList listed;
    // The menu may hold other entries too, so only those of this object are compared, in menu
    // order.
    for (QAction* action : ZMenuManager::getInstance()->topMenu(Menu_Help)->actions()) {
        if (help->actions().contains(action))
            listed << action->text();
    }
    QCOMPARE(listed, texts);
}

void TestZAboutHelp::helpEntriesOpenTabs()
{
    writeDoc(QStringLiteral("en"), QStringLiteral("index.htm"), "<p>Help</p>");
    ZNoteHelp help;
    help.onOpenHelpView();
    help.onOpenHelpView();
    help.onOpenFeedback();
    QStringList names;
    for (ZTabMetaData* meta : m_gui->metas)
        names << meta->getName();
    // Each use opens a further tab.
    QCOMPARE(names, (QStringList{"TolvarNote Help", "TolvarNote Help", "Feedback"}));
    QCOMPARE(m_gui->metas.first()->getType(), ZTabMeta_WebPage);
    auto* view = qobject_cast<ZHelpWebView*>(m_gui->metas.first()->getWidget());
    QVERIFY(view);
    QTRY_COMPARE(view->url(), QUrl::fromLocalFile(ZNoteHelp::helpDocument(QStringLiteral("en"))));

    help.onOpenWebsite();
    QCOMPARE(m_opened->opened, QList<QUrl>{ZNoteHelp::websiteUrl(QStringLiteral("en"))});
}

void TestZAboutHelp::feedbackPosts_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("requests");
    QTest::newRow("posted") << "tea & cake #1" << 200 << "Feedback post successfully" << 1;
    QTest::newRow("refused") << "hello" << 500 << "Feedback not posted, please try again later" << 1;
    // Blanks alone count as nothing: the tip appears at once and no request is sent, so the status
    // goes unused.
    QTest::newRow("empty") << "   " << 200 << "Input Nothing" << 0;
}

void TestZAboutHelp::feedbackPosts()
{
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(QString, tip);
    QFETCH(int, requests);
    m_service->feedbackStatus = status;
    ZFeedBack form;
    form.emailEdit()->setText(QStringLiteral("me@example.org"));
    form.messageEdit()->setPlainText(message);
    QSignalSpy posted(&form, &ZFeedBack::posted);
    form.resize(560, 380);
    shoot(&form, QStringLiteral("feedback"));
    form.postButton()->click();
    // Without a request there is no posted signal, and waiting for one would fail after five
    // seconds.
    if (requests > 0)
        QVERIFY(posted.wait(5000));
    QCOMPARE(takeTips(), QStringList{tip});
    QCOMPARE(m_service->server.requestsTo(QStringLiteral("/user/feedback.php")).size(), requests);
    // The texts stay for another try.
    QCOMPARE(form.messageEdit()->toPlainText(), message);
    QVERIFY(form.postButton()->isEnabled());
}

void TestZAboutHelp::feedbackCloseClosesItsTab()
{
    ZNoteHelp help;
    help.onOpenFeedback();
    help.onOpenFeedback();
    QCOMPARE(m_gui->tabs.count(), 2);
    auto* form = qobject_cast<ZFeedBack*>(m_gui->tabs.widget(0));
    QVERIFY(form);
    QSignalSpy closed(&m_gui->tabs, &ZTabWidget::tabClosed);
    form->closeButton()->click();
    QCOMPARE(closed.count(), 1);
    // Only the pointer's value is compared, so it does not matter whether the form still exists.
    QCOMPARE(closed.first().first().value<QWidget*>(), static_cast<QWidget*>(form));
    QCOMPARE(m_gui->tabs.count(), 1);
    QVERIFY(qobject_cast<ZFeedBack*>(m_gui->tabs.widget(0)) != form);
}

void TestZAboutHelp::extensionTableModel()
{
    ZExtensionTableModel model;
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 1);
    const QModelIndex index = model.index(0, 0);
    // The single cell carries no data; it is there to be dragged from and dropped on, as its flags
    // show.
    QVERIFY(!model.data(index).isValid());
    QVERIFY(model.flags(index) & Qt::ItemIsDragEnabled);
    QVERIFY(model.flags(index) & Qt::ItemIsDropEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsEnabled);
}

QTEST_MAIN(TestZAboutHelp)
#include "tst_zabouthelp.moc"

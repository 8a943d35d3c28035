// A note window that has the keyboard, another program's window beneath it:
// a road that replaces its note (the store's database swapped under it)
// closes the window and opens it again in front. What the user types while
// it is away waits for it in the X server and reaches its editor in order,
// whatever window the desktop gives the keyboard meanwhile; only the user's
// own click into the other program sends it there.
#include "storesfixture.h"

#include "tolvareditorabs.h"
#include "zglobalshortcut.h"
#include "znote.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "zsyncscenario.h"
#include "zthumbnaildialog.h"
#include "zusermovewatch.h"
#include "zx11shortcutbackend.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// X11 headers come last: they define names Qt uses.
#include "xotherclient.h"
#include "xtestkeys.h"
#include <X11/keysym.h>
#undef Bool
#undef KeyPress

using namespace StoresFixture;

namespace {

// Where the note window and, beneath it, the other program are: away from
// the main window.
const QRect kPlace(1000, 760, 240, 200);

ZNoteEditor* noteWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ZNoteEditor*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void typeText(const char* text)
{
    for (const char* c = text; *c; ++c)
        XTestKeys::typeCombination(KeySym(*c), {});
    XSync(QX11Info::display(), False);
}

} // namespace

class TestZSwapWindowKeysX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keysWaitForTheNoteWindow_data();
    void keysWaitForTheNoteWindow();
    void keyboardLeavingIsTheUsersMoveOnlyFromAWindowInSight_data();
    void keyboardLeavingIsTheUsersMoveOnlyFromAWindowInSight();

private:
    // What happens while the window is away, the road waiting on the cloud.
    void whileAway(const QString& meanwhile, ZNoteStore* store, XOtherClient* other);

    QTemporaryDir m_dir;
    StoresFixture::Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
};

void TestZSwapWindowKeysX11::initTestCase()
{
    if (!ZX11ShortcutBackend::isAvailable())
        QSKIP("no X11 display");
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    // The previews' work waits until the test is done with them.
    ZThumbnailDialog::setStartDelay(60000);
}

void TestZSwapWindowKeysX11::init()
{
    m_dialogs = new Dialogs;
}

void TestZSwapWindowKeysX11::cleanup()
{
    // A failed test leaves no keyboard held for the tests after it.
    ZGlobalShortcut::backend()->releaseHeldKeys();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZNoteEditor*>(widget) || qobject_cast<ZThumbnailDialog*>(widget))
            widget->close();
    }
    CatalogFixture::closeAllStores();
    delete m_win;
    m_win = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_dialogs;
    m_dialogs = nullptr;
}

// Where the keyboard is while the window is away: the desktop hands it to
// the other program beneath, to the main window, or to the previews the
// program put up by itself; or the user clicks into the other program.
void TestZSwapWindowKeysX11::keysWaitForTheNoteWindow_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("keyboard to the other program") << "other program";
    QTest::newRow("keyboard to the main window") << "main window";
    QTest::newRow("keyboard to the previews") << "previews";
    QTest::newRow("the user clicks into the other program") << "click";
}

void TestZSwapWindowKeysX11::whileAway(const QString& meanwhile, ZNoteStore* store, XOtherClient* other)
{
    QTRY_VERIFY(!noteWindow());
    if (meanwhile == QLatin1String("main window")) {
        m_win->host->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_win->host->windowHandle());
    } else if (meanwhile == QLatin1String("previews")) {
        m_dialogs->keepShown = true;
        QWidget* previews = ZThumbnailDialog::showUnasked(store, m_win->host);
        QVERIFY(QTest::qWaitForWindowExposed(previews));
        previews->windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), previews->windowHandle());
    } else {
        other->takeKeyboard();
        QTRY_VERIFY(other->hasKeyboard());
        QTRY_VERIFY(!QApplication::activeWindow());
    }
    typeText("away");
    if (meanwhile != QLatin1String("click"))
        return;
    // The user's own move: the keys go there, and those after it too.
    XTestKeys::clickAt(kPlace.center().x(), kPlace.center().y());
    typeText("there");
    QTRY_COMPARE(other->typed(), QStringLiteral("awaythere"));
}

void TestZSwapWindowKeysX11::keysWaitForTheNoteWindow()
{
    QFETCH(QString, meanwhile);
    const bool click = meanwhile == QLatin1String("click");
    // The pointer rests over the other program, away from every window of
    // ours: a click there is into it.
    QCursor::setPos(kPlace.center());
    QTRY_COMPARE(QCursor::pos(), kPlace.center());
    m_win = new StoresFixture::Window;
    m_win->host->move(0, 0);
    m_win->host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
    ZNoteStore* store = m_win->gui->loadNoteStore(
        makeStoreFile(m_dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentDataTag()).remove(' ')));
    QVERIFY(store);
    ZNote* note = ZSyncScenario::addNote(store, QStringLiteral("Packing"), QStringLiteral("<p>Passport</p>"));
    QVERIFY(note);
    const QString uid = note->getUid();

    XOtherClient other(kPlace.x(), kPlace.y(), unsigned(kPlace.width()), unsigned(kPlace.height()));
    if (!other.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(other.isMapped());
    QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(note);
    QVERIFY(window);
    window->setGeometry(kPlace);
    window->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
    QTRY_VERIFY(window->frame()->getEditor()->getEditor()->hasFocus());
    typeText("first");
    QTRY_VERIFY(window->frame()->getEditor()->htmlString().contains(QStringLiteral("first")));

    // The road closes the window, then waits on the cloud in an event loop
    // of its own; the window opens again once it is over.
    QEventLoop road;
    QTimer::singleShot(0, &road, [&] {
        whileAway(meanwhile, store, &other);
        road.quit();
    });
    m_win->gui->preChangeStore(store);
    road.exec();
    QVERIFY(!QTest::currentTestFailed());

    QTRY_VERIFY(noteWindow());
    ZNoteCellEditor* frame = noteWindow()->frame();
    QCOMPARE(frame->getNote()->getUid(), uid);
    if (click) {
        // The window comes back without taking the keyboard from where the
        // user went (nor asks the desktop for it).
        QVERIFY(frame->window()->testAttribute(Qt::WA_ShowWithoutActivating));
        typeText("more");
        QTRY_COMPARE(other.typed(), QStringLiteral("awaytheremore"));
        QVERIFY(other.hasKeyboard());
        QVERIFY(QGuiApplication::focusWindow() != frame->window()->windowHandle());
        QVERIFY(!frame->getEditor()->htmlString().contains(QStringLiteral("away")));
        return;
    }
    // In front with the keyboard, what was typed meanwhile in it in order,
    // and what is typed next after it.
    QTRY_COMPARE(QGuiApplication::focusWindow(), frame->window()->windowHandle());
    typeText("next");
    QTRY_VERIFY2(frame->getEditor()->htmlString().contains(QStringLiteral("firstawaynext")),
                 qPrintable(frame->getEditor()->htmlString()));
    QCOMPARE(other.typed(), QString());
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend && !backend->isHolding());
}

// The user typed into the note window; then the keyboard leaves it. When
// the program closed the window (a key of the user's may reach it a moment
// before), the keyboard is the note's to have back; when it leaves the
// window still in sight, the user went elsewhere.
void TestZSwapWindowKeysX11::keyboardLeavingIsTheUsersMoveOnlyFromAWindowInSight_data()
{
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<bool>("programHides");
    QTest::addColumn<bool>("moved");
    QTest::newRow("a key, then the program closes the window") << true << true << false;
    QTest::newRow("a key, then the keyboard to another program") << true << false << true;
    QTest::newRow("no key, then the keyboard to another program") << false << false << false;
}

void TestZSwapWindowKeysX11::keyboardLeavingIsTheUsersMoveOnlyFromAWindowInSight()
{
    QFETCH(bool, typedFirst);
    QFETCH(bool, programHides);
    QFETCH(bool, moved);
    XOtherClient other(kPlace.x(), kPlace.y(), unsigned(kPlace.width()), unsigned(kPlace.height()));
    if (!other.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(other.isMapped());
    QLineEdit window;
    window.setGeometry(kPlace);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());

    ZUserMoveWatch watch;
    if (typedFirst) {
        typeText("w");
        QTRY_COMPARE(window.text(), QStringLiteral("w"));
    }
    if (programHides)
        window.hide();
    other.takeKeyboard();
    QTRY_VERIFY(other.hasKeyboard());
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    QCOMPARE(watch.userMoved(), moved);
}

QTEST_MAIN(TestZSwapWindowKeysX11)
#include "tst_zswapwindowkeys_x11.moc"

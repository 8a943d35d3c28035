// What the window does with the notes it shows when it closes, when a store
// is about to change, and when the user presses Ctrl+S in an editor.
#include "../notelist/framefixture.h"
#include "storesfixture.h"

#include "zcatalogview.h"
#include "znotecelldelegate.h"
#include "zexactvariant.h"
#include "zhtmlbutton.h"
#include "tolvartableview.h"
#include "zitemroles.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotestoretestaccess.h"
#include "znotetablemodel.h"
#include "znoteeditor.h"
#include "znoteguibroker.h"
#include "ztabmetadata.h"
#include "ztabbar.h"
#include "ztabwidget.h"
#include "ztipswidget.h"
#include "filesizelimit.h"
#include "zdircloudstorage.h"
#include "znotestorecstorage.h"
#include "zsnapshotdialog.h"
#include "zsnapshotlistmodel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qsessionmanager_p.h>
#include <qpa/qplatformsessionmanager.h>

#include <optional>
#include <utility>

using namespace StoresFixture;

class TestZWindowClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closeHidesOrExits_data();
    void closeHidesOrExits();
    void ctrlSSavesAtOnce_data();
    void ctrlSSavesAtOnce();
    void ctrlBBoldsInEditors_data();
    void ctrlBBoldsInEditors();
    void preChangeStoreSavesAndCloses();
    void plainTextNoteInWindow_data();
    void plainTextNoteInWindow();
    void unsavedEditRoads_data();
    void unsavedEditRoads();
    void gridUnsavedEditRoads_data();
    void gridUnsavedEditRoads();
    void cutOffEditExitRoads_data();
    void cutOffEditExitRoads();
    void storeSwapRoads_data();
    void storeSwapRoads();

private:
    ZNoteStore* openStore(const QString& name);
    ZNote* note(ZNoteStore* store, const QString& name, ZNoteCategory* in = nullptr);
    static QModelIndex cellOf(ZNoteListView* list, ZNote* note);
    ZNoteCellEditor* tabFrameOf(ZNote* note) const;
    static ZTipsWidget* findTip();
    static ZNoteEditor* windowOf(ZNote* note);
    static QString body(ZNote* note);
    static QByteArray archiveBody(const QString& archivePath);
    // Ends the session as the session manager does, through the
    // application's own manager, asking (interaction) or not; false when the
    // window cancelled the end. m_sessionReleased tells whether the window
    // gave the user's turn back.
    bool endSession(bool interaction);

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    int m_stores = 0;
    bool m_sessionReleased = false;
};

void TestZWindowClose::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
}

void TestZWindowClose::init()
{
    m_win = new Window;
    m_win->host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
    // The start-up has run its stores and tray stage.
    QTRY_VERIFY(firstStageRun(*m_win));
}

void TestZWindowClose::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZNoteEditor*>(widget))
            widget->close();
    }
    m_dialogs->answer = nullptr;
    CatalogFixture::closeAllStores();
    delete m_win;
    m_win = nullptr;
    ZNoteMainGui::setTrayCheck(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZNoteStore* TestZWindowClose::openStore(const QString& name)
{
    return m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QLatin1Char('/') + name
                                                   + QString::number(++m_stores)));
}

ZNote* TestZWindowClose::note(ZNoteStore* store, const QString& name, ZNoteCategory* in)
{
    auto* n = new ZNote;
    n->setStore(store);
    n->setContentType(ZNOTE_TYPE_ZNF);
    n->setName(name);
    n->setContent(QStringLiteral("<p>%1</p>").arg(name));
    if (in)
        n->setCategoryId(in->getUid());
    if (!store->insertNote(n, in ? in : store->getRootCategory()))
        return nullptr;
    return n;
}

// The grid cell (of the proxy the table shows) that holds the note.
QModelIndex TestZWindowClose::cellOf(ZNoteListView* list, ZNote* note)
{
    const QAbstractItemModel* model = list->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            if (zExactPointer<ZNote>(cell.data(ZItemRole)) == note)
                return cell;
        }
    }
    return QModelIndex();
}

ZNoteCellEditor* TestZWindowClose::tabFrameOf(ZNote* note) const
{
    for (ZTabMetaData* meta : m_win->gui->centerTabs()) {
        if (zExactPointer<ZNote>(meta->getMetaData()) == note)
            return qobject_cast<ZNoteCellEditor*>(meta->getWidget());
    }
    return nullptr;
}

ZNoteEditor* TestZWindowClose::windowOf(ZNote* note)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ZNoteEditor*>(widget);
        if (window && window->isVisible() && window->getNote() == note)
            return window;
    }
    return nullptr;
}

// The tip on screen, if one is.
ZTipsWidget* TestZWindowClose::findTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<ZTipsWidget*>(widget);
        if (tip && tip->isVisible())
            return tip;
    }
    return nullptr;
}

// The body as the note's archive holds it now.
QString TestZWindowClose::body(ZNote* note)
{
    QByteArray bytes;
    kavlo::Archive archive(note->getStore()->noteArchivePath(note->getUid()), kavlo::Archive::ZIP);
    archive.extract(QStringLiteral("index.htm"), &bytes);
    return QString::fromUtf8(bytes);
}

QByteArray TestZWindowClose::archiveBody(const QString& archivePath)
{
    QByteArray bytes;
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    archive.extract(QStringLiteral("index.htm"), &bytes);
    return bytes;
}

namespace {

// The platform's side of the session manager: whether the program may ask
// the user, and what the program answered.
class SessionEnd : public QPlatformSessionManager
{
public:
    explicit SessionEnd(bool interaction)
        : QPlatformSessionManager(QString(), QString())
        , m_interaction(interaction)
    {
    }
    bool allowsInteraction() override { return m_interaction; }
    void release() override { released = true; }
    void cancel() override { cancelled = true; }
    bool released = false;
    bool cancelled = false;

private:
    bool m_interaction;
};

} // namespace

// Qt keeps the type information of its private classes to itself: the
// dynamic type check of a sanitizer build cannot be made on this cast.
__attribute__((no_sanitize("vptr"))) bool TestZWindowClose::endSession(bool interaction)
{
    QSessionManager* manager = QGuiApplicationPrivate::instance()->session_manager;
    if (!manager)
        return true;
    auto* d = static_cast<QSessionManagerPrivate*>(QObjectPrivate::get(manager));
    SessionEnd platform(interaction);
    QPlatformSessionManager* own = std::exchange(d->platformSessionManager, &platform);
    m_win->gui->onCommitDataRequest(*manager);
    d->platformSessionManager = own;
    m_sessionReleased = platform.released;
    return !platform.cancelled;
}

// With a tray the close hides the window there; without one it would leave
// no way back, so it saves and exits.
void TestZWindowClose::closeHidesOrExits_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("tray") << true;
    QTest::newRow("no tray") << false;
}

void TestZWindowClose::closeHidesOrExits()
{
    QFETCH(bool, tray);
    // The window of the fixture ran its start-up without a tray; this one is
    // made with the answer of the row.
    delete m_win;
    ZNoteMainGui::setTrayCheck([tray]() { return tray; });
    m_win = new Window;
    m_win->host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
    QTRY_COMPARE(m_win->gui->hasTrayIcon(), tray);

    ZNoteStore* store = openStore(QStringLiteral("close"));
    ZNote* a = note(store, QStringLiteral("A"));
    QVERIFY(a);
    m_win->gui->openCenterTab(a, QString());
    typeInto(*tabFrameOf(a), QStringLiteral("typed before closing"));
    QVERIFY(tabFrameOf(a)->getEditor()->isDirty());

    m_win->gui->onCloseRequested();
    if (tray) {
        QVERIFY(!m_win->host->isVisible());
        QTest::qWait(400);
        QVERIFY(m_win->gui);
        QVERIFY(m_win->host->isHidden());
        // The hidden window comes back as it was, the edit still pending.
        m_win->gui->onShowHideMainGui();
        QVERIFY(m_win->host->isVisible());
        QVERIFY(tabFrameOf(a)->getEditor()->isDirty());
    } else {
        QVERIFY(body(a).contains(QStringLiteral("typed before closing")));
        QTRY_VERIFY(!m_win->gui);
        QTRY_VERIFY(!m_win->host->isVisible());
    }
}

// Ctrl+S writes the editor that has the keyboard at once, also after a
// passing tip (as Sync All shows one) took the window's activation: the
// editor clicked again keeps the key, and the grid's own Ctrl+S (the object
// pool) stays out of it.
void TestZWindowClose::ctrlSSavesAtOnce_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("tip");
    QTest::newRow("centre tab") << "tab" << "none";
    QTest::newRow("detached window") << "window" << "none";
    QTest::newRow("grid cell") << "grid" << "none";
    QTest::newRow("grid cell, clicked again under a tip") << "grid" << "up";
    QTest::newRow("centre tab, clicked again under a tip") << "tab" << "up";
}

void TestZWindowClose::ctrlSSavesAtOnce()
{
    QFETCH(QString, place);
    QFETCH(QString, tip);
    ZNoteStore* store = openStore(QStringLiteral("ctrls"));
    ZNote* a = note(store, QStringLiteral("A"));
    QVERIFY(a);
    ZNoteCellEditor* frame = nullptr;
    if (place == QLatin1String("tab")) {
        m_win->gui->openCenterTab(a, QString());
        frame = tabFrameOf(a);
    } else if (place == QLatin1String("grid")) {
        ZNoteListView* list = m_win->gui->noteListView();
        QVERIFY(m_win->gui->catalogView()->selectCatalog(store->getRootCategory()));
        QTRY_VERIFY(cellOf(list, a).isValid());
        const QModelIndex cell = cellOf(list, a);
        list->tableView()->setCurrentIndex(cell);
        list->cellDelegate()->onOpenEditor(cell);
        frame = list->cellDelegate()->currentFrame();
    } else {
        m_win->gui->onOpenNote(a);
        ZNoteEditor* window = windowOf(a);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        frame = window->frame();
    }
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), a);
    // The user types in the window the editor is in: the one the row closed
    // before may still hand its activation back under load.
    QWidget* window = frame->window();
    QApplication::setActiveWindow(window);
    QTRY_COMPARE(QApplication::activeWindow(), window);
    const QDateTime before = QFileInfo(store->noteArchivePath(a->getUid())).lastModified();
    QTest::qWait(20);
    typeInto(*frame, QStringLiteral("saved by the key"));
    QVERIFY(frame->getEditor()->isDirty());
    QWidget* view = htmlEditor(*frame)->webView();
    if (tip != QLatin1String("none")) {
        // The desktop leaves the keyboard with the window the user works
        // in; the click and the keys come before anything else is handled.
        ZTipsWidget::showTips(QStringLiteral("Syncing"), 3);
        QVERIFY(findTip());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::keyClicks(view, QStringLiteral(" and after the tip"));
    }
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!frame->getEditor()->isDirty());
    QVERIFY(body(a).contains(QStringLiteral("saved by the key")));
    if (tip != QLatin1String("none"))
        QVERIFY2(body(a).contains(QStringLiteral("and after the tip")), qPrintable(body(a)));
    QVERIFY(QFileInfo(store->noteArchivePath(a->getUid())).lastModified() > before);
    QVERIFY(m_win->gui->getPoolList().isEmpty());
}

// The window's other owners of Ctrl+B (the category tree's Backup NoteStore)
// leave the key to a note editor that has the focus: typed words come out
// bold in the saved body, in a note tab and in a note's own window.
void TestZWindowClose::ctrlBBoldsInEditors_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("centre tab") << "tab";
    QTest::newRow("detached window") << "window";
}

void TestZWindowClose::ctrlBBoldsInEditors()
{
    QFETCH(QString, place);
    ZNoteStore* store = openStore(QStringLiteral("ctrlb"));
    ZNote* a = note(store, QStringLiteral("A"));
    QVERIFY(a);
    ZNoteCellEditor* frame = nullptr;
    if (place == QLatin1String("tab")) {
        m_win->gui->openCenterTab(a, QString());
        frame = tabFrameOf(a);
    } else {
        m_win->gui->onOpenNote(a);
        ZNoteEditor* window = windowOf(a);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        frame = window->frame();
    }
    QVERIFY(frame);
    typeInto(*frame, QStringLiteral(" "));
    QTest::keyClick(htmlEditor(*frame)->webView(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(htmlEditor(*frame)->webView(), QStringLiteral("strong words"));
    QTest::keyClick(htmlEditor(*frame)->webView(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!frame->getEditor()->isDirty());
    QVERIFY2(body(a).contains(QStringLiteral("<b>strong words</b>")), qPrintable(body(a)));
}

// Before a store changes under its notes (a sync, a snapshot), what its
// editors hold is written and they close; another store's tab stays. When
// nothing then changes the store's database (the step failed or was
// refused), its notes open again where they were.
void TestZWindowClose::preChangeStoreSavesAndCloses()
{
    ZNoteStore* changing = openStore(QStringLiteral("changing"));
    ZNoteStore* other = openStore(QStringLiteral("other"));
    ZNote* inTab = note(changing, QStringLiteral("tab"));
    ZNote* inWindow = note(changing, QStringLiteral("window"));
    ZNote* elsewhere = note(other, QStringLiteral("elsewhere"));
    QVERIFY(inTab && inWindow && elsewhere);

    m_win->gui->openCenterTab(elsewhere, QString());
    m_win->gui->openCenterTab(inTab, QString());
    typeInto(*tabFrameOf(inTab), QStringLiteral("tab words"));
    m_win->gui->onOpenNote(inWindow);
    QPointer<ZNoteEditor> window = windowOf(inWindow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    typeInto(*window->frame(), QStringLiteral("window words"));
    QVERIFY(window->frame()->getEditor()->isDirty());

    ZNoteGuiBroker::getInstance()->preChangeStore(changing);
    QVERIFY(body(inTab).contains(QStringLiteral("tab words")));
    QVERIFY(body(inWindow).contains(QStringLiteral("window words")));
    QVERIFY(!tabFrameOf(inTab));
    QVERIFY(tabFrameOf(elsewhere));
    QVERIFY(!window || !window->isVisible());
    QCOMPARE(m_win->gui->centerTabWidget()->count(), 2);

    QTRY_VERIFY(!window);
    QTRY_VERIFY(tabFrameOf(inTab));
    QTRY_VERIFY(windowOf(inWindow) && windowOf(inWindow)->isVisible());
    QCOMPARE(m_win->gui->centerTabWidget()->count(), 3);
    QVERIFY(tabFrameOf(inTab)->getEditor()->htmlString().contains(QStringLiteral("tab words")));
}

// A plain text note opens in the text editor in a window of its own, by
// "Open In Window" (Alt+Enter in the note list: all controls, the main
// window's look, whether the main window shows or not) and by the main
// window's own road (reduced controls); its lines survive typing and closing.
void TestZWindowClose::plainTextNoteInWindow_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<bool>("mainHidden");
    QTest::newRow("Open In Window") << true << false;
    QTest::newRow("Open In Window, main window hidden") << true << true;
    QTest::newRow("main window") << false << false;
}

void TestZWindowClose::plainTextNoteInWindow()
{
    QFETCH(bool, fromList);
    QFETCH(bool, mainHidden);
    const QString theme = m_dir.path() + QStringLiteral("/themes/winlook");
    QVERIFY(QDir().mkpath(theme));
    QFile qss(theme + QStringLiteral("/mainWindow.qss"));
    QVERIFY(qss.open(QIODevice::WriteOnly));
    qss.write("ZNoteEditor { background-color: %1; }");
    qss.close();
    {
        QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Settings/app.theme"), QStringLiteral("winlook"));
        ini.setValue(QStringLiteral("Settings/app.BackGroundColor"), QStringLiteral("#204060"));
    }

    ZNoteStore* store = openStore(QStringLiteral("plain"));
    auto* plain = new ZNote;
    plain->setStore(store);
    plain->setContentType(ZNOTE_TYPE_TEXT);
    plain->setName(QStringLiteral("lines"));
    plain->setContent(QStringLiteral("line one\nline two"));
    QVERIFY(store->insertNote(plain, store->getRootCategory()));
    if (mainHidden)
        m_win->host->hide();

    if (fromList) {
        ZNoteListView* list = m_win->gui->noteListView();
        QList<ZNote*> notes{plain};
        list->setModelData(notes, false);
        const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, plain->getUid());
        QCOMPARE(found.size(), 1);
        list->tableView()->setCurrentIndex(list->proxyModel()->mapFromSource(found.first()));
        QAction* openInWindow = list->findChild<QAction*>(QStringLiteral("actOpenNoteWin"));
        QVERIFY(openInWindow);
        QCOMPARE(openInWindow->shortcuts().first(), QKeySequence(QStringLiteral("Alt+Enter")));
        openInWindow->trigger();
    } else {
        m_win->gui->onOpenNote(plain);
    }
    QPointer<ZNoteEditor> window = windowOf(plain);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    TolvarTextEditor* editor = textEditor(*window->frame());
    QVERIFY(editor);
    QCOMPARE(editor->textEdit()->toPlainText(), QStringLiteral("line one\nline two"));
    QCOMPARE(window->isCompat(), !fromList);
    QCOMPARE(window->categoryButton()->isEnabled(), fromList);
    QCOMPARE(window->frame()->styleButton()->isEnabled(), fromList);
    if (fromList)
        QCOMPARE(window->styleSheet(), QStringLiteral("ZNoteEditor { background-color: #204060; }"));

    editor->textEdit()->setFocus();
    editor->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->textEdit(), Qt::Key_Return);
    QTest::keyClicks(editor->textEdit(), QStringLiteral("line three"));
    window->closeAction()->trigger();
    QTRY_VERIFY(!window);

    QSqlQuery row(ZNoteStoreTestAccess::database(store));
    QVERIFY(row.exec(QStringLiteral("SELECT content, contenttype FROM note WHERE uid = '%1'").arg(plain->getUid())));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("line one\nline two\nline three"));
    QCOMPARE(row.value(1).toUInt() & ZNOTE_TYPE_TEXT, uint(ZNOTE_TYPE_TEXT));

    QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    ini.remove(QStringLiteral("Settings/app.theme"));
    ini.remove(QStringLiteral("Settings/app.BackGroundColor"));
}

void TestZWindowClose::unsavedEditRoads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("discard");
    for (const char* road : {"Ctrl+W", "tab close button", "closeCenterTab", "unload store", "exit"}) {
        QTest::addRow("%s, keep editing", road) << QString::fromLatin1(road) << false;
        QTest::addRow("%s, discard these changes", road) << QString::fromLatin1(road) << true;
    }
}

// An edit whose save failed (the disk takes no more writes) goes nowhere
// without the user's answer, whichever road would take it: closing its tab
// (Ctrl+W, the tab's close button), unloading its store, exiting. "keep
// editing" stops the road: the tab stays with the edit pending, and once
// the disk takes writes the next Ctrl+S stores it byte for byte, after which
// the road goes through without a question. "discard these changes" lets
// the road go on; the archive keeps what was stored.
void TestZWindowClose::unsavedEditRoads()
{
    QFETCH(QString, road);
    QFETCH(bool, discard);
    ZNoteStore* store = openStore(QStringLiteral("unsaved"));
    ZNote* a = note(store, QStringLiteral("A"));
    QVERIFY(a);
    const QString archive = store->noteArchivePath(a->getUid());
    m_win->gui->openCenterTab(a, QString());
    QPointer<ZNoteCellEditor> frame = tabFrameOf(a);
    QVERIFY(frame);
    const QByteArray stored = archiveBody(archive);
    QVERIFY(stored.contains("<p>A</p>"));
    typeInto(*frame, QStringLiteral("typed while the disk is full"));

    int asked = 0;
    QStringList buttons;
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return int(QDialog::Rejected);
        ++asked;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        return int(discard ? QMessageBox::Discard : QMessageBox::Cancel);
    };
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    ZNoteSession* session = ZNoteSession::getInstance();
    int closeResult = 0;
    auto takeRoad = [&]() {
        if (road == QLatin1String("Ctrl+W")) {
            tabs->setCurrentWidget(frame);
            tabs->closeTabAction()->trigger();
        } else if (road == QLatin1String("tab close button")) {
            emit tabs->getTabBar()->tabCloseRequested(tabs->indexOf(frame));
        } else if (road == QLatin1String("closeCenterTab")) {
            closeResult = m_win->gui->closeCenterTab(a);
        } else if (road == QLatin1String("unload store")) {
            m_win->gui->closeNoteStore(store);
        } else {
            m_win->gui->onMainExitAction();
        }
    };
    auto roadWent = [&]() {
        if (road == QLatin1String("unload store"))
            return !session->storeList.contains(store);
        if (road == QLatin1String("exit"))
            return m_win->gui.isNull();
        return !m_win->gui.isNull() && tabs->indexOf(frame) < 0;
    };
    {
        FileSizeLimit full(64);
        QVERIFY(full.ok());
        QTest::keyClick(htmlEditor(*frame)->webView(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(!frame->lastError().isEmpty());
        takeRoad();
        QCOMPARE(asked, 1);
        QVERIFY(buttons.contains(QStringLiteral("keep editing")));
        QVERIFY(buttons.contains(QStringLiteral("discard these changes")));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(closeResult, discard ? 0 : -1 * int(road == QLatin1String("closeCenterTab")));
    if (discard) {
        QTRY_VERIFY(roadWent());
        QCOMPARE(archiveBody(archive), stored);
        return;
    }

    QVERIFY(!roadWent());
    QVERIFY(frame);
    QVERIFY(tabs->indexOf(frame) >= 0);
    QVERIFY(session->storeList.contains(store));
    QVERIFY(frame->getEditor()->isDirty());
    QCOMPARE(archiveBody(archive), stored);
    QVERIFY(!a->getContent(true).contains(QLatin1String("typed")));

    const QByteArray edited = frame->getEditor()->htmlString().toUtf8();
    QVERIFY(edited.contains("typed while the disk is full"));
    QTest::keyClick(htmlEditor(*frame)->webView(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!frame->getEditor()->isDirty());
    QCOMPARE(archiveBody(archive), edited);

    takeRoad();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(roadWent());
    QCOMPARE(closeResult, 0);
    QCOMPARE(asked, 1);
    QCOMPARE(archiveBody(archive), edited);
}

void TestZWindowClose::gridUnsavedEditRoads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("discard");
    for (const char* road : {"category switch", "list browse", "delete note"}) {
        QTest::addRow("%s, keep editing", road) << QString::fromLatin1(road) << true << false;
        QTest::addRow("%s, discard these changes", road) << QString::fromLatin1(road) << true << true;
    }
    for (const char* road : {"another cell", "sort", "columns", "store change", "tab change"})
        QTest::addRow("%s", road) << QString::fromLatin1(road) << false << false;
}

// The roads that take a note from the grid's in-place editor (or from a
// tab in the background): an edit whose save failed (the disk takes no
// more writes) and whose editor the user tried to close stays in a live
// editor, in sight and marked changed. A road that shows other notes or
// deletes the note asks the one question first ("keep editing" stops it,
// "discard these changes" lets it go on, the stored text unchanged); a
// road that keeps the note listed waits, the editor back in the note's
// cell (or maximised when a store change empties the list). Once the disk
// has room, the next save stores the text byte for byte.
void TestZWindowClose::gridUnsavedEditRoads()
{
    QFETCH(QString, road);
    QFETCH(bool, asks);
    QFETCH(bool, discard);
    ZNoteStore* store = openStore(QStringLiteral("grid"));
    ZNoteCategory* first = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("first"));
    ZNoteCategory* second = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("second"));
    QVERIFY(first && second);
    ZNote* a = note(store, QStringLiteral("A"), first);
    ZNote* b = note(store, QStringLiteral("B"), first);
    ZNote* c = note(store, QStringLiteral("C"), second);
    QVERIFY(a && b && c);
    // The grid's reload after the added notes has run.
    QTest::qWait(100);
    ZNoteListView* list = m_win->gui->noteListView();
    ZCatalogView* tree = m_win->gui->catalogView();
    QVERIFY(tree->selectCatalog(first));
    QCOMPARE(list->modelData().size(), 2);
    const QString archive = store->noteArchivePath(a->getUid());
    const QByteArray stored = archiveBody(archive);
    QVERIFY(stored.contains("<p>A</p>"));

    const bool inTab = road == QLatin1String("tab change");
    QPointer<ZNoteCellEditor> frame;
    if (inTab) {
        m_win->gui->openCenterTab(a, QString());
        frame = tabFrameOf(a);
    } else {
        const QModelIndex cell = cellOf(list, a);
        list->tableView()->setCurrentIndex(cell);
        list->cellDelegate()->onOpenEditor(cell);
        frame = list->cellDelegate()->currentFrame();
    }
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), a);
    typeInto(*frame, QStringLiteral("typed while the disk is full"));

    // The disk gets room while the question is up.
    std::optional<FileSizeLimit> full;
    int asked = 0;
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return int(QDialog::Rejected);
        ++asked;
        full.reset();
        return int(discard ? QMessageBox::Discard : QMessageBox::Cancel);
    };
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    auto takeRoad = [&]() {
        if (road == QLatin1String("category switch")) {
            tree->selectCatalog(second);
        } else if (road == QLatin1String("list browse")) {
            m_win->gui->onNoteListBrowse({c});
        } else if (road == QLatin1String("delete note")) {
            list->tableView()->setCurrentIndex(cellOf(list, a));
            list->onDeleteNoteAction();
        } else if (road == QLatin1String("another cell")) {
            list->tableView()->setCurrentIndex(cellOf(list, b));
        } else if (road == QLatin1String("sort")) {
            list->findChild<QAction*>(QStringLiteral("actSortTitle"))->trigger();
        } else if (road == QLatin1String("columns")) {
            if (list->noteModel()->columnCount() == 1)
                list->onActionTwoCol();
            else
                list->onActionOneCol();
        } else if (road == QLatin1String("store change")) {
            ZNoteGuiBroker::getInstance()->preChangeStore(store);
        } else {
            tabs->setCurrentWidget(list);
        }
    };
    auto roadWent = [&]() {
        if (road == QLatin1String("delete note"))
            return !list->modelData().contains(a);
        return list->modelData() == QList<ZNote*>{c};
    };

    full.emplace(64);
    QVERIFY(full->ok());
    QVERIFY(!frame->saveData());
    QVERIFY(frame->getEditor()->isDirty());
    if (!inTab) {
        // Closing the cell's editor says the changes are kept, and keeps them.
        frame->closeButton()->click();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->getNote(), a);
    }
    takeRoad();
    QCOMPARE(asked, asks ? 1 : 0);
    full.reset();
    QTest::qWait(100);
    if (discard) {
        QTRY_VERIFY(roadWent());
        QCOMPARE(archiveBody(archive), stored);
        return;
    }

    QVERIFY(frame);
    QCOMPARE(frame->getNote(), a);
    QVERIFY(frame->getEditor()->isDirty());
    QCOMPARE(archiveBody(archive), stored);
    if (inTab) {
        QVERIFY(tabs->indexOf(frame) >= 0);
    } else {
        QVERIFY(frame->isVisible());
        if (road == QLatin1String("store change"))
            QVERIFY(list->isMaxNoteEditor());
        else
            QCOMPARE(frame->parentWidget(), list->tableView()->indexWidget(cellOf(list, a)));
    }
    if (asks)
        QVERIFY(!roadWent());
    if (road == QLatin1String("category switch")) {
        QCOMPARE(tree->getCurrCategory(), first);
        QCOMPARE(ZNoteSession::getInstance()->getCurrCategory(), first);
    }

    const QByteArray edited = frame->getEditor()->htmlString().toUtf8();
    QVERIFY(edited.contains("typed while the disk is full"));
    QVERIFY(frame->saveData());
    QVERIFY(!frame->getEditor()->isDirty());
    QCOMPARE(archiveBody(archive), edited);
    if (asks) {
        takeRoad();
        QTRY_VERIFY(roadWent());
        QCOMPARE(asked, 1);
        QCOMPARE(archiveBody(archive), edited);
    }
}

void TestZWindowClose::cutOffEditExitRoads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("discard");
    for (const char* road : {"window close", "File > Exit", "tray Exit", "session end"}) {
        for (const char* place : {"tab", "second store's tab", "note window"}) {
            QTest::addRow("%s, %s, keep editing", road, place)
                << QString::fromLatin1(road) << QString::fromLatin1(place) << false;
            QTest::addRow("%s, %s, discard these changes", road, place)
                << QString::fromLatin1(road) << QString::fromLatin1(place) << true;
        }
    }
    for (const char* place : {"tab", "note window"})
        QTest::addRow("Ctrl+Q, %s", place) << QStringLiteral("Ctrl+Q") << QString::fromLatin1(place) << false;
    for (const char* place : {"tab", "second store's tab"}) {
        QTest::addRow("session end without questions, %s", place)
            << QStringLiteral("session end without questions") << QString::fromLatin1(place) << false;
    }
}

// A script closes a store's database under an editor that holds typed
// text the disk takes no more of: the note object goes, the edit cannot be
// written and stays in the editor (Ctrl+S says so). Every road out of the
// program asks about it first, wherever the editor is: "keep editing" keeps
// the program and the text, "discard these changes" lets the road go on,
// while an edit of another store that can be written is written on the
// way. Ctrl+Q only hides the window and asks nothing. A session end that
// lets no question be put writes what can be written and keeps the session
// while an edit cannot be.
void TestZWindowClose::cutOffEditExitRoads()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(bool, discard);
    if (road == QLatin1String("tray Exit")) {
        delete m_win;
        ZNoteMainGui::setTrayCheck([]() { return true; });
        m_win = new Window;
        m_win->host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
        QTRY_VERIFY(m_win->gui->hasTrayIcon());
    }
    ZNoteStore* healthy = openStore(QStringLiteral("healthy"));
    ZNoteStore* closing =
        place == QLatin1String("second store's tab") ? openStore(QStringLiteral("closing")) : healthy;
    ZNote* kept = note(healthy, QStringLiteral("kept"));
    ZNote* cut = note(closing, QStringLiteral("cut"));
    QVERIFY(kept && cut);
    const QString cutArchive = closing->noteArchivePath(cut->getUid());
    const QByteArray cutStored = archiveBody(cutArchive);
    QVERIFY(cutStored.contains("<p>cut</p>"));

    QPointer<ZNoteCellEditor> frame;
    QPointer<ZNoteEditor> window;
    if (place == QLatin1String("note window")) {
        m_win->gui->onOpenNote(cut);
        window = windowOf(cut);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        frame = window->frame();
    } else {
        m_win->gui->openCenterTab(cut, QString());
        frame = tabFrameOf(cut);
    }
    QVERIFY(frame);
    typeInto(*frame, QStringLiteral("typed before the script"));
    QPointer<ZNoteEditor> otherWindow;
    if (closing != healthy) {
        m_win->gui->onOpenNote(kept);
        otherWindow = windowOf(kept);
        QVERIFY(otherWindow);
        QVERIFY(QTest::qWaitForWindowExposed(otherWindow));
        typeInto(*otherWindow->frame(), QStringLiteral("written on the way out"));
    }

    {
        // The editor writes what it holds as the database closes; the disk
        // takes no more.
        FileSizeLimit full(64);
        QVERIFY(full.ok());
        QVERIFY(closing->closeDb());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(frame);
    QVERIFY(!frame->getNote());
    QApplication::setActiveWindow(frame->window());
    QTest::keyClick(htmlEditor(*frame)->webView(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(frame->getEditor()->isDirty());
    QVERIFY2(frame->lastError().contains(QStringLiteral("The changes are kept in this editor")),
             qPrintable(frame->lastError()));
    const QByteArray typed = frame->getEditor()->htmlString().toUtf8();
    QVERIFY(typed.contains("typed before the script"));

    int asked = 0;
    QString question;
    // However the row ends, the windows left open go at its cleanup, their
    // edits with them, and no answer reaches into this row's stack.
    const auto dropLeft = qScopeGuard([this]() {
        m_dialogs->answer = [](QDialog*) { return int(QMessageBox::Discard); };
    });
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return int(QDialog::Rejected);
        ++asked;
        question = box->text();
        return int(discard ? QMessageBox::Discard : QMessageBox::Cancel);
    };
    QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    ini.remove(QStringLiteral("MainWindow"));
    ini.sync();
    const QSize size = m_win->host->size();
    bool sessionMayEnd = false;
    if (road == QLatin1String("window close")) {
        m_win->gui->onCloseRequested();
    } else if (road == QLatin1String("File > Exit")) {
        auto* exit = m_win->host->findChild<QAction*>(QStringLiteral("actMainExit"));
        QVERIFY(exit);
        QCOMPARE(exit->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
        exit->trigger();
    } else if (road == QLatin1String("tray Exit")) {
        QAction* exit = nullptr;
        for (QAction* action : m_win->gui->trayMenu()->actions()) {
            if (action->objectName() == QLatin1String("actMainExit"))
                exit = action;
        }
        QVERIFY(exit);
        exit->trigger();
    } else if (road == QLatin1String("session end")) {
        QVERIFY(QGuiApplicationPrivate::instance()->session_manager);
        sessionMayEnd = endSession(true);
        QVERIFY(m_sessionReleased);
    } else if (road == QLatin1String("session end without questions")) {
        QVERIFY(QGuiApplicationPrivate::instance()->session_manager);
        sessionMayEnd = endSession(false);
    } else {
        auto* hide = m_win->host->findChild<QAction*>(QStringLiteral("actShowHideMain"));
        QVERIFY(hide);
        QCOMPARE(hide->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        hide->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const bool asks = road != QLatin1String("Ctrl+Q") && road != QLatin1String("session end without questions");
    QCOMPARE(asked, asks ? 1 : 0);
    if (asks)
        QVERIFY2(question.contains(QStringLiteral("\"cut\"")), qPrintable(question));
    // The other store's edit is written whatever the answer.
    if (otherWindow)
        QVERIFY(body(kept).contains(QStringLiteral("written on the way out")));
    QCOMPARE(archiveBody(cutArchive), cutStored);
    const bool exits = road == QLatin1String("window close") || road.endsWith(QLatin1String("Exit"));
    if (discard) {
        if (exits)
            QTRY_VERIFY(!m_win->gui);
        else
            QVERIFY(sessionMayEnd);
        // The next start finds the window as it was, whichever way it ended.
        ini.sync();
        QCOMPARE(ini.value(QStringLiteral("MainWindow/width")).toInt(), size.width());
        QCOMPARE(ini.value(QStringLiteral("MainWindow/height")).toInt(), size.height());
        QVERIFY(!frame || !frame->getEditor()->isDirty());
        return;
    }
    QVERIFY(m_win->gui);
    QVERIFY(!sessionMayEnd);
    QVERIFY(frame);
    QVERIFY(frame->getEditor()->isDirty());
    QCOMPARE(frame->getEditor()->htmlString().toUtf8(), typed);
    if (window)
        QVERIFY(window->isVisible());
    else
        QVERIFY(m_win->gui->centerTabWidget()->indexOf(frame) >= 0);
    ini.sync();
    QVERIFY(!ini.contains(QStringLiteral("MainWindow/width")));
    if (road == QLatin1String("session end without questions")) {
        frame->discardEdits();
        QVERIFY(endSession(false));
        ini.sync();
        QCOMPARE(ini.value(QStringLiteral("MainWindow/width")).toInt(), size.width());
    }
}

void TestZWindowClose::storeSwapRoads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    // "": the edit can be written; "keep" or "discard": it cannot (the disk
    // takes no more) and the user answers so; "held": the road asks nothing
    // and the edit is not written before the store's database is replaced.
    QTest::addColumn<QString>("answer");
    for (const char* place : {"grid", "window"})
        QTest::addRow("Force Download, %s", place) << "Force Download" << QString::fromLatin1(place) << "";
    for (const char* road : {"Force Download", "Force Upload", "snapshot switch", "back to current"}) {
        QTest::addRow("%s", road) << QString::fromLatin1(road) << "tab" << "";
        QTest::addRow("%s, keep editing", road) << QString::fromLatin1(road) << "tab" << "keep";
        QTest::addRow("%s, discard these changes", road) << QString::fromLatin1(road) << "tab" << "discard";
    }
    for (const char* place : {"tab", "window"})
        QTest::addRow("script closeDb, %s", place) << "script closeDb" << QString::fromLatin1(place) << "";
    // A synchronisation far behind the cloud readies the window itself
    // before its full download.
    QTest::addRow("sync full download") << "sync full download"
                                        << "tab"
                                        << "";
    QTest::addRow("sync full download, edit not written") << "sync full download"
                                                          << "tab"
                                                          << "held";
    // A script has the store download itself whole.
    for (const char* place : {"grid", "tab", "window"})
        QTest::addRow("script downloadAll, %s", place) << "script downloadAll" << QString::fromLatin1(place) << "held";
    QTest::addRow("unload store") << "unload store"
                                  << "tab"
                                  << "";
    QTest::addRow("unbind account") << "unbind account"
                                    << "tab"
                                    << "";
}

// The commands that replace a store's database under its open editors (Force
// Download, the switch to a snapshot and back), send it whole (Force Upload)
// or close it (a script's closeDb) first have every editor of its notes
// write what it holds: the typed line is in the note's archive afterwards,
// and an editor over a replaced database has closed rather than claim to
// keep changes it can no longer save. An edit that cannot be written is
// asked about first: "keep editing" stops the command, the editor stays
// with the edit, and the next save that succeeds writes it; "discard these
// changes" lets the command go on over the text stored last. Unbinding the
// store's storage replaces and closes nothing: the editor stays as it is.
void TestZWindowClose::storeSwapRoads()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(QString, answer);
    ZNoteStore* store = openStore(QStringLiteral("swap"));
    ZNoteCategory* category =
        CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("swapped"));
    QVERIFY(category);
    ZNote* a = note(store, QStringLiteral("A"), category);
    QVERIFY(a);
    const QString uid = a->getUid();
    const QString archive = store->noteArchivePath(uid);
    const QString backup = store->getStoreFileFullName() + QStringLiteral(".bak");
    const QByteArray stored = archiveBody(archive);
    QVERIFY(stored.contains("<p>A</p>"));

    // Bound to a cloud in a local folder, its full version published.
    QTemporaryDir cloudDir;
    ZDirCloudStorage cloud(cloudDir.path());
    QPointer<ZNoteStoreCStorage> cs = store->cloudStorage();
    QVERIFY(cs);
    cs->storages = {&cloud};
    const auto unbind = qScopeGuard([cs] {
        if (cs)
            cs->storages.clear();
    });
    auto idle = [cs] { return !cs || (cs->threads.isEmpty() && cs->transations.isEmpty()); };
    store->dumpHistory(0);
    QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(&cloud)), 0);
    QTRY_VERIFY(idle());
    if (road == QLatin1String("snapshot switch"))
        QCOMPARE(cs->addSnapshot(), 0);
    const QString cloudArchive = cloud.localPath(cs->cloudFolder() + QStringLiteral("/notes/") + uid
                                                 + QStringLiteral(".znf"));
    QCOMPARE(archiveBody(cloudArchive), stored);
    const QString version = store->getSetting(QStringLiteral("store_ver"));

    // The note is chosen in the tree, as the user does; its store is the
    // current one.
    ZNoteListView* list = m_win->gui->noteListView();
    QVERIFY(m_win->gui->catalogView()->selectCatalog(category));
    QTRY_COMPARE(list->modelData().size(), 1);
    QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), store);
    QPointer<ZNoteCellEditor> frame;
    QPointer<ZNoteEditor> window;
    if (place == QLatin1String("grid")) {
        const QModelIndex cell = cellOf(list, a);
        list->tableView()->setCurrentIndex(cell);
        list->cellDelegate()->onOpenEditor(cell);
        frame = list->cellDelegate()->currentFrame();
    } else if (place == QLatin1String("tab")) {
        m_win->gui->openCenterTab(a, QString());
        frame = tabFrameOf(a);
    } else {
        m_win->gui->onOpenNote(a);
        window = windowOf(a);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        frame = window->frame();
    }
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), a);
    typeInto(*frame, QStringLiteral("typed before the swap"));
    QVERIFY(frame->getEditor()->isDirty());

    // The disk gets room while the question is up.
    std::optional<FileSizeLimit> full;
    int asked = 0;
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return int(QDialog::Rejected);
        ++asked;
        full.reset();
        return int(answer == QLatin1String("discard") ? QMessageBox::Discard : QMessageBox::Cancel);
    };
    if (!answer.isEmpty() && road != QLatin1String("script downloadAll")) {
        full.emplace(64);
        QVERIFY(full->ok());
        QVERIFY(!frame->saveData());
    }

    ZNoteSession::getInstance()->loginFlag = 1;
    const auto signOut = qScopeGuard([] { ZNoteSession::getInstance()->loginFlag = 0; });
    auto* manager = m_win->host->findChild<ZAccountManager*>();
    QVERIFY(manager);
    QScopedPointer<ZSnapshotDialog> snapshots;
    bool swaps = true;
    if (road == QLatin1String("Force Download")) {
        manager->actDownloadForce->trigger();
    } else if (road == QLatin1String("Force Upload")) {
        swaps = false;
        manager->actUploadForce->trigger();
    } else if (road == QLatin1String("snapshot switch") || road == QLatin1String("back to current")) {
        snapshots.reset(new ZSnapshotDialog);
        snapshots->setNoteStore(store);
        if (road == QLatin1String("snapshot switch")) {
            QTRY_COMPARE(snapshots->model()->rowCount(), 1);
            snapshots->view()->setCurrentIndex(snapshots->model()->index(0, 0));
            snapshots->switchAction()->trigger();
        } else {
            snapshots->backAction()->trigger();
        }
        // The dialog goes to work once the click has been delivered.
        QTRY_VERIFY(asked > 0 || QFile::exists(backup));
    } else if (road == QLatin1String("sync full download")) {
        QCOMPARE(cs->beforeSyncStore(QVariant()), 0);
        full.reset();
        QCOMPARE(cs->downloadFull(), 0);
    } else if (road == QLatin1String("script downloadAll")) {
        QCOMPARE(m_win->gui->runScript(
                     QStringLiteral("tolvarnotestore['%1'].downloadAll();").arg(store->getStoreName())),
                 0);
    } else if (road == QLatin1String("unload store")) {
        swaps = false;
        m_win->gui->closeNoteStore(store);
        QVERIFY(!ZNoteSession::getInstance()->storeList.contains(store));
    } else if (road == QLatin1String("script closeDb")) {
        QCOMPARE(m_win->gui->runScript(QStringLiteral("tolvarnotestore['%1'].closeDb();").arg(store->getStoreName())),
                 0);
        QVERIFY(!store->isLoaded());
    } else {
        swaps = false;
        QVERIFY(cs->removeCloudStorage(&cloud));
    }
    QTRY_VERIFY(idle());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool asks = answer == QLatin1String("keep") || answer == QLatin1String("discard");
    QCOMPARE(asked, asks ? 1 : 0);

    if (answer == QLatin1String("held")) {
        // The editor stays, the edit in it, on the note in the database that
        // came in, and the next save writes it there.
        QVERIFY(QFile::exists(backup));
        QVERIFY(frame);
        if (place == QLatin1String("tab"))
            QVERIFY(m_win->gui->centerTabWidget()->indexOf(frame) >= 0);
        else
            QVERIFY(frame->isVisible());
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(frame->getNote());
        QCOMPARE(frame->getNote()->getUid(), uid);
        QCOMPARE(frame->getNote(), store->loadNote(uid));
        QVERIFY(frame->saveData());
        QVERIFY(frame->lastError().isEmpty());
        QVERIFY2(archiveBody(archive).contains("typed before the swap"), archiveBody(archive).constData());
        if (window) {
            // The note's own window is that note's too: it goes when the
            // store closes, as every window of the store's notes does.
            QCOMPARE(window->getNote(), frame->getNote());
            m_win->gui->closeNoteStore(store);
            QVERIFY(!ZNoteSession::getInstance()->storeList.contains(store));
            QTRY_VERIFY(!window);
        }
        return;
    }

    if (answer == QLatin1String("keep")) {
        // Nothing was replaced or sent; the edit waits in its editor.
        QVERIFY(!QFile::exists(backup));
        QCOMPARE(store->getSetting(QStringLiteral("store_ver")), version);
        QCOMPARE(archiveBody(cloudArchive), stored);
        QVERIFY(frame);
        QCOMPARE(frame->getNote(), a);
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(m_win->gui->centerTabWidget()->indexOf(frame) >= 0);
        QCOMPARE(archiveBody(archive), stored);
        const QByteArray edited = frame->getEditor()->htmlString().toUtf8();
        QVERIFY(edited.contains("typed before the swap"));
        QVERIFY(frame->saveData());
        QCOMPARE(archiveBody(archive), edited);
        return;
    }
    if (answer == QLatin1String("discard")) {
        QVERIFY(!frame || !frame->getEditor()->isDirty());
        QCOMPARE(archiveBody(archive), stored);
        if (road == QLatin1String("Force Upload"))
            QVERIFY(store->getSetting(QStringLiteral("store_ver")) != version);
        else
            QVERIFY(QFile::exists(backup));
        return;
    }

    if (road == QLatin1String("unbind account")) {
        // The editor stays as it was, the edit in it, and saves it.
        QVERIFY(frame);
        QCOMPARE(frame->getNote(), a);
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(m_win->gui->centerTabWidget()->indexOf(frame) >= 0);
        QVERIFY(frame->saveData());
    }
    // The typed line is stored, and went up with the store.
    QVERIFY2(archiveBody(archive).contains("typed before the swap"), archiveBody(archive).constData());
    if (road == QLatin1String("Force Upload")) {
        QVERIFY(archiveBody(cloudArchive).contains("typed before the swap"));
        // Nothing was replaced: the editor stays open on the note.
        QVERIFY(frame);
        QCOMPARE(frame->getNote(), a);
        QVERIFY(!frame->getEditor()->isDirty());
        QVERIFY(m_win->gui->centerTabWidget()->indexOf(frame) >= 0);
    }
    if (swaps && road != QLatin1String("script closeDb")) {
        QVERIFY(QFile::exists(backup));
        // No editor is left over the database that came in.
        QVERIFY(!frame || !frame->getNote() || frame->getNote()->getUid() != uid || !frame->isVisible());
        QVERIFY(m_win->gui->centerTabWidget()->indexOf(frame) < 0);
        QTRY_VERIFY(!window);
        // The note shows the typed line when it is opened again.
        ZNote* back = store->loadNote(uid);
        QVERIFY(back);
        QVERIFY(back->getContent(true).contains(QLatin1String("typed before the swap")));
    }
    QVERIFY(!frame || frame->lastError().isEmpty());
}

QTEST_MAIN(TestZWindowClose)
#include "tst_zwindowclose.moc"

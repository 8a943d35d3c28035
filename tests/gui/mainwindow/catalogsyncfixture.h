#ifndef CATALOGSYNCFIXTURE_H
#define CATALOGSYNCFIXTURE_H

// The window of a store of this copy whose other copy changes it over one
// cloud, for the tests of what the window shows and keeps through a round,
// a full version, a snapshot or a Refresh: the two copies, two notes in
// them, the note opened and typed in, the rounds started as the user starts
// them, and the desktop's part in who has the keyboard. A test program
// derives its test class from Case and calls startWindow, closeWindow and
// cleanUpRow from its initTestCase, cleanupTestCase and cleanup.
#include "../notelist/framefixture.h"
#include "storesfixture.h"

#include "tolvartableview.h"
#include "zaccountmanager.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zcsmanager.h"
#include "zcloudstorageuser.h"
#include "zdircloudstorage.h"
#include "zhtmllabeleditor.h"
#include "zitemroles.h"
#include "zlineeditor.h"
#include "zlogcapture.h"
#include "znewnotetyping.h"
#include "znotecelldelegate.h"
#include "znoteeditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotetablemodel.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotepreview.h"
#include "znotesearchbox.h"
#include "znotestorecstorage.h"
#include "zdateitem.h"
#include "zdatetreemodel.h"
#include "zdateview.h"
#include "zhtmlbutton.h"
#include "zobjectpool.h"
#include "znotecellwidget.h"
#include "ztextcompletelist.h"
#include "zthinglistmodel.h"
#include "zstoreeditors.h"
#include "zsyncscenario.h"
#include "ztabtitle.h"
#include "ztabwidget.h"
#include "ztagtreemodel.h"
#include "ztageditor.h"
#include "ztagview.h"
#include "zthumbnaildialog.h"
#include "ztipswidget.h"
#include "ztreeview.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyleOption>
#include <QTextDocumentFragment>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>


namespace CatalogSyncFixture {

// The desktop's part: a window shown without taking the keyboard, or a tip,
// leaves the keyboard where it was (this platform gives every window it
// shows the keyboard).
class Desktop : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* shown = static_cast<QWidget*>(watched);
        if (!shown->isWindow()
            || (!shown->testAttribute(Qt::WA_ShowWithoutActivating) && !qobject_cast<ZTipsWidget*>(shown)))
            return false;
        const QPointer<QWindow> had = QGuiApplication::focusWindow();
        const QPointer<QWidget> window(shown);
        QMetaObject::invokeMethod(
            this,
            [had, window]() {
                QWindowSystemInterface::flushWindowSystemEvents();
                if (window && window->isActiveWindow())
                    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(had);
            },
            Qt::QueuedConnection);
        return false;
    }
};

// Typed at the keyboard of the window the user works in, as the desktop
// gives it: each key goes to what has the keyboard in that window at that
// moment.
inline void typeAtKeyboard(QWidget* window, const QString& text)
{
    QVERIFY(window && window->windowHandle());
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// The window signed in, its account manager syncing as the user has it:
// Sync All, or a tick of the automatic sync (its minute not waited for).
// Signed out, and the automatic sync off again, when it goes.
class Rounds
{
public:
    explicit Rounds(QWidget* host)
        : m_manager(host->findChild<ZAccountManager*>())
    {
        ZNoteSession::getInstance()->loginFlag = 1;
    }
    ~Rounds()
    {
        ZNoteSession::getInstance()->loginFlag = 0;
        if (m_manager) {
            setInterval(0);
            m_manager->checkSyncTimer();
        }
    }
    ZAccountManager* manager() const { return m_manager; }
    // False when the round could not be started.
    bool start(const QString& road)
    {
        if (!m_manager)
            return false;
        if (road == QLatin1String("Sync All")) {
            m_manager->actSyncAllStorage->trigger();
            return true;
        }
        setInterval(1);
        m_manager->checkSyncTimer();
        if (!m_manager->isSyncTimerActive())
            return false;
        // The timer's tick, without its minute.
        QMetaObject::invokeMethod(m_manager, "autoSyncAllStoragAction", Qt::QueuedConnection);
        return true;
    }

private:
    static void setInterval(int minutes)
    {
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/app.autoSyncInterval"), minutes);
    }
    ZAccountManager* m_manager;
    Q_DISABLE_COPY(Rounds)
};

class Case : public QObject
{
protected:
    // The window shown, the desktop's part installed unless not asked
    // for; then gone again.
    void startWindow(bool desktop = true);
    void closeWindow();
    // After each row: the stores closed, the sign-in and the cloud gone,
    // the dialogs' answers as they were.
    void cleanUpRow();

    // Two copies of Work over one cloud: this one (m_store) shown in the
    // window, the other one a store of its own that publishes what it
    // changes. Both hold Projects/Alpha/Deep (m_deepUid) and Home.
    void setUpCopies();
    // The steps of it: the two copies bound to one cloud, empty; then,
    // once this copy (m_copies->a()) holds what both should, both synced
    // and this one shown in the window.
    void bindCopies();
    void showThisCopy();
    // The list shows the category uid, with notes notes in it, and the
    // window has the keyboard.
    void showInList(const QString& uid, int notes);
    ZNoteStore* m_store = nullptr;
    QString m_deepUid;
    QString m_homeUid;
    // Then two notes in Home, "Packing list" and "Groceries" (plain text
    // notes with plain), on both copies; the list shows Home, and the
    // window has the keyboard.
    void setUpTwoNotes(bool plain);
    // Both: the copies, then the two notes.
    void setUpCopiesWithTwoNotes(bool plain);
    QString m_packingUid;
    QString m_groceriesUid;
    // The user opens Packing list in place ("cell", "tab" or "window") and
    // types " firstline" at the end of its text.
    void openPackingAndType(const QString& place, bool plain);
    // The editor open on Packing list in place, or null.
    ZNoteCellEditor* packingEditor(const QString& place) const;
    // The editor open on the note uid in place, or null.
    ZNoteCellEditor* editorOn(const QString& uid, const QString& place) const;
    // The user opens the note uid's cell in the list.
    void openCell(const QString& uid);
    void otherCopyChangesPacking(const QString& title, const QString& colour, const QString& line);

    QTemporaryDir m_dir;
    StoresFixture::Window* m_win = nullptr;
    StoresFixture::Dialogs* m_dialogs = nullptr;
    // Kept until the stores are closed: whatever a failed step left running
    // still reaches them.
    QScopedPointer<QTemporaryDir> m_base;
    QScopedPointer<ZDirCloudStorage> m_forThis;
    QScopedPointer<ZDirCloudStorage> m_forOther;
    QScopedPointer<ZSyncScenario> m_copies;
};

inline void Case::startWindow(bool desktop)
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new StoresFixture::Dialogs;
    if (desktop) {
        auto* part = new Desktop;
        part->setParent(qApp);
        qApp->installEventFilter(part);
    }
    m_win = new StoresFixture::Window;
    QVERIFY(StoresFixture::showAfterStartUp(m_win));
}

inline void Case::closeWindow()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
}

inline void Case::cleanUpRow()
{
    CatalogFixture::closeAllStores();
    ZcsManager* manager = ZcsManager::getInstance();
    manager->storeList.clear();
    manager->accounts.clear();
    manager->storages.clear();
    m_dialogs->answer = nullptr;
    m_dialogs->onWarning = nullptr;
    m_dialogs->keepShown = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* previews = qobject_cast<ZThumbnailDialog*>(window))
            previews->close();
    }
    m_copies.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_forThis.reset();
    m_forOther.reset();
    m_base.reset();
}

inline void Case::setUpCopies()
{
    bindCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* mine = copies.a();
    ZNoteCategory* projects = copies.addCategory(mine, QStringLiteral("Projects"));
    ZNoteCategory* home = copies.addCategory(mine, QStringLiteral("Home"));
    QVERIFY(projects && home);
    m_homeUid = home->getUid();
    ZNoteCategory* alpha = CatalogFixture::addCategory(mine, projects, QStringLiteral("Alpha"));
    ZNoteCategory* deep = alpha ? CatalogFixture::addCategory(mine, alpha, QStringLiteral("Deep")) : nullptr;
    QVERIFY(deep);
    m_deepUid = deep->getUid();
    showThisCopy();
}

inline void Case::bindCopies()
{
    m_base.reset(new QTemporaryDir);
    m_forThis.reset(new ZDirCloudStorage(m_base->filePath("cloud"), QStringLiteral("Cloud")));
    m_forOther.reset(new ZDirCloudStorage(m_base->filePath("cloud"), QStringLiteral("Cloud")));
    m_copies.reset(new ZSyncScenario(m_base->filePath("copies")));
    ZSyncScenario& copies = *m_copies;
    QVERIFY(copies.ok());
    QVERIFY(copies.bind(m_forThis.data(), m_forOther.data()));
}

inline void Case::showThisCopy()
{
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* mine = copies.a();
    ZNoteStore* other = copies.b();
    QVERIFY(copies.sync(mine));
    QVERIFY(copies.sync(other));

    // The other copy is no store of this window: its root stays out of the tree.
    ZNoteStore::getSuperCategory()->removeChild(other->getRootCategory());
    copies.closeA();
    m_store = m_win->gui->loadNoteStore(copies.fileA());
    QVERIFY(m_store);
    QVERIFY(m_store->cloudStorage());
    m_store->cloudStorage()->storages = {m_forThis.data()};
}

inline void Case::setUpTwoNotes(bool plain)
{
    ZNoteStore* store = m_store;
    ZNoteCategory* home = store->loadCategory(m_homeUid, false);
    QVERIFY(home);
    auto makeNote = [&](const QString& title, const QString& body) {
        auto* note = new ZNote;
        note->setStore(store);
        note->setContentType(plain ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF);
        note->setName(title);
        note->setCategoryId(home->getUid());
        if (!store->insertNote(note, home)) {
            delete note;
            return QString();
        }
        note->setContent(body);
        return note->saveNote() ? note->getUid() : QString();
    };
    m_packingUid = makeNote(QStringLiteral("Packing list"),
                            plain ? QStringLiteral("Passport\nBoots") : QStringLiteral("<p>Passport</p><p>Boots</p>"));
    m_groceriesUid = makeNote(QStringLiteral("Groceries"), plain ? QStringLiteral("Bread") : QStringLiteral("<p>Bread</p>"));
    QVERIFY(!m_packingUid.isEmpty() && !m_groceriesUid.isEmpty());
    QVERIFY(m_copies->sync(store));
    QVERIFY(m_copies->sync(m_copies->b()));
    showInList(m_homeUid, 2);
}

inline void Case::showInList(const QString& uid, int notes)
{
    ZCatalogView* view = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(view);
    QVERIFY(view->selectCatalog(m_store->loadCategory(uid, false)));
    QTRY_COMPARE_WITH_TIMEOUT(m_win->gui->noteListView()->modelData().size(), notes, 15000);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
}

inline void Case::setUpCopiesWithTwoNotes(bool plain)
{
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    setUpTwoNotes(plain);
}

inline ZNoteCellEditor* Case::packingEditor(const QString& place) const
{
    return editorOn(m_packingUid, place);
}

inline ZNoteCellEditor* Case::editorOn(const QString& uid, const QString& place) const
{
    ZNoteListView* list = m_win->gui->noteListView();
    ZNoteCellEditor* frame = nullptr;
    if (place == "cell" || place == "tag cell") {
        frame = list->cellDelegate()->currentFrame();
        if (!list->cellDelegate()->editedNote())
            return nullptr;
    } else if (place == "tab") {
        frame = qobject_cast<ZNoteCellEditor*>(m_win->gui->centerTabWidget()->currentWidget());
    } else {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(widget);
            if (window && window->isVisible() && window->getNote() && window->getNote()->getUid() == uid)
                frame = window->frame();
        }
    }
    return frame && frame->getNote() && frame->getNote()->getUid() == uid ? frame : nullptr;
}

inline void Case::openCell(const QString& uid)
{
    ZNoteListView* list = m_win->gui->noteListView();
    const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, uid);
    QVERIFY(!found.isEmpty());
    const QModelIndex cell = list->proxyModel()->mapFromSource(found.first());
    list->tableView()->setCurrentIndex(cell);
    list->cellDelegate()->onOpenEditor(cell);
}

// The other copy gives Packing list a new title and colour and adds a line
// to its text (a paragraph to a rich note's), and publishes the change.
inline void Case::otherCopyChangesPacking(const QString& title, const QString& colour, const QString& line)
{
    ZNoteStore* other = m_copies->b();
    ZNote* theirs = other->loadNote(m_packingUid);
    QVERIFY(theirs);
    const bool rich = theirs->getContentType() & ZNOTE_TYPE_ZNF;
    const QString text = theirs->getContent(true) + (rich ? QStringLiteral("<p>%1</p>").arg(line) : QLatin1Char('\n') + line);
    theirs->setName(title);
    theirs->setStyle(QStringLiteral("znote_preview_style"), colour);
    theirs->setContent(text);
    theirs->setDigest(ZNoteStore::bodyDigest(text, theirs->getContentType()));
    QVERIFY(theirs->saveNote());
    QVERIFY(m_copies->sync(other));
}

inline void Case::openPackingAndType(const QString& place, bool plain)
{
    ZNoteListView* list = m_win->gui->noteListView();
    ZNote* packing = m_store->loadNote(m_packingUid);
    QVERIFY(packing);
    if (place == "tag cell") {
        // The note's cell in the list of a tag it has, the tree's category
        // one that does not hold it.
        QVERIFY(m_win->gui->catalogView()->selectCatalog(m_store->loadCategory(m_deepUid, false)));
        QTRY_VERIFY(list->modelData().isEmpty());
        ZNoteTag* trip = m_copies->addTag(m_store, QStringLiteral("Trip"));
        QVERIFY(trip);
        QVERIFY(m_store->tagNote(packing, trip));
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->tagView());
        m_win->gui->onTagBrowse(trip, 0);
        QTRY_COMPARE(list->modelData().size(), 1);
    }
    if (place == "cell" || place == "tag cell") {
        openCell(m_packingUid);
        if (QTest::currentTestFailed())
            return;
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(packing, QString()), 0);
    } else {
        QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(packing);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    ZNoteCellEditor* frame = packingEditor(place);
    QVERIFY(frame);
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    typeInto(*frame, QStringLiteral(" firstline"));
    QTRY_COMPARE(QApplication::focusWidget(), frame->getEditor()->getEditor());
}

} // namespace CatalogSyncFixture

#endif

// The account information page over a profile store list and stores
// opened through the session.
#include "../navigation/catalogfixture.h"
#include "shots.h"

#include "zaccountinfo.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zfakehttpserver.h"
#include "zfakenotegui.h"
#include "zstorefolderclash.h"
#include "ztabwidget.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using namespace CatalogFixture;

namespace {

QVariantMap entry(const QString& folder, const QString& uid)
{
    QVariantMap map;
    if (!folder.isNull())
        map.insert(QStringLiteral("folder"), folder);
    map.insert(QStringLiteral("uid"), uid);
    return map;
}

QStringList listed(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// A window stand-in that opens stores through the session as the main
// window does.
class OpeningGui : public ZFakeNoteGui
{
public:
    ZNoteStore* loadNoteStore(const QString& file) override
    {
        ZFakeNoteGui::loadNoteStore(file);
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
        if (store)
            store->loadDb();
        return store;
    }
};

} // namespace

class TestZAccountInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initApp(m_dir);
        // A store downloaded here asks the web service for the profile: a
        // local server answers (with nothing) instead.
        QVERIFY(m_service.start());
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), m_service.url().toString());
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.lastUser"), QStringLiteral("ann"));
    }
    void cleanup()
    {
        ZcsManager::setDownloadFault(nullptr);
        closeAllStores();
        ZcsManager::getInstance()->storeList.clear();
    }

    void storeNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/Work" << "Work";
        QTest::newRow("no slash") << "Work" << "";
        QTest::newRow("nested") << "/a/b" << "";
        QTest::newRow("parent") << "/.." << "";
        QTest::newRow("current") << "/." << "";
        QTest::newRow("backslash") << "/a\\b" << "";
        QTest::newRow("slash only") << "/" << "";
        QTest::newRow("empty") << "" << "";
    }
    void storeNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(ZAccountInfo::storeNameOf(folder), name);
    }

    // Open profile stores with their counts, the others by name; entries
    // without a folder or with an unsafe one in neither list.
    void listsFromProfile()
    {
        ZNoteStore* work = openNewStore(m_dir, QStringLiteral("WorkFolder"));
        QVERIFY(work);
        QVERIFY(addCategory(work, work->getRootCategory(), QStringLiteral("Plans")));
        QVERIFY(addNote(work, work->getRootCategory(), QStringLiteral("n")));
        const QString rootId = work->getSetting(QStringLiteral("root_id"));
        ZcsManager::getInstance()->storeList = {
            entry(QStringLiteral("/Work"), rootId), entry(QStringLiteral("/Home"), QStringLiteral("other")),
            entry(QString(), QStringLiteral("nofolder")), QVariantMap(),
            entry(QStringLiteral("/../Evil"), QStringLiteral("e1")), entry(QStringLiteral("/a/b"), QStringLiteral("e2"))};

        ZAccountInfo page;
        page.resize(560, 520);
        saveShot(&page, QStringLiteral("accountinfo"));
        QCOMPARE(page.accountField()->text(), QStringLiteral("ann"));
        QCOMPARE(page.loadedTable()->rowCount(), 1);
        QCOMPARE(page.loadedTable()->item(0, 0)->text(), QStringLiteral("Work"));
        QCOMPARE(page.loadedTable()->item(0, 1)->text(), QString::number(work->fetchCategoryByType(0).size()));
        QCOMPARE(page.loadedTable()->item(0, 2)->text(), QStringLiteral("1"));
        QCOMPARE(listed(page.unloadedList()), QStringList{QStringLiteral("Home")});
        QVERIFY(page.stateLabel()->isHidden());
    }

    // With both lists empty the page says why: nobody signed in, or the
    // account keeps no store in the cloud yet.
    void emptyListsExplained_data()
    {
        QTest::addColumn<int>("loginFlag");
        QTest::addColumn<QString>("text");
        QTest::newRow("signed out") << 0 << "Not signed in";
        QTest::newRow("signed in") << 1 << "No store of this account";
    }
    void emptyListsExplained()
    {
        QFETCH(int, loginFlag);
        QFETCH(QString, text);
        QVERIFY(openNewStore(m_dir, QStringLiteral("Example")));
        ZNoteSession::getInstance()->loginFlag = loginFlag;
        ZAccountInfo page;
        ZNoteSession::getInstance()->loginFlag = 0;
        page.resize(560, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.loadedTable()->rowCount(), 0);
        QCOMPARE(page.unloadedList()->count(), 0);
        QVERIFY(page.stateLabel()->isVisible());
        QVERIFY2(page.stateLabel()->text().startsWith(text), qPrintable(page.stateLabel()->text()));
        if (loginFlag == 0)
            saveShot(&page, QStringLiteral("accountinfo_signedout"));
    }

    // A double click opens the store beside the program when it is there
    // (moving it to the loaded table and syncing it), else downloads it.
    void doubleClickOpensOrDownloads()
    {
        OpeningGui gui;
        Dialogs dialogs;
        ZcsManager::getInstance()->storeList = {entry(QStringLiteral("/Home"), QStringLiteral("h")),
                                                entry(QStringLiteral("/Away"), QStringLiteral("a"))};
        // Home lies beside the program.
        ZNoteStore* home = openNewStore(m_dir, QStringLiteral("Home"));
        QVERIFY(home);
        ZNoteSession::getInstance()->closeStore(home);

        ZAccountInfo page;
        QCOMPARE(listed(page.unloadedList()), (QStringList{QStringLiteral("Home"), QStringLiteral("Away")}));
        QStringList statuses;
        QObject listening;
        connect(ZcsManager::getInstance(), &ZcsManager::cloudStatus, &listening,
                [&](const QString& text, int level) { statuses << text + QLatin1Char(' ') + QString::number(level); });

        page.onLoadListDblClicked(QModelIndex()); // no current item: nothing
        QVERIFY(gui.calls().isEmpty());
        page.unloadedList()->setCurrentRow(0);
        page.onLoadListDblClicked(QModelIndex());
        QCOMPARE(gui.calls().size(), 1);
        QVERIFY(gui.calls().first().startsWith(QStringLiteral("loadNoteStore ")));
        QCOMPARE(page.loadedTable()->rowCount(), 1);
        QCOMPARE(page.loadedTable()->item(0, 0)->text(), QStringLiteral("Home"));
        QCOMPARE(listed(page.unloadedList()), QStringList{QStringLiteral("Away")});
        QVERIFY(statuses.contains(QStringLiteral("Syncing... 1")));

        // Away is not beside the program: the download starts, the entry stays.
        page.unloadedList()->setCurrentRow(0);
        page.onLoadListDblClicked(QModelIndex());
        QCOMPARE(gui.calls().size(), 1);
        QVERIFY(QFileInfo::exists(ZAppSettings::folderPath(ZAppSettings::UserData) + QStringLiteral("/Away/notes")));
        QCOMPARE(listed(page.unloadedList()), QStringList{QStringLiteral("Away")});
        // The new store opens a moment later; it goes before it syncs.
        const QString away = ZAppSettings::folderPath(ZAppSettings::UserData) + QStringLiteral("/Away/index.zns");
        QTRY_VERIFY(ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Away")));
        QVERIFY(QFile::exists(away));
        closeAllStores();
    }

    // A download into a folder that holds another store (its own root id)
    // takes the cloud's store whole: while that store is open nothing is
    // touched and the user is told; once it is closed it is set aside whole
    // and the new store is the cloud's, with nothing of its own to send.
    void downloadBesideAnotherStore()
    {
        OpeningGui gui;
        Dialogs dialogs;
        ZcsManager::getInstance()->storeList = {entry(QStringLiteral("/Work"), QStringLiteral("cloud-root"))};
        ZNoteStore* other = openNewStore(m_dir, QStringLiteral("Work"));
        QVERIFY(other);
        const QString ownRoot = other->getSetting(QStringLiteral("root_id"));
        const QString folder = QFileInfo(other->getStoreRootPath()).absoluteFilePath();
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/app.defaultDataPath"), QFileInfo(folder).absolutePath());

        ZAccountInfo page;
        QCOMPARE(listed(page.unloadedList()), QStringList{QStringLiteral("Work")});
        page.unloadedList()->setCurrentRow(0);
        page.downloadAction()->trigger();
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY2(dialogs.warnings.first().contains(QDir::toNativeSeparators(folder)), qPrintable(dialogs.warnings.first()));
        QVERIFY(ZNoteSession::getInstance()->storeList.contains(other));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("-local")));

        ZNoteSession::getInstance()->closeStore(other);
        page.downloadAction()->trigger();
        QCOMPARE(dialogs.warnings.size(), 1);
        QTRY_VERIFY(ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Work")));
        ZNoteStore* taken = ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Work"));
        QCOMPARE(taken->getSetting(QStringLiteral("root_id")), QStringLiteral("cloud-root"));
        {
            ZNoteStore aside;
            QVERIFY(aside.initDb(folder + QStringLiteral("-local/index.zns")));
            QCOMPARE(aside.getSetting(QStringLiteral("root_id")), ownRoot);
            aside.closeDb();
        }
        closeAllStores();
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .remove(QStringLiteral("Settings/app.defaultDataPath"));
    }

    // A download into a folder whose store cannot be set aside stops there:
    // the user is told, and that store keeps its root id, its database and
    // its folder.
    void downloadStopsWhenTheStoreCannotBeSetAside()
    {
        OpeningGui gui;
        Dialogs dialogs;
        ZcsManager::getInstance()->storeList = {entry(QStringLiteral("/Work"), QStringLiteral("cloud-root"))};
        ZNoteStore* other = openNewStore(m_dir, QStringLiteral("stuck/Work"));
        QVERIFY(other);
        const QString ownRoot = other->getSetting(QStringLiteral("root_id"));
        const QString folder = QFileInfo(other->getStoreRootPath()).absoluteFilePath();
        const QString file = other->getStoreFileFullName();
        ZNoteSession::getInstance()->closeStore(other);
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/app.defaultDataPath"), QFileInfo(folder).absolutePath());
        ZcsManager::setDownloadFault(
            [aside = folder + QStringLiteral("-local")](const QString& path) { return path == aside; });

        ZAccountInfo page;
        page.unloadedList()->setCurrentRow(0);
        page.downloadAction()->trigger();
        ZcsManager::setDownloadFault(nullptr);
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .remove(QStringLiteral("Settings/app.defaultDataPath"));
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY2(dialogs.warnings.first().contains(QDir::toNativeSeparators(folder)), qPrintable(dialogs.warnings.first()));
        QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("-local")));
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        ZNoteStore kept;
        QVERIFY(kept.initDb(file));
        QCOMPARE(kept.getSetting(QStringLiteral("root_id")), ownRoot);
        kept.closeDb();
    }

    // A download that fails on a full disk once another store in its folder
    // was set aside: the window says what failed and where that store is,
    // whole; no half-made store stays open.
    void downloadFailsOnAFullDisk()
    {
        OpeningGui gui;
        Dialogs dialogs;
        ZStoreFolderClash telling(nullptr);
        ZcsManager::getInstance()->storeList = {entry(QStringLiteral("/Work"), QStringLiteral("cloud-root"))};
        ZNoteStore* other = openNewStore(m_dir, QStringLiteral("full/Work"));
        QVERIFY(other);
        const QString ownRoot = other->getSetting(QStringLiteral("root_id"));
        const QString folder = QFileInfo(other->getStoreRootPath()).absoluteFilePath();
        ZNoteSession::getInstance()->closeStore(other);
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/app.defaultDataPath"), QFileInfo(folder).absolutePath());
        ZcsManager::setDownloadFault(
            [file = folder + QStringLiteral("/index.zns")](const QString& path) { return path == file; });

        ZAccountInfo page;
        page.unloadedList()->setCurrentRow(0);
        page.downloadAction()->trigger();
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .remove(QStringLiteral("Settings/app.defaultDataPath"));
        QTRY_COMPARE(dialogs.warnings.size(), 1);
        const QString told = dialogs.warnings.first();
        QVERIFY2(told.contains(QStringLiteral("database could not be made")), qPrintable(told));
        QVERIFY2(told.contains(QDir::toNativeSeparators(folder + QStringLiteral("-local"))), qPrintable(told));
        QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
        ZNoteStore aside;
        QVERIFY(aside.initDb(folder + QStringLiteral("-local/index.zns")));
        QCOMPARE(aside.getSetting(QStringLiteral("root_id")), ownRoot);
        aside.closeDb();
    }

    // "Load NoteStore From Local" without a store beside the program asks
    // for a file; a cancelled choice changes nothing.
    void loadFromLocal()
    {
        OpeningGui gui;
        Dialogs dialogs;
        ZcsManager::getInstance()->storeList = {entry(QStringLiteral("/Elsewhere"), QStringLiteral("x"))};
        ZAccountInfo page;
        page.unloadedList()->setCurrentRow(0);
        page.loadAction()->trigger();
        QCOMPARE(dialogs.captions, QStringList{QStringLiteral("Load NoteStore From Local...")});
        QCOMPARE(page.loadedTable()->rowCount(), 0);

        ZNoteStore* other = openNewStore(m_dir, QStringLiteral("Picked"));
        QVERIFY(other);
        dialogs.openFile = other->getStoreFileFullName();
        ZNoteSession::getInstance()->closeStore(other);
        page.loadAction()->trigger();
        QCOMPARE(page.loadedTable()->rowCount(), 1);
        QCOMPARE(page.loadedTable()->item(0, 0)->text(), QStringLiteral("Elsewhere"));
        QCOMPARE(page.unloadedList()->count(), 0);

        page.showStoreContextMenu(QPoint());
        QCOMPARE(dialogs.menuTexts, (QStringList{QStringLiteral("Download From Cloud"), QStringLiteral("Load NoteStore From Local")}));
    }

    void closeClosesTab()
    {
        ZTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("notes"));
        auto* page = new ZAccountInfo;
        tabs.addTab(page, QStringLiteral("Account Info"));
        page->findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        QCOMPARE(tabs.count(), 1);
        delete page;
    }

private:
    QTemporaryDir m_dir;
    ZFakeHttpServer m_service;
};

QTEST_MAIN(TestZAccountInfo)
#include "tst_zaccountinfo.moc"

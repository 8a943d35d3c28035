// The question an open store gets when the cloud folder of its name holds
// another store: take the cloud's store, bind under another name, or not now.
#include "../../core/session/sessionfixture.h"
#include "../navigation/catalogfixture.h"

#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zdircloudstorage.h"
#include "zfakehttpserver.h"
#include "zfakenotegui.h"
#include "znotestorecstorage.h"
#include "zscriptrunner.h"
#include "zstorefolderclash.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScriptEngine>
#include <QSettings>

using namespace CatalogFixture;

namespace {

// A window stand-in that opens and closes stores through the session as
// the main window does.
class ClosingGui : public ZFakeNoteGui
{
public:
    ZNoteStore* loadNoteStore(const QString& file) override
    {
        ZFakeNoteGui::loadNoteStore(file);
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
        if (store && !store->isLoaded())
            store->loadDb();
        return store;
    }
    // The stores opened through the window, in order.
    QStringList opened() const
    {
        QStringList files;
        for (const QString& call : calls()) {
            if (call.startsWith(QLatin1String("loadNoteStore ")))
                files << call.mid(14);
        }
        return files;
    }
    void closeNoteStore(ZNoteStore* store) override
    {
        ZFakeNoteGui::closeNoteStore(store);
        ZNoteSession::getInstance()->closeStore(store);
    }
};

// A window that keeps the store open when asked to close it, as the main
// window does while the user keeps an unsaved edit of one of its notes.
class RefusingGui : public ClosingGui
{
public:
    void closeNoteStore(ZNoteStore* store) override { ZFakeNoteGui::closeNoteStore(store); }
};

std::function<void()> g_duringScript;

QScriptValue callDuringScript(QScriptContext*, QScriptEngine*)
{
    if (g_duringScript)
        g_duringScript();
    return QScriptValue();
}

// Closes stores as the main window does while a script runs: once the
// script has ended.
class ScriptClosingGui : public ClosingGui
{
public:
    void closeNoteStore(ZNoteStore* store) override
    {
        ZScriptRunner* runner = ZScriptRunner::instance();
        if (!runner->isRunning()) {
            ClosingGui::closeNoteStore(store);
            return;
        }
        QPointer<ZNoteStore> later(store);
        QObject::connect(runner, &ZScriptRunner::finished, &m_context, [this, later] {
            QObject::disconnect(ZScriptRunner::instance(), nullptr, &m_context, nullptr);
            if (later)
                ClosingGui::closeNoteStore(later);
        });
    }

private:
    QObject m_context;
};

// Answers Yes to a message box and rejects any other dialog.
int yesToMessageBoxes(QDialog* dialog)
{
    return qobject_cast<QMessageBox*>(dialog) ? int(QMessageBox::Yes) : int(QDialog::Rejected);
}

} // namespace

class TestZStoreFolderClash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initApp(m_dir);
        QVERIFY(m_service.start());
        m_service.route("POST", QStringLiteral("/znote/put.php"), ZFakeHttpResponse::ok("ok", "text/plain"));
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), m_service.url().toString());
        ZAppSettings::setQuickValue(QStringLiteral("app.lastUser"), QStringLiteral("ann"));
        ZAppSettings::setQuickValue(QStringLiteral("app.lastUserPasswd"), QStringLiteral("pw"));
    }
    void cleanup()
    {
        ZcsManager::setDownloadFault(nullptr);
        closeAllStores();
        ZcsManager* manager = ZcsManager::getInstance();
        manager->storeList.clear();
        manager->accounts.clear();
        manager->storages.clear();
        // A store the cloud's store came down into asks for its full version
        // a moment later, closed or not: the storage it asks stays till the
        // end of the run.
        m_oldClouds.append(m_cloud);
        m_cloud = nullptr;
    }
    void cleanupTestCase()
    {
        qDeleteAll(m_oldClouds);
        m_oldClouds.clear();
    }

    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("bound");  // the store's cloud folder afterwards, "" for none
        QTest::addColumn<bool>("taken");     // the cloud's store came into the folder
        QTest::addColumn<QString>("aside");  // where the store goes when taken; "-local-2" finds "-local" there
        QTest::newRow("not now") << int(QMessageBox::Cancel) << "" << false << "-local";
        QTest::newRow("bind under another name") << int(QMessageBox::Save) << "/Work-2" << false << "-local";
        QTest::newRow("take the cloud's store") << int(QMessageBox::Yes) << "" << true << "-local";
        QTest::newRow("take the cloud's store, -local there") << int(QMessageBox::Yes) << "" << true << "-local-2";
    }
    void answers()
    {
        QFETCH(int, answer);
        QFETCH(QString, bound);
        QFETCH(bool, taken);
        QFETCH(QString, aside);
        ClosingGui gui;
        Dialogs dialogs;
        QStringList asked;
        QString question;
        dialogs.answer = [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return int(QDialog::Rejected);
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                asked << button->text();
            return answer;
        };
        ZcsManager* manager = ZcsManager::getInstance();
        QTemporaryDir cloudDir;
        const QVariantMap other = bindOtherStore(cloudDir.path());

        ZStoreFolderClash clash(nullptr);
        // A folder of its own per row; the store's name is Work.
        ZNoteStore* store = openNewStore(m_dir, QString::number(answer) + aside + QStringLiteral("/Work"));
        QVERIFY(store);
        const QString ownRoot = store->getSetting(QStringLiteral("root_id"));
        const QString folder = store->getStoreRootPath();
        // A store set aside before stays as it is.
        if (aside != QLatin1String("-local")) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("-local")));
            QFile earlier(folder + QStringLiteral("-local/earlier.txt"));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // Read at sign-in and again at the next reading of the profile:
        // asked once.
        store->loadCloudStorageSetting();
        store->loadCloudStorageSetting();
        QTRY_COMPARE(dialogs.dialogRuns, 1);
        asked.sort();
        QCOMPARE(asked, (QStringList{QStringLiteral("Bind Under /Work-2"), QStringLiteral("Not Now"),
                                     QStringLiteral("Take the Cloud's Store")}));
        QVERIFY(dialogs.warnings.isEmpty());
        QVERIFY2(question.contains(QDir::toNativeSeparators(folder + aside) + QStringLiteral(", and")),
                 qPrintable(question));

        if (!taken) {
            QVERIFY(ZNoteSession::getInstance()->storeList.contains(store));
            ZNoteStoreCStorage* companion = store->cloudStorage();
            QCOMPARE(companion->isBound(), !bound.isEmpty());
            if (!bound.isEmpty()) {
                QCOMPARE(companion->folder, bound);
                QCOMPARE(companion->storages, QList<ZCloudStorage*>{m_cloud});
                QCOMPARE(manager->storeList.size(), 2);
                // Its own folder gets its full version; the other store's is untouched.
                QTRY_VERIFY(QFile::exists(cloudDir.path() + bound + QStringLiteral("/revisions/summary.json")));
                QVERIFY(!QFile::exists(cloudDir.path() + QStringLiteral("/Work/revisions/summary.json")));
            } else {
                QCOMPARE(manager->storeList, QVariantList{other});
            }
            QCOMPARE(store->getSetting(QStringLiteral("root_id")), ownRoot);
        } else {
            // Closed, set aside whole, and the cloud's store made in its folder.
            QVERIFY(!ZNoteSession::getInstance()->storeList.contains(store));
            QTRY_VERIFY(ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Work")));
            ZNoteStore* cloudStore = ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Work"));
            QCOMPARE(cloudStore->getSetting(QStringLiteral("root_id")), QStringLiteral("other-root"));
            QCOMPARE(cloudStore->getStoreRootPath(), folder);
            // Both open in the window, the cloud's store in place of the one
            // it replaced and the one set aside beside it: in the trees, and
            // again at the next start.
            const QString asideFile = folder + aside + QStringLiteral("/index.zns");
            QTRY_COMPARE(gui.opened(), (QStringList{folder + QStringLiteral("/index.zns"), asideFile}));
            ZNoteStore* setAside = ZNoteSession::getInstance()->findOpenStore(ownRoot);
            QVERIFY(setAside);
            QCOMPARE(setAside->getStoreFileFullName(), asideFile);
            if (aside != QLatin1String("-local")) {
                QCOMPARE(QDir(folder + QStringLiteral("-local")).entryList(QDir::Files),
                         QStringList{QStringLiteral("earlier.txt")});
            }
            QCOMPARE(manager->storeList, QVariantList{other});
        }
        QCOMPARE(dialogs.dialogRuns, 1);
    }

    // Take the Cloud's Store while the cloud's store is open from another
    // folder: no second copy of it is made, and the store asked about stays
    // open where it is; the user is told why.
    void cloudStoreOpenElsewhere()
    {
        ClosingGui gui;
        Dialogs dialogs;
        dialogs.answer = yesToMessageBoxes;
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());

        ZStoreFolderClash clash(nullptr);
        ZNoteStore* cloudStore = openNewStore(m_dir, QStringLiteral("elsewhere/cloud/Work"));
        QVERIFY(cloudStore);
        QVERIFY(cloudStore->setSetting(QStringLiteral("root_id"), QStringLiteral("other-root")));
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("elsewhere/own/Work"));
        QVERIFY(store);
        const QString ownRoot = store->getSetting(QStringLiteral("root_id"));
        const QString folder = store->getStoreRootPath();
        store->loadCloudStorageSetting();
        QTRY_COMPARE(dialogs.dialogRuns, 1);
        QTRY_COMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(ZNoteSession::getInstance()->storeList, (QList<ZNoteStore*>{cloudStore, store}));
        QCOMPARE(store->getSetting(QStringLiteral("root_id")), ownRoot);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("-local")));
        QVERIFY(!store->cloudStorage()->isBound());
    }

    // Take the Cloud's Store on a full disk: the cloud's store cannot be
    // made once the user's own was set aside. The user is told what failed
    // and where the own store is, which opens again, whole; no half-made
    // store stays open, and the next start opens no store from the folder
    // the cloud's store was to come into.
    void takeFailsOnAFullDisk_data()
    {
        QTest::addColumn<QString>("faulted");  // what cannot be written: the store's folder or its database
        QTest::addColumn<QString>("what");     // said to the user
        QTest::addColumn<bool>("made");        // the cloud's store was made (and is open, empty)
        QTest::newRow("folder") << "" << "folder could not be made" << false;
        QTest::newRow("database") << "/index.zns" << "database could not be made" << false;
        // Made, but the cloud's versions cannot be had (here the cloud holds
        // none; on a full disk their list cannot be written).
        QTest::newRow("versions") << "/none" << "versions could not be fetched" << true;
    }
    void takeFailsOnAFullDisk()
    {
        QFETCH(QString, faulted);
        QFETCH(QString, what);
        QFETCH(bool, made);
        ClosingGui gui;
        Dialogs dialogs;
        dialogs.answer = yesToMessageBoxes;
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());

        ZStoreFolderClash clash(nullptr);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("full") + faulted.mid(1, 3) + QStringLiteral("/Work"));
        QVERIFY(store);
        const QString ownRoot = store->getSetting(QStringLiteral("root_id"));
        const QString folder = store->getStoreRootPath();
        const QString asideFile = folder + QStringLiteral("-local/index.zns");
        const QString storeFile = store->getStoreFileFullName();
        SessionFixture::writeConfig(storeFile, {storeFile});
        ZcsManager::setDownloadFault([full = folder + faulted](const QString& path) { return path == full; });
        store->loadCloudStorageSetting();
        QTRY_COMPARE(dialogs.warnings.size(), 1);
        ZcsManager::setDownloadFault(nullptr);
        QCOMPARE(dialogs.dialogRuns, 1);
        const QString told = dialogs.warnings.first();
        QVERIFY2(told.contains(what), qPrintable(told));
        QVERIFY2(told.contains(QDir::toNativeSeparators(folder + QStringLiteral("-local"))), qPrintable(told));
        // The own store open again from where it was set aside, as it was.
        QTRY_VERIFY(ZNoteSession::getInstance()->findOpenStore(ownRoot));
        QCOMPARE(ZNoteSession::getInstance()->findOpenStore(ownRoot)->getStoreFileFullName(), asideFile);
        const QStringList opened = made ? QStringList{folder + QStringLiteral("/index.zns"), asideFile}
                                        : QStringList{asideFile};
        QCOMPARE(gui.opened(), opened);
        QCOMPARE(ZNoteSession::getInstance()->findOpenStore(QStringLiteral("other-root")) != nullptr, made);
        QCOMPARE(ZNoteSession::getInstance()->storeList.size(), opened.size());
        QCOMPARE(SessionFixture::storeFiles(), made ? QStringList{storeFile} : QStringList{});
        QCOMPARE(SessionFixture::defaultStoreFile(), made ? storeFile : asideFile);
    }

    // Take the Cloud's Store while the store's close is refused: the store
    // stays open where it is, and the settings still open it, as the
    // default store, at the next start; nothing is set aside.
    void closeRefusedKeepsTheStore()
    {
        RefusingGui gui;
        Dialogs dialogs;
        dialogs.answer = yesToMessageBoxes;
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());

        ZStoreFolderClash clash(nullptr);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("refused/Work"));
        QVERIFY(store);
        const QString folder = store->getStoreRootPath();
        const QString storeFile = store->getStoreFileFullName();
        SessionFixture::writeConfig(storeFile, {storeFile});
        store->loadCloudStorageSetting();
        QTRY_VERIFY(gui.calls().contains(QStringLiteral("closeNoteStore Work")));
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(ZNoteSession::getInstance()->storeList, QList<ZNoteStore*>{store});
        QVERIFY(store->isDatabaseOpen());
        QCOMPARE(SessionFixture::storeFiles(), QStringList{storeFile});
        QCOMPARE(SessionFixture::defaultStoreFile(), storeFile);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("-local")));
        QVERIFY(!gui.calls().join(QLatin1Char('\n')).contains(QLatin1String("loadNoteStore")));
    }

    // The question comes up in front of the window it was asked from: the
    // Preference window (on top of the others) when a storage was added
    // there, the main window otherwise; never over a passing dialog, which
    // may go while the question is up.
    void questionInFrontOfTheAskingWindow_data()
    {
        QTest::addColumn<bool>("fromPreference");
        QTest::addColumn<QString>("dialog");  // over the asking window: none, "passing" (shown, active), "gone"
        QTest::newRow("main window") << false << "";
        QTest::newRow("main window, a passing dialog in front") << false << "passing";
        QTest::newRow("preference window") << true << "";
        QTest::newRow("preference window's storage dialog, gone") << true << "gone";
    }
    void questionInFrontOfTheAskingWindow()
    {
        QFETCH(bool, fromPreference);
        QFETCH(QString, dialog);
        ClosingGui gui;
        Dialogs dialogs;
        QWidget* over = nullptr;
        dialogs.answer = [&](QDialog* box) {
            over = box->parentWidget();
            return int(QMessageBox::Cancel);
        };
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());
        QWidget main;
        QWidget preference(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        main.show();
        QWidget* asking = fromPreference ? &preference : &main;
        if (fromPreference)
            preference.show();
        auto* passing = new QDialog(asking);
        if (!dialog.isEmpty())
            passing->show();
        QWidget* active = dialog.isEmpty() ? asking : passing;
        QApplication::setActiveWindow(active);
        QTRY_COMPARE(QApplication::activeWindow(), active);

        ZStoreFolderClash clash(&main);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("front%1%2/Work").arg(fromPreference).arg(dialog));
        QVERIFY(store);
        // Add Cloud Storage chose the storage for the store, once its
        // dialog was closed.
        if (dialog == QLatin1String("gone"))
            passing->hide();
        ZcsManager::getInstance()->reportFolderTaken(store, m_cloud);
        if (dialog == QLatin1String("gone")) {
            delete passing;
            passing = nullptr;
            QApplication::setActiveWindow(&main);
        }
        QTRY_COMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(over, asking);
        delete passing;
    }

    // The question found at sign-in waits while another dialog (the
    // sign-in's own) is on the screen, and comes once it is closed.
    void waitsForTheDialogOnScreen()
    {
        ClosingGui gui;
        Dialogs dialogs;
        dialogs.answer = [](QDialog*) { return int(QMessageBox::Cancel); };
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());

        ZStoreFolderClash clash(nullptr);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("waiting/Work"));
        QVERIFY(store);
        QDialog signIn;
        signIn.setModal(true);
        signIn.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &signIn);
        store->loadCloudStorageSetting();
        // The question is queued: it has had its turn once posted events ran.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.dialogRuns, 0);
        signIn.close();
        QTRY_COMPARE(dialogs.dialogRuns, 1);
        QVERIFY(!store->cloudStorage()->isBound());
    }

    // Two stores found at one sign-in, each in a folder of another store:
    // the second question, found while the first is on the screen (its
    // loop lets the queued one through), comes after it, not never.
    void secondStoreAskedAfterTheFirst()
    {
        ClosingGui gui;
        Dialogs dialogs;
        QStringList questions;
        dialogs.answer = [&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                questions << box->text();
            // What a modal loop lets through while the question is up.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return int(QMessageBox::Cancel);
        };
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());
        QVariantMap notes;
        notes.insert(QStringLiteral("folder"), QStringLiteral("/Notes"));
        notes.insert(QStringLiteral("uid"), QStringLiteral("notes-root"));
        notes.insert(QStringLiteral("default"), QStringLiteral("Cloud"));
        notes.insert(QStringLiteral("storagelist"), QStringList{QStringLiteral("Cloud")});
        ZcsManager::getInstance()->storeList << notes;

        ZStoreFolderClash clash(nullptr);
        ZNoteStore* work = openNewStore(m_dir, QStringLiteral("two/Work"));
        ZNoteStore* other = openNewStore(m_dir, QStringLiteral("two/Notes"));
        QVERIFY(work && other);
        work->loadCloudStorageSetting();
        other->loadCloudStorageSetting();
        QTRY_COMPARE(dialogs.dialogRuns, 2);
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions.at(0).contains(QStringLiteral("/Work ")), qPrintable(questions.at(0)));
        QVERIFY2(questions.at(1).contains(QStringLiteral("/Notes ")), qPrintable(questions.at(1)));
        QVERIFY(!work->cloudStorage()->isBound());
        QVERIFY(!other->cloudStorage()->isBound());
    }

    // Found while a script runs (a store it opened read the profile): the
    // question waits for the run's end, since taking the cloud's store
    // closes this one, which only happens once the script has ended.
    void waitsForARunningScript()
    {
        ScriptClosingGui gui;
        Dialogs dialogs;
        dialogs.answer = [](QDialog*) { return int(QMessageBox::Yes); };
        QTemporaryDir cloudDir;
        bindOtherStore(cloudDir.path());

        ZStoreFolderClash clash(nullptr);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("script/Work"));
        QVERIFY(store);
        const QString folder = store->getStoreRootPath();
        // The run: the store reads the profile (as a store the script
        // opens does), and events go through as they do while a script runs.
        int runsDuringScript = -1;
        g_duringScript = [&] {
            store->loadCloudStorageSetting();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            runsDuringScript = dialogs.dialogRuns;
        };
        QScriptEngine engine;
        engine.globalObject().setProperty(QStringLiteral("signIn"), engine.newFunction(callDuringScript));
        ZScriptRunner::instance()->evaluate(&engine, QStringLiteral("signIn();"));
        g_duringScript = nullptr;
        QCOMPARE(runsDuringScript, 0);
        // Asked after the run, the answer is carried out whole: the store set
        // aside and the cloud's store in its folder.
        QTRY_COMPARE(dialogs.dialogRuns, 1);
        QTRY_VERIFY(ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Work")));
        ZNoteStore* cloudStore = ZNoteSession::getInstance()->findOpenStore(QStringLiteral("Work"));
        QCOMPARE(cloudStore->getSetting(QStringLiteral("root_id")), QStringLiteral("other-root"));
        QCOMPARE(cloudStore->getStoreRootPath(), folder);
        QVERIFY(QFile::exists(folder + QStringLiteral("-local/index.zns")));
    }

private:
    // The account "Cloud" (a folder storage at path) and the profile's
    // binding of another store, root id "other-root", to its folder /Work.
    QVariantMap bindOtherStore(const QString& path)
    {
        ZcsManager* manager = ZcsManager::getInstance();
        m_cloud = new ZDirCloudStorage(path, QStringLiteral("Cloud"));
        m_cloud->setDisplayName(QStringLiteral("Cloud"));
        m_cloud->setUserUid(QStringLiteral("1"));
        m_cloud->user->storage = m_cloud;
        manager->accounts.insert(QStringLiteral("Cloud"), m_cloud->user);
        manager->storages << m_cloud;
        QVariantMap other;
        other.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
        other.insert(QStringLiteral("uid"), QStringLiteral("other-root"));
        other.insert(QStringLiteral("default"), QStringLiteral("Cloud"));
        other.insert(QStringLiteral("storagelist"), QStringList{QStringLiteral("Cloud")});
        manager->storeList = {other};
        return other;
    }

    QTemporaryDir m_dir;
    ZFakeHttpServer m_service;
    ZDirCloudStorage* m_cloud = nullptr;
    QList<ZDirCloudStorage*> m_oldClouds;
};

QTEST_MAIN(TestZStoreFolderClash)
#include "tst_zstorefolderclash.moc"

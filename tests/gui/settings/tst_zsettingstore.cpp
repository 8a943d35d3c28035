// The store settings panel and the store settings tab of the preference
// window, over real stores opened through the session.
#include "../navigation/catalogfixture.h"
#include "zdircloudstorage.h"
#include "../dialogs/shots.h"

#include "zaccountmanager.h"
#include "zclouddialogs.h"
#include "zcloudstoragedesc.h"
#include "zcsadddialog.h"
#include "zcsaddwidget.h"
#include "zcsmanager.h"
#include "zcsprovidermodel.h"
#include "zfakepluginhost.h"
#include "zcloudstorage.h"
#include "zhtmllabeleditor.h"
#include "ziconeditordialog.h"
#include "znotestoretestaccess.h"
#include "zthumbnailmodel.h"
#include "znotestorecstorage.h"
#include "zpreviewbackgroundbox.h"
#include <QToolButton>
#include "zsettingstorepanel.h"
#include "zsettingstoretab.h"
#include "ztabwidget.h"

#include <QColorDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>

using namespace CatalogFixture;

namespace {

// Answers the colour dialog with a colour and the picture picker with a
// picture, or cancels either when none is set.
class Pickers : public Dialogs
{
public:
    int execDialog(QDialog* dialog) override
    {
        ++dialogRuns;
        if (auto* colors = qobject_cast<QColorDialog*>(dialog)) {
            colors->setCurrentColor(color);
            return color.isValid() ? QDialog::Accepted : QDialog::Rejected;
        }
        if (auto* icons = qobject_cast<ZIconEditorDialog*>(dialog)) {
            folders = icons->gridModel()->rowCount() > 0 ? QStringList{QStringLiteral("listed")} : QStringList();
            if (!pickFirst)
                return QDialog::Rejected;
            icons->onIconPressed(icons->gridModel()->index(0, 0));
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }
    QColor color;
    bool pickFirst = false;
    QStringList folders;
};

// Records every key the store writes into its setting table from now on.
void watchSettingWrites(ZNoteStore* store)
{
    QSqlQuery query(ZNoteStoreTestAccess::database(store));
    query.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS written (key TEXT)"));
    query.exec(QStringLiteral("DELETE FROM written"));
    query.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS written_u AFTER UPDATE ON main.setting "
                              "BEGIN INSERT INTO written VALUES (new.key); END"));
    query.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS written_i AFTER INSERT ON main.setting "
                              "BEGIN INSERT INTO written VALUES (new.key); END"));
}

QStringList settingWrites(ZNoteStore* store)
{
    QSqlQuery query(ZNoteStoreTestAccess::database(store));
    query.prepare(QStringLiteral("SELECT key FROM written ORDER BY rowid"));
    return ZNoteStore::firstColumn(query);
}

} // namespace

class TestZSettingStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initApp(m_dir); }
    void init()
    {
        ZCloudDialogs::setLoginPrompt(nullptr);
        ZCloudDialogs::setStorageDialog(nullptr);
        ZNoteSession::getInstance()->loginFlag = 0;
    }
    void cleanup()
    {
        closeAllStores();
        // The storages stay: the storage manager keeps every one it was given.
    }
    void cleanupTestCase()
    {
        ZCloudDialogs::setLoginPrompt(nullptr);
        ZCloudDialogs::setStorageDialog(nullptr);
    }

    // A fresh store shows its own defaults, the colour choice on azure and
    // only the add button among the storages.
    void freshStoreDefaults()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Fresh"));
        QVERIFY(store);
        ZSettingStorePanel panel(nullptr, false);
        QCOMPARE(panel.layout()->contentsMargins().left(), 4);
        panel.setNoteStore(store);
        QCOMPARE(panel.rootNameEdit()->text(), store->getSetting(QStringLiteral("root_name")));
        QCOMPARE(panel.categoryIcon(), QStringLiteral(":/custom/folder.png"));
        QCOMPARE(panel.tagIcon(), QStringLiteral(":/tag.png"));
        // The default category icon names no picture of this program: the
        // button shows the plain category picture rather than nothing.
        QVERIFY(!panel.categoryIconButton()->icon().pixmap(22, 22).isNull());
        QVERIFY(!panel.tagIconButton()->icon().pixmap(22, 22).isNull());
        QCOMPARE(panel.previewStyle(), QStringLiteral("background-color: azure;"));
        QVERIFY(panel.backgroundBox()->colorChoice()->isChecked());
        QVERIFY(panel.backgroundBox()->colorSample()->text().contains(QStringLiteral("BACKGROUND-COLOR:azure;")));
        QVERIFY(panel.storageButtonTexts().isEmpty());
        QVERIFY(!panel.addButton()->isEnabled());

        ZSettingStorePanel embedded(nullptr, true);
        QCOMPARE(embedded.layout()->contentsMargins().left(), 0);
    }

    void changedKeysOnly_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("nothing") << QString() << QStringList();
        QTest::newRow("root name") << "root" << QStringList{QStringLiteral("root_name")};
        QTest::newRow("category icon") << "categoryIcon" << QStringList{QStringLiteral("category_icon")};
        QTest::newRow("tag icon") << "tagIcon" << QStringList{QStringLiteral("tag_icon")};
        QTest::newRow("colour") << "colour" << QStringList{QStringLiteral("znote_preview_style")};
        QTest::newRow("cancelled colour") << "cancelledColour" << QStringList();
        QTest::newRow("choice checked by hand") << "radio" << QStringList();
        QTest::newRow("category style") << "categoryStyle" << QStringList{QStringLiteral("category_display_style")};
    }
    // Saving writes the keys that changed and nothing else; a second save
    // writes nothing; an unapplied save writes nothing at all.
    void changedKeysOnly()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, written);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Keys"));
        QVERIFY(store);
        Pickers pickers;
        ZSettingStorePanel panel(nullptr, false);
        panel.setNoteStore(store);
        watchSettingWrites(store);
        if (edit == QLatin1String("root")) {
            panel.rootNameEdit()->setText(QStringLiteral("Work Notes"));
        } else if (edit == QLatin1String("categoryIcon") || edit == QLatin1String("tagIcon")) {
            pickers.pickFirst = true;
            if (edit == QLatin1String("categoryIcon"))
                panel.onSetCatalogIcon();
            else
                panel.onSetTagIcon();
            QCOMPARE(pickers.folders, QStringList{QStringLiteral("listed")});
        } else if (edit == QLatin1String("colour")) {
            pickers.color = QColor(QStringLiteral("#336699"));
            panel.onCustomColorBtn();
            QCOMPARE(panel.previewStyle(), QStringLiteral("background-color: #336699;"));
        } else if (edit == QLatin1String("cancelledColour")) {
            panel.onCustomColorBtn();
            QCOMPARE(pickers.dialogRuns, 1);
        } else if (edit == QLatin1String("radio")) {
            panel.backgroundBox()->imageChoice()->setChecked(true);
        } else if (edit == QLatin1String("categoryStyle")) {
            panel.categoryStyleEditor()->setStyle(
                QStringLiteral("<font style='FONT-SIZE:16pt;BACKGROUND-COLOR:transparent;COLOR:#aa0000;'>%1</font>"));
        }
        panel.settingSave(false);
        QCOMPARE(settingWrites(store), QStringList());
        panel.settingSave(true);
        QCOMPARE(settingWrites(store), written);
        panel.settingSave(true);
        QCOMPARE(settingWrites(store), written);
        if (edit == QLatin1String("root"))
            QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("Work Notes"));
    }

    // The root renamed in the category tree while the panel is open: an
    // Apply that leaves the name alone keeps the new name; a name typed in
    // the panel afterwards is written.
    void rootRenamedMeanwhile()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Renamed"));
        QVERIFY(store);
        ZSettingStorePanel panel(nullptr, false);
        panel.setNoteStore(store);
        const QString shown = panel.rootNameEdit()->text();
        // As the category tree's rename writes it.
        QVERIFY(store->setSetting(QStringLiteral("root_name"), QStringLiteral("From The Tree")));
        watchSettingWrites(store);
        panel.settingSave(true);
        QCOMPARE(settingWrites(store), QStringList());
        QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("From The Tree"));
        QCOMPARE(panel.rootNameEdit()->text(), shown);
        panel.rootNameEdit()->setText(QStringLiteral("Typed"));
        panel.settingSave(true);
        QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("Typed"));
    }

    // A picture of the background folder is kept with the folder word and
    // shown again from it; a picture elsewhere keeps its path.
    void backgroundPicture()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Pictures"));
        QVERIFY(store);
        const QString folder = ZPreviewBackgroundBox::backgroundFolder();
        QVERIFY(QDir().mkpath(folder));
        QImage sky(20, 20, QImage::Format_RGB32);
        sky.fill(Qt::blue);
        QVERIFY(sky.save(folder + QStringLiteral("/sky.png")));
        Pickers pickers;
        pickers.pickFirst = true;
        ZSettingStorePanel panel(nullptr, false);
        panel.setNoteStore(store);
        panel.onCustomImageBtn();
        QCOMPARE(panel.previewStyle(), QStringLiteral("background-image: url(tolvarnote_backgroundpath/sky.png);"));
        QVERIFY(panel.backgroundBox()->imageChoice()->isChecked());
        panel.settingSave(true);

        ZSettingStorePanel again(nullptr, false);
        again.setNoteStore(store);
        QVERIFY(again.backgroundBox()->imageChoice()->isChecked());
        QVERIFY(!again.backgroundBox()->imageSample()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(ZPreviewBackgroundBox::imagePathOf(again.previewStyle()), folder + QStringLiteral("/sky.png"));
    }

    // Storage buttons follow the companion's list; make default, delete
    // and add change it at once.
    void storageButtons()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Cloudy"));
        QVERIFY(store && store->cloudStorage());
        ZNoteStoreCStorage* companion = store->cloudStorage();
        for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")})
            companion->storages << storage(name);
        Dialogs menus;
        ZSettingStorePanel panel(nullptr, false);
        panel.setNoteStore(store);
        QCOMPARE(panel.storageButtonTexts(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
        panel.resize(560, 620);
        saveShot(&panel, QStringLiteral("storesettingpanel"));

        const QVariant third = QVariant::fromValue<ZCloudStorage*>(companion->storages.at(2));
        panel.onCloudStorageMenuRequested(QPoint(), third);
        QCOMPARE(menus.menuRuns, 1);
        QCOMPARE(menus.menuTexts, (QStringList{QStringLiteral("Make Default"), QStringLiteral("-"), QStringLiteral("Delete Storage")}));
        panel.defaultAction()->trigger();
        QCOMPARE(panel.storageButtonTexts(), (QStringList{QStringLiteral("Third"), QStringLiteral("First"), QStringLiteral("Second")}));
        panel.onCloudStorageMenuRequested(QPoint(), QVariant::fromValue<ZCloudStorage*>(companion->storages.at(1)));
        panel.deleteAction()->trigger();
        QCOMPARE(panel.storageButtonTexts(), (QStringList{QStringLiteral("Third"), QStringLiteral("Second")}));
        QCOMPARE(companion->storages.size(), 2);
        // A null storage opens no menu.
        panel.onCloudStorageMenuRequested(QPoint(), QVariant());
        QCOMPARE(menus.menuRuns, 2);

        // Adding goes through the storage dialog the account manager
        // registers, with a provider the user never authorises.
        ZFakePluginHost host;
        ZcsManager* cloud = ZcsManager::getInstance();
        ZcsPluginHost* previousHost = cloud->pluginHost();
        cloud->setPluginHost(&host);
        int boxes = 0;
        host.addPlugin(QStringLiteral("box-uid"), QStringLiteral("Box"), [this, &boxes]() -> ZCloudStorage* {
            const QString folder = ++boxes == 1 ? QStringLiteral("box") : QStringLiteral("box%1").arg(boxes);
            return new ZDirCloudStorage(m_dir.filePath(folder), QStringLiteral("Box"));
        });
        cloud->registerCloudStorage(QStringLiteral("box-uid"), QStringLiteral("Box"));
        const auto restore = qScopeGuard([cloud, previousHost] {
            cloud->setPluginHost(previousHost);
            cloud->providers.remove(QStringLiteral("Box"));
            delete cloud->descs.take(QStringLiteral("Box"));
        });
        // Kept to the end of the program: the menus list its actions.
        m_accounts.reset(new ZAccountManager(nullptr));
        QVERIFY(ZCloudDialogs::hasStorageDialog());

        // Signed out and the prompt cancelled: no dialog runs.
        int prompts = 0;
        int picks = 0;
        QPointer<ZCloudStorage> added;
        menus.answer = [&](QDialog* dialog) -> int {
            auto* add = qobject_cast<ZCSAddDialog*>(dialog);
            if (!add)
                return QDialog::Rejected;
            ++picks;
            ZCSAddWidget* widget = add->addWidget();
            widget->onProviderSelected(widget->providerModel()->index(0, 0));
            added = widget->currentStorage();
            widget->applyButton()->click();
            return add->result();
        };
        ZCloudDialogs::setLoginPrompt([&] { ++prompts; });
        auto* signedOut = new ZSettingStorePanel(nullptr, false);
        signedOut->setNoteStore(store);
        QVERIFY(signedOut->addButton()->isEnabled());
        signedOut->addButton()->click();
        QCOMPARE(prompts, 1);
        QCOMPARE(picks, 0);

        // The prompt signs in: Apply hands the new storage over, and it is
        // added, named after provider and account, placed before the add
        // button, its folders made; the dialog, gone, took nothing with it.
        ZCloudDialogs::setLoginPrompt([&] {
            ++prompts;
            ZNoteSession::getInstance()->loginFlag = 1;
        });
        signedOut->addButton()->click();
        QCOMPARE(picks, 1);
        QVERIFY(added);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(added);
        QCOMPARE(added->getDisplayName(), QStringLiteral("Box(%1)").arg(added->getUserUid()));
        QCOMPARE(signedOut->storageButtonTexts(),
                 (QStringList{QStringLiteral("Third"), QStringLiteral("Second"), added->getDisplayName()}));
        QCOMPARE(companion->storages.last(), added.data());
        QVERIFY(cloud->storages.contains(added.data()));
        auto* dirStorage = qobject_cast<ZDirCloudStorage*>(added.data());
        QVERIFY(dirStorage);
        QTRY_VERIFY(QFileInfo::exists(dirStorage->localPath(companion->cloudFolder() + QStringLiteral("/snapshots"))));

        // Closing the settings leaves the storage where it was.
        delete signedOut;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(added);
        QCOMPARE(companion->storages.last(), added.data());

        // A second Box never authorised is the same account as far as
        // anyone can tell: it is not bound, nothing goes to it, and it is
        // freed.
        QPointer<ZCloudStorage> first = added;
        ZSettingStorePanel again(nullptr, false);
        again.setNoteStore(store);
        again.addButton()->click();
        QCOMPARE(picks, 2);
        QVERIFY(added && added != first);
        auto* second = qobject_cast<ZDirCloudStorage*>(added.data());
        QVERIFY(second);
        const QString secondRoot = second->rootDir();
        QCOMPARE(companion->storages.last(), first.data());
        QCOMPARE(companion->storages.size(), 3);
        QCOMPARE(again.storageButtonTexts().size(), 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!added);
        QVERIFY(first);
        QCoreApplication::processEvents();
        QVERIFY(!QFileInfo::exists(secondRoot + companion->cloudFolder()));
    }

    // One tab per open store in opening order, rebuilt at each showing;
    // saving reaches every panel.
    void settingsTab()
    {
        ZNoteStore* first = openNewStore(m_dir, QStringLiteral("TabA"));
        ZNoteStore* second = openNewStore(m_dir, QStringLiteral("TabB"));
        QVERIFY(first && second);
        QVERIFY(first->setSetting(QStringLiteral("root_name"), QStringLiteral("Alpha")));
        QVERIFY(second->setSetting(QStringLiteral("root_name"), QStringLiteral("Beta")));
        ZSettingStoreTab page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.tabWidget()->count(), 2);
        QCOMPARE(page.tabWidget()->tabText(0), QStringLiteral("Alpha"));
        QCOMPARE(page.tabWidget()->tabText(1), QStringLiteral("Beta"));
        QVERIFY(!page.tabWidget()->tabsClosable());

        // An edit in a hidden tab is saved with the others.
        page.storePanels().at(1)->rootNameEdit()->setText(QStringLiteral("Beta Two"));
        page.settingSave(false);
        QCOMPARE(second->getSetting(QStringLiteral("root_name")), QStringLiteral("Beta"));
        page.settingSave(true);
        QCOMPARE(second->getSetting(QStringLiteral("root_name")), QStringLiteral("Beta Two"));

        // Hiding drops unsaved edits; a store opened meanwhile gets a tab.
        page.storePanels().at(0)->rootNameEdit()->setText(QStringLiteral("Lost"));
        page.hide();
        QCOMPARE(page.tabWidget()->count(), 0);
        QVERIFY(page.storePanels().isEmpty());
        ZNoteStore* third = openNewStore(m_dir, QStringLiteral("TabC"));
        QVERIFY(third);
        page.show();
        QCOMPARE(page.tabWidget()->count(), 3);
        QCOMPARE(page.storePanels().at(0)->rootNameEdit()->text(), QStringLiteral("Alpha"));
        page.settingSave(true);
        QCOMPARE(first->getSetting(QStringLiteral("root_name")), QStringLiteral("Alpha"));
    }

private:
    ZDirCloudStorage* storage(const QString& name)
    {
        auto* made = new ZDirCloudStorage(m_dir.filePath(name), QStringLiteral("Dir"));
        made->setDisplayName(name);
        made->setUserToken(name);
        m_storages << made;
        return made;
    }

    QTemporaryDir m_dir;
    QList<ZDirCloudStorage*> m_storages;
    QScopedPointer<ZAccountManager> m_accounts;
};

QTEST_MAIN(TestZSettingStore)
#include "tst_zsettingstore.moc"

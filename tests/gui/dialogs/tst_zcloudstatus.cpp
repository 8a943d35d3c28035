// The sync status indicator, the cloud statistics dialog and the list models
// of the cloud storage configuration.
#include "../navigation/catalogfixture.h"
#include "accountsfixture.h"
#include "stubprovider.h"
#include "zcloudstatusdialog.h"
#include "zcloudstoragedesc.h"
#include "zcloudstorageuser.h"
#include "zcsprovidermodel.h"
#include "zcssettingmodel.h"
#include "zcstoremenumodel.h"
#include "zfakepluginhost.h"
#include "zitemroles.h"
#include "zlabelstatus.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

using namespace AccountsFixture;

// The widgets and models under test read their data from the one ZcsManager. init therefore
// registers a provider named Stub there, addStorage adds accounts of it, and cleanup takes
// everything out again so that no test sees the entries of another.
class TestZCloudStatus : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void indicator_data();
    void indicator();
    void indicatorBusyTwice();
    void indicatorDoubleClick();
    void statistics_data();
    void statistics();
    void statisticsReset();
    void statisticsEmpty();
    void providerModelRoles();
    void settingModelRoles();
    void storeMenuModel();

private:
    StubProvider* addStorage(const QString& name);
    App* m_app = nullptr;
    ZFakePluginHost m_host;
    // The host found in the manager before the swap, kept so that cleanup can put it back.
    ZcsPluginHost* m_previousHost = nullptr;
};

void TestZCloudStatus::init()
{
    m_app = new App;
    ZcsManager* cloud = ZcsManager::getInstance();
    m_previousHost = cloud->pluginHost();
    cloud->setPluginHost(&m_host);
    // The plugin and the registration below share the uid and the name. The name is also the key
    // under which cleanup removes the provider and its description.
    m_host.addPlugin(QStringLiteral("stub-uid"), QStringLiteral("Stub"), []() { return new StubProvider; },
                     QStringLiteral(":/sync.png"));
    cloud->registerCloudStorage(QStringLiteral("stub-uid"), QStringLiteral("Stub"));
}

void TestZCloudStatus::cleanup()
{
    // Stores go first, while the storages they may refer to still exist.
    CatalogFixture::closeAllStores();
    ZcsManager* cloud = ZcsManager::getInstance();
    cloud->setPluginHost(m_previousHost);
    cloud->providers.remove(QStringLiteral("Stub"));
    // take removes the entry and hands over the pointer, so the manager no longer lists the
    // description when it is deleted. If there is no such entry the pointer is null and the delete
    // does nothing.
    delete cloud->descs.take(QStringLiteral("Stub"));
    // The manager's list is emptied before the storages are deleted, so it never holds dangling
    // pointers while their destructors run. The local copy keeps the pointers for qDeleteAll.
    const QList<ZCloudStorage*> storages = cloud->storages;
    cloud->storages.clear();
    qDeleteAll(storages);
    cloud->accounts.clear();
    delete m_app;
}

// Adds a storage with its account to the manager, as if it had been configured. The name serves as
// display name, user uid and key in accounts, so storages within one test need different names.
// The caller must not delete the result: it is in the manager's list, which cleanup deletes.
StubProvider* TestZCloudStatus::addStorage(const QString& name)
{
    auto* stub = new StubProvider;
    stub->setDisplayName(name);
    stub->setUserUid(name);
    ZcsManager* cloud = ZcsManager::getInstance();
    cloud->storages << stub;
    cloud->accounts.insert(name, stub->user);
    // Links the user back to its provider and storage. Without a known provider an account has no
    // icon, as settingModelRoles shows with its orphan.
    stub->user->provider = stub->getProvider();
    stub->user->storage = stub;
    return stub;
}

void TestZCloudStatus::indicator_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("icon");
    // Level 1 runs the animation and 2 shows the success picture; 3 and 0 both show the failure
    // picture. The busy row leaves the icon empty because the picture check is skipped for it.
    QTest::newRow("busy") << 1 << true << "";
    QTest::newRow("done") << 2 << false << "sync";
    QTest::newRow("failed") << 3 << false << "badsync";
    QTest::newRow("level 0") << 0 << false << "badsync";
}

void TestZCloudStatus::indicator()
{
    QFETCH(int, level);
    QFETCH(bool, animated);
    QFETCH(QString, icon);
    ZLabelStatus box;
    // Starts from the busy state, so the level under test has to stop a movie that is already
    // running and take it off the label.
    box.showSyncStatus(QStringLiteral("Syncing..."), 1);
    box.showSyncStatus(QStringLiteral("<b>Text</b>"), level);
    QCOMPARE(box.text(), QStringLiteral("<b>Text</b>"));
    QCOMPARE(box.syncMovie()->state() == QMovie::Running, animated);
    // A QLabel drops its movie when it is given a pixmap, so this tells which of the two it is
    // showing.
    QCOMPARE(box.iconLabel()->movie() == box.syncMovie(), animated);
    if (!animated) {
        // The program's own icon theme, found as the program finds it: the
        // two pictures must be there and differ, or a swap would pass.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        // The icon theme is global to the process. The guard restores it even when a failing
        // QVERIFY or QCOMPARE returns early, so later tests are not affected.
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(searchPaths);
            QIcon::setThemeName(themeName);
        });
        QIcon::setThemeSearchPaths(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons")}
                                   + searchPaths);
        QIcon::setThemeName(QStringLiteral("silk"));
        // The counterpart of the expected picture: badsync for sync, and sync for badsync.
        const QString other = icon == QLatin1String("sync") ? QStringLiteral("badsync") : QStringLiteral("sync");
        QVERIFY(QIcon::hasThemeIcon(icon));
        QVERIFY(QIcon::hasThemeIcon(other));
        const QImage expected = QIcon::fromTheme(icon).pixmap(24, 24).toImage();
        const QImage wrong = QIcon::fromTheme(other).pixmap(24, 24).toImage();
        QVERIFY(!expected.isNull());
        QVERIFY(expected != wrong);

        // Both states are shown again because the first round ran before the theme was set, so its
        // picture need not come from there.
        box.showSyncStatus(QStringLiteral("Syncing..."), 1);
        box.showSyncStatus(QStringLiteral("<b>Text</b>"), level);
        // ReturnByValue selects the overload that returns a QPixmap instead of a pointer. The
        // expected image was rendered at 24 by 24, so the label's picture must have that size too.
        const QImage shown = box.iconLabel()->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(shown, expected);
    }
}

void TestZCloudStatus::indicatorBusyTwice()
{
    ZLabelStatus box;
    box.showSyncStatus(QStringLiteral("Login..."), 1);
    // A second busy message has to replace the text while the movie keeps running, without falling
    // back behind the frame noted here.
    const int frame = box.syncMovie()->currentFrameNumber();
    box.showSyncStatus(QStringLiteral("Syncing..."), 1);
    QCOMPARE(box.syncMovie()->state(), QMovie::Running);
    QVERIFY(box.syncMovie()->currentFrameNumber() >= frame);
    QCOMPARE(box.text(), QStringLiteral("Syncing..."));
}

void TestZCloudStatus::indicatorDoubleClick()
{
    ZLabelStatus box;
    box.resize(180, 24);
    box.show();
    QSignalSpy detail(&box, &ZLabelStatus::showDetail);
    // With no position given, QTest clicks the centre of the widget. A single click must not ask
    // for the details; the double click must do so exactly once.
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(detail.count(), 0);
    QTest::mouseDClick(&box, Qt::LeftButton);
    QCOMPARE(detail.count(), 1);
}

void TestZCloudStatus::statistics_data()
{
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<float>("upKb");
    QTest::addColumn<float>("upMs");
    QTest::addColumn<float>("downKb");
    QTest::addColumn<float>("downMs");
    QTest::addColumn<QStringList>("shown");  // up, down, up speed, down speed
    // Speeds are amount times 1000 divided by milliseconds: 3 in 2 ms gives 1500, and 10 in 4000
    // ms gives 2.5.
    QTest::newRow("speeds") << false << 3.0f << 2.0f << 10.0f << 4000.0f
                            << QStringList{"3", "10", "1500", "2.5"};
    // A time of 1 ms counts as none: 3 in 1 ms shows 0.0, not 3000. A time of zero shows 0.0 too,
    // so nothing is divided by it.
    QTest::newRow("1 ms is no time") << false << 3.0f << 1.0f << 0.0f << 0.0f
                                     << QStringList{"3", "0", "0.0", "0.0"};
    // Six significant digits are shown, so 1234567.8 turns into 1.23457e+06, and 0.5 in 3 ms gives
    // 166.667.
    QTest::newRow("large amount") << true << 1234567.8f << 0.0f << 0.5f << 3.0f
                                  << QStringList{"1.23457e+06", "0.5", "0.0", "166.667"};
}

void TestZCloudStatus::statistics()
{
    QFETCH(bool, disabled);
    QFETCH(float, upKb);
    QFETCH(float, upMs);
    QFETCH(float, downKb);
    QFETCH(float, downMs);
    QFETCH(QStringList, shown);
    addStorage(QStringLiteral("First"));
    // The statistics are filled in before the dialog is built. Their initialiser takes both
    // amounts before both times, whereas the data columns pair each amount with its time.
    StubProvider* stub = addStorage(QStringLiteral("Second"));
    *stub->stat = ZCloudStorageStat{disabled, 12, 3, upKb, downKb, upMs, downMs};
    ZCloudStatusDialog dialog;
    QCOMPARE(dialog.providerBox()->count(), 2);
    QCOMPARE(dialog.providerBox()->currentText(), QStringLiteral("First"));
    QCOMPARE(dialog.totalRequestEdit()->text(), QStringLiteral("0"));
    // The first storage is shown on opening, with 0 requests. Choosing the second must refresh
    // every field checked below.
    dialog.providerBox()->setCurrentIndex(1);
    QCOMPARE(dialog.providerLabel()->text(), QStringLiteral("Stub"));
    // "Disabled" in a red, "Enabled" in a green.
    const QString status = dialog.statusLabel()->text();
    QVERIFY2(status.contains(disabled ? QStringLiteral("Disabled") : QStringLiteral("Enabled")), qPrintable(status));
    // Hue is an angle, so red lies on both sides of zero: 350 and 10 both pass as red, while green
    // has to lie between 90 and 150. A grey has hue -1 and fails the lower bound.
    const int hue =
        QColor(QRegularExpression(QStringLiteral("COLOR:(#[0-9a-f]{6})")).match(status).captured(1)).hue();
    QVERIFY2(hue >= 0 && (disabled ? hue <= 15 || hue >= 345 : hue >= 90 && hue <= 150), qPrintable(status));
    QCOMPARE(dialog.totalRequestEdit()->text(), QStringLiteral("12"));
    QCOMPARE(dialog.errorRequestEdit()->text(), QStringLiteral("3"));
    QCOMPARE((QStringList{dialog.uploadEdit()->text(), dialog.downloadEdit()->text(),
                          dialog.uploadSpeedEdit()->text(), dialog.downloadSpeedEdit()->text()}),
             shown);
}

void TestZCloudStatus::statisticsReset()
{
    // Both storages get figures other than zero, so each zero below comes from the reset. The
    // first would otherwise show an upload speed of 333.333, from 1 in 3 ms.
    StubProvider* first = addStorage(QStringLiteral("First"));
    StubProvider* second = addStorage(QStringLiteral("Second"));
    *first->stat = ZCloudStorageStat{false, 5, 1, 1, 2, 3, 4};
    *second->stat = ZCloudStorageStat{true, 7, 2, 1, 2, 3, 4};
    ZCloudStatusDialog dialog;
    // The first storage is the one on show, yet the button must clear the second as well. That is
    // checked in its data and again after switching to it.
    dialog.resetButton()->click();
    QCOMPARE(dialog.totalRequestEdit()->text(), QStringLiteral("0"));
    QCOMPARE(dialog.uploadSpeedEdit()->text(), QStringLiteral("0.0"));
    QCOMPARE(first->stat->totalRequest, 0u);
    QCOMPARE(second->stat->uploadKBytes, 0.0f);
    // The disabled mark is no statistic: it stays.
    QVERIFY(second->isDisabled());
    dialog.providerBox()->setCurrentIndex(1);
    QCOMPARE(dialog.totalRequestEdit()->text(), QStringLiteral("0"));
}

void TestZCloudStatus::statisticsEmpty()
{
    ZCloudStatusDialog dialog;
    QCOMPARE(dialog.providerBox()->count(), 0);
    // With no storage to show, the fields stay blank. That differs from a storage without any
    // requests, which shows 0.
    QVERIFY(dialog.providerLabel()->text().isEmpty());
    QVERIFY(dialog.totalRequestEdit()->text().isEmpty());
}

void TestZCloudStatus::providerModelRoles()
{
    ZCSProviderModel model;
    QCOMPARE(model.rowCount(), 1);
    // The parent is not taken into account: the count under a row is the same as at the top level.
    QCOMPARE(model.rowCount(model.index(0, 0)), 1);
    QCOMPARE(model.columnCount(), 1);
    const QModelIndex row = model.index(0, 0);
    QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("Stub"));
    QCOMPARE(row.data(Qt::DecorationRole).type(), QVariant::Icon);
    auto* desc = row.data(ZItemRole).value<ZCloudStorageDesc*>();
    QVERIFY(desc);
    // Compares the exact type stored in the variant, since value() can also succeed by converting
    // from a related pointer type.
    QCOMPARE(row.data(ZItemRole).userType(), QMetaType::type("ZCloudStorageDesc*"));
    // A row past the end, a role the model does not serve and an invalid index each give an
    // invalid variant.
    QVERIFY(!model.index(1, 0).data(Qt::DisplayRole).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

void TestZCloudStatus::settingModelRoles()
{
    addStorage(QStringLiteral("Known"));
    // An account whose provider is not registered. It must still be listed by name, only without
    // an icon.
    auto* orphan = new ZCloudStorageUser;
    orphan->provider = QStringLiteral("Nobody");
    orphan->displayName = QStringLiteral("Orphan");
    ZcsManager::getInstance()->accounts.insert(orphan->displayName, orphan);
    ZCSSettingModel model;
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Known"));
    QCOMPARE(model.index(0, 0).data(Qt::DecorationRole).type(), QVariant::Icon);
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Orphan"));
    QVERIFY(!model.index(1, 0).data(Qt::DecorationRole).isValid());
    QCOMPARE(model.index(1, 0).data(ZItemRole).value<ZCloudStorageUser*>(), orphan);
    QVERIFY(QMetaType::type("ZCloudSetting*") != QMetaType::UnknownType);
    // The account leaves the manager and the model reloads before the user is deleted, so neither
    // is left pointing at it. The test deletes the user itself because it belongs to no storage in
    // the manager's list.
    ZcsManager::getInstance()->accounts.remove(orphan->displayName);
    model.reload();
    QCOMPARE(model.rowCount(), 1);
    delete orphan;
}

void TestZCloudStatus::storeMenuModel()
{
    ZCStoreMenuModel model;
    QCOMPARE(model.rowCount(), 0);
    StubProvider* storage = addStorage(QStringLiteral("S"));
    ZNoteStore* one = CatalogFixture::openNewStore(m_app->dir, QStringLiteral("one"));
    ZNoteStore* two = CatalogFixture::openNewStore(m_app->dir, QStringLiteral("two"));
    QVERIFY(one && two && one->cloudStorage() && two->cloudStorage());
    // The second store already has this storage, so the menu must offer only the first one, which
    // does not.
    two->cloudStorage()->storages << storage;
    model.setStorage(storage);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex row = model.index(0, 0);
    QCOMPARE(row.data().toString(), one->getRootCategory()->getName());
    QCOMPARE(row.data(ZItemRole).value<ZNoteStore*>(), one);
    QVERIFY(!model.index(1, 0).data().isValid());
    // A null storage keeps the list.
    model.setStorage(nullptr);
    QCOMPARE(model.rowCount(), 1);
    // The storage is detached before the stores close. It stays alive in the manager's list, so it
    // can be handed to the model once more.
    two->cloudStorage()->storages.clear();
    CatalogFixture::closeAllStores();
    // The model's row pointed to a store that is now closed, so the list is rebuilt before it is
    // read again. With no store open it comes out empty.
    model.setStorage(storage);
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestZCloudStatus)
#include "tst_zcloudstatus.moc"

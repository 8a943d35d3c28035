/*
 * Checks how a storage creates, fills and reads back its account record, using directory storages
 * over one temporary folder and a minimal subclass that leaves the optional requests to the base
 * class. The record comes into being on the first write, so reads before that must cope with its
 * absence and report defaults. Account details are parsed from JSON into a separate object whose
 * fields survive a failed parse. The remaining checks pin down the parents of the objects passed
 * across the interface and that their pointer types can travel in a QVariant.
 */
#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcsaccount.h"
#include "zcsfileinfo.h"
#include "zdircloudstorage.h"

#include <QMetaType>
#include <QTemporaryDir>
#include <QtTest>

// The storage contract's own behaviour: the account record on demand, the
// provider type, and the records that cross the interface.
class TestZCloudStorage : public QObject
{
    Q_OBJECT
private slots:
    void freshStorageHasNoRecord();
    void setterMakesRecord_data();
    void setterMakesRecord();
    void emptyProviderTypeReadsRest();
    void baseBodiesAreInvalid();
    void parseFromJson_data();
    void parseFromJson();
    void parseFromJsonKeepsFieldsOnBadText();
    void copyFromTakesParent();
    void fileInfoHasNoParent();
    void metaTypeNames();

private:
    QTemporaryDir m_dir;
};

namespace {

// A storage with only the required operations, to reach the base bodies.
class BareStorage : public ZCloudStorage
{
public:
    QString getProvider() override { return QStringLiteral("Bare"); }
    QString getProviderIcon() override { return QString(); }
    QString getAppKey() override { return QString(); }
    QString getAppSecret() override { return QString(); }
    QString getAppFolderType() override { return QString(); }
    void requestOauthRequesttoken() override {}
    void requestOauthAccesstoken() override {}
    void requestOauthRefreshtoken() override {}
    QVariant requestAccountInfo() override { return QVariant(); }
    ZcsAccount* getAccountInfo() override { return nullptr; }
};

} // namespace

void TestZCloudStorage::freshStorageHasNoRecord()
{
    ZDirCloudStorage storage(m_dir.path(), QStringLiteral("Box"));
    QVERIFY(!storage.user);
    QCOMPARE(storage.getDisplayName(), QString());
    QCOMPARE(storage.getUserUid(), QString());
    QCOMPARE(storage.getUserSecret(), QString());
    QCOMPARE(storage.getUserRefreshToken(), QString());
    QCOMPARE(storage.getUserToken(), QString());
    QCOMPARE(storage.getProviderUrl(), QString());
    QCOMPARE(storage.getProviderType(), QStringLiteral("REST"));
    // Asked again after the reads: a getter that quietly created the record would pass the
    // comparisons above and fail here.
    QVERIFY(!storage.user);
    QVERIFY(!storage.isDisabled());
    QCOMPARE(storage.stat->totalRequest, 0u);
    QVERIFY(storage.getNetworkAccessManager());
}

void TestZCloudStorage::setterMakesRecord_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QString>("getter");
    // The names are matched by hand in setterMakesRecord(). A new row needs a branch in both if
    // chains there, because the final else takes an unknown name for the provider URL.
    QTest::newRow("token") << "setUserToken" << "getUserToken";
    QTest::newRow("secret") << "setUserSecret" << "getUserSecret";
    QTest::newRow("uid") << "setUserUid" << "getUserUid";
    QTest::newRow("refresh") << "setUserRefreshToken" << "getUserRefreshToken";
    QTest::newRow("display name") << "setDisplayName" << "getDisplayName";
    QTest::newRow("provider url") << "setProviderUrl" << "getProviderUrl";
}

void TestZCloudStorage::setterMakesRecord()
{
    QFETCH(QString, setter);
    QFETCH(QString, getter);
    ZDirCloudStorage storage(m_dir.path(), QStringLiteral("Dropbox"));
    // The value carries the setter's name, for example "v-setUserToken", so a text landing in a
    // wrong field can be told apart from the empty ones.
    const QString value = QStringLiteral("v-") + setter;
    if (setter == QLatin1String("setUserToken"))
        storage.setUserToken(value);
    else if (setter == QLatin1String("setUserSecret"))
        storage.setUserSecret(value);
    else if (setter == QLatin1String("setUserUid"))
        storage.setUserUid(value);
    else if (setter == QLatin1String("setUserRefreshToken"))
        storage.setUserRefreshToken(value);
    else if (setter == QLatin1String("setDisplayName"))
        storage.setDisplayName(value);
    else
        storage.setProviderUrl(value);

    QVERIFY(storage.user);
    QCOMPARE(storage.user->provider, QStringLiteral("Dropbox"));
    QCOMPARE(storage.user->storage, static_cast<ZCloudStorage*>(&storage));
    QCOMPARE(storage.user->providerType, QString());

    QString read;
    if (getter == QLatin1String("getUserToken"))
        read = storage.getUserToken();
    else if (getter == QLatin1String("getUserSecret"))
        read = storage.getUserSecret();
    else if (getter == QLatin1String("getUserUid"))
        read = storage.getUserUid();
    else if (getter == QLatin1String("getUserRefreshToken"))
        read = storage.getUserRefreshToken();
    else if (getter == QLatin1String("getDisplayName"))
        read = storage.getDisplayName();
    else
        read = storage.getProviderUrl();
    QCOMPARE(read, value);
    // The other texts of the new record are empty.
    const QStringList all = {storage.user->token, storage.user->secret, storage.user->uid,
                             storage.user->refreshToken, storage.user->displayName, storage.user->providerUrl};
    // Six texts are gathered. The one just set must appear once, which shows that the setter wrote
    // to no second field.
    QCOMPARE(all.count(value), 1);
    QCOMPARE(all.count(QString()), 5);
}

void TestZCloudStorage::emptyProviderTypeReadsRest()
{
    ZDirCloudStorage storage(m_dir.path());
    storage.setUserToken(QStringLiteral("t"));
    QCOMPARE(storage.user->providerType, QString());
    QCOMPARE(storage.getProviderType(), QStringLiteral("REST"));
    // Reading the type has a side effect: the default is written back into the record, which held
    // an empty text before the call.
    QCOMPARE(storage.user->providerType, QStringLiteral("REST"));
    storage.setProviderType(QStringLiteral("WebDav"));
    QCOMPARE(storage.getProviderType(), QStringLiteral("WebDav"));
}

void TestZCloudStorage::baseBodiesAreInvalid()
{
    BareStorage storage;
    QVERIFY(!storage.checkAvailable().isValid());
    // An invalid QVariant converts to false, so a provider without its own check reads as
    // unavailable.
    QVERIFY(!storage.checkAvailable().toBool());
    // toList() gives an empty list for an invalid variant too, so callers can loop over the result
    // without testing it first.
    QVERIFY(storage.requestMetadata(QStringLiteral("/")).toList().isEmpty());
    QVERIFY(!storage.requestUpload(QStringLiteral("a"), QStringLiteral("/"), true).isValid());
    QVERIFY(!storage.requestDownload(QStringLiteral("/a"), QStringLiteral("/tmp"), 0).isValid());
    QVERIFY(!storage.requestCopy(QStringLiteral("/a"), QStringLiteral("/b")).isValid());
    QVERIFY(!storage.requestMove(QStringLiteral("/a"), QStringLiteral("/b")).isValid());
    QVERIFY(!storage.requestDelete(QStringLiteral("/a")).isValid());
    QVERIFY(!storage.requestCreateFolder(QStringLiteral("/a")).isValid());
    QVERIFY(!storage.requestShares(QStringLiteral("/a")).isValid());
}

void TestZCloudStorage::parseFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("uid");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("email");
    QTest::addColumn<qint64>("shared");
    QTest::addColumn<qint64>("quota");
    QTest::addColumn<qint64>("normal");

    // The uid 12345678901 and the quota 5000000000 both exceed 4294967295, the largest unsigned
    // 32-bit value, so a parser going through a 32-bit int would lose digits.
    QTest::newRow("top level")
        << R"({"referral_link":"https://example.org/r?x=1","display_name":"Ann","uid":12345678901,"country":"CN","email":"a@b.c","shared":10,"quota":5000000000,"normal":20})"
        << true << "https://example.org/r?x=1" << "Ann" << qint64(12345678901) << "CN" << "a@b.c"
        << qint64(10) << qint64(5000000000) << qint64(20);
    // The quota numbers sit inside quota_info and are expected to be ignored: only top-level quota
    // keys count, which leaves 0 for all three.
    QTest::newRow("nested quotas")
        << R"({"display_name":"Bo","uid":7,"quota_info":{"shared":10,"quota":99,"normal":20}})"
        << true << "" << "Bo" << qint64(7) << "" << "" << qint64(0) << qint64(0) << qint64(0);
    // Valid JSON with nothing in it is still a success; missing keys give empty texts and zeros.
    QTest::newRow("empty object") << "{}" << true << "" << "" << qint64(0) << "" << "" << qint64(0)
                                  << qint64(0) << qint64(0);
}

void TestZCloudStorage::parseFromJson()
{
    QFETCH(QString, json);
    QFETCH(bool, ok);
    ZcsAccount account;
    QCOMPARE(account.parseFromJson(json), ok);
    QTEST(account.referralLink().toString(), "link");
    QTEST(account.displayName(), "name");
    QTEST(account.uid(), "uid");
    QTEST(account.country(), "country");
    QTEST(account.email(), "email");
    QTEST(account.quotaShared(), "shared");
    QTEST(account.quota(), "quota");
    QTEST(account.quotaNormal(), "normal");
}

void TestZCloudStorage::parseFromJsonKeepsFieldsOnBadText()
{
    ZcsAccount account;
    QVERIFY(account.parseFromJson(QStringLiteral(R"({"display_name":"Ann","quota":42})")));
    // Neither an HTML error page nor an empty reply is JSON: both parses return false and must not
    // touch what the first one stored.
    QVERIFY(!account.parseFromJson(QStringLiteral("<html>502</html>")));
    QVERIFY(!account.parseFromJson(QStringLiteral("")));
    QCOMPARE(account.displayName(), QStringLiteral("Ann"));
    QCOMPARE(account.quota(), qint64(42));
}

void TestZCloudStorage::copyFromTakesParent()
{
    QObject owner;
    ZcsAccount source(&owner);
    source.parseFromJson(QStringLiteral(R"({"display_name":"Ann","uid":3,"email":"e","quota":9})"));
    ZcsAccount copy;
    copy = source;
    // Assignment carries the parent over along with the fields, so from here owner lists copy
    // among its children.
    QCOMPARE(copy.parent(), &owner);
    QCOMPARE(copy.displayName(), QStringLiteral("Ann"));
    QCOMPARE(copy.uid(), qint64(3));
    QCOMPARE(copy.quota(), qint64(9));
    // copy lives on the stack; once it is detached, owner cannot try to delete it, whatever order
    // the two are destroyed in.
    copy.setParent(nullptr);
}

void TestZCloudStorage::fileInfoHasNoParent()
{
    QObject owner;
    ZcsFileInfo* info = new ZcsFileInfo(&owner);
    // The constructor accepts a parent but does not attach to it. owner will not free the object,
    // hence the delete at the end.
    QVERIFY(!info->parent());
    QCOMPARE(info->bytes(), qint64(0));
    QVERIFY(!info->isDir());
    QVERIFY(info->path().isEmpty());
    delete info;
}

void TestZCloudStorage::metaTypeNames()
{
    ZCloudStorage::registerMetaTypes();
    // QMetaType::type() looks the name up at run time and returns UnknownType until the type is
    // registered; the failure message is the name itself.
    for (const char* name : {"ZCloudStorage*", "ZcsFileInfo*", "ZcsAccount*", "ZCloudStorageDesc*"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    ZcsFileInfo info;
    const QVariant packed = QVariant::fromValue(&info);
    QCOMPARE(QByteArray(packed.typeName()), QByteArray("ZcsFileInfo*"));
    // The variant holds only the address, so the same object comes back and its ownership does not
    // change.
    QCOMPARE(packed.value<ZcsFileInfo*>(), &info);
    ZCloudStorageDesc desc;
    QCOMPARE(QVariant::fromValue(&desc).value<ZCloudStorageDesc*>(), &desc);
}

QTEST_GUILESS_MAIN(TestZCloudStorage)
#include "tst_zcloudstorage.moc"

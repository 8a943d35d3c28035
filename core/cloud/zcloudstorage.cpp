/*
 * Holds what the provider classes share: the account record, the network manager, the statistics
 * block and default answers for operations a provider does not override. The getters accept a
 * missing record, while the setters go through ensureUser(), which makes one. A caller reads
 * errorCount() before a request and passes it to succeeded() with the reply, because a reply need
 * not say how the request went.
 */
#include "zcloudstorage.h"
#include "zcloudstorageuser.h"

#include "zcloudstoragedesc.h"
#include "zcsaccount.h"
#include "zcsfileinfo.h"

#include <QNetworkAccessManager>

// The network manager gets no parent, so the destructor has to dispose of it.
ZCloudStorage::ZCloudStorage(QObject* parent)
    : QObject(parent), networkAccessManager(new QNetworkAccessManager), stat(new ZCloudStorageStat)
{
    registerMetaTypes();
}

ZCloudStorage::~ZCloudStorage()
{
    // Deferred to the event loop rather than deleted on the spot, as Qt advises for objects that
    // may still have events pending.
    networkAccessManager->deleteLater();
    // This frees a record bound from outside as well as one made by ensureUser(), so no other
    // holder may use its pointer afterwards.
    delete user;
    delete stat;
}

void ZCloudStorage::registerMetaTypes()
{
    qRegisterMetaType<ZCloudStorage*>("ZCloudStorage*");
    qRegisterMetaType<ZcsFileInfo*>("ZcsFileInfo*");
    qRegisterMetaType<ZcsAccount*>("ZcsAccount*");
    qRegisterMetaType<ZCloudStorageDesc*>("ZCloudStorageDesc*");
    qRegisterMetaType<ZCloudStorageUser*>("ZCloudStorageUser*");
    // ZCloudSetting is a typedef of ZCloudStorageUser, so this registers a second name for the
    // same pointer type.
    qRegisterMetaType<ZCloudStorageUser*>("ZCloudSetting*");
}

// Calls the pure virtual getProvider(), so no setter may be used before the derived class is under
// construction. A record that is already there is returned as it is.
ZCloudStorageUser* ZCloudStorage::ensureUser()
{
    if (!user) {
        user = new ZCloudStorageUser;
        user->provider = getProvider();
        user->storage = this;
    }
    return user;
}

QString ZCloudStorage::getDisplayName() const
{
    return user ? user->displayName : QString();
}

QString ZCloudStorage::getUserUid() const
{
    return user ? user->uid : QString();
}

QString ZCloudStorage::getUserSecret() const
{
    return user ? user->secret : QString();
}

QString ZCloudStorage::getUserRefreshToken() const
{
    return user ? user->refreshToken : QString();
}

QString ZCloudStorage::getUserToken() const
{
    return user ? user->token : QString();
}

// Not const because it writes the default into a record whose type is empty. Without a record it
// answers "REST" and creates none.
QString ZCloudStorage::getProviderType()
{
    if (!user)
        return QStringLiteral("REST");
    if (user->providerType.isEmpty())
        user->providerType = QStringLiteral("REST");
    return user->providerType;
}

void ZCloudStorage::setUserToken(const QString& value)
{
    ensureUser()->token = value;
}

void ZCloudStorage::setUserSecret(const QString& value)
{
    ensureUser()->secret = value;
}

void ZCloudStorage::setUserUid(const QString& value)
{
    ensureUser()->uid = value;
}

void ZCloudStorage::setUserRefreshToken(const QString& value)
{
    ensureUser()->refreshToken = value;
}

void ZCloudStorage::setProviderUrl(const QString& value)
{
    ensureUser()->providerUrl = value;
}

void ZCloudStorage::setDisplayName(const QString& value)
{
    ensureUser()->displayName = value;
}

void ZCloudStorage::setProviderType(const QString& value)
{
    ensureUser()->providerType = value;
}

QString ZCloudStorage::getProviderUrl()
{
    return user ? user->providerUrl : QString();
}

// A boolean reply decides alone, whatever the error count. Otherwise the count does: with
// errorsBefore 3, an empty reply means success if the count is still 3 and failure if it is 4.
bool ZCloudStorage::succeeded(const QVariant& reply, uint errorsBefore) const
{
    if (reply.type() == QVariant::Bool)
        return reply.toBool();
    return errorCount() == errorsBefore;
}

QVariant ZCloudStorage::checkAvailable()
{
    return QVariant();
}

void ZCloudStorage::parseFileFromMap(ZcsFileInfo*, const QMap<QString, QVariant>&, const QString&) {}

QVariant ZCloudStorage::requestMetadata(QString)
{
    return QVariant();
}

QVariant ZCloudStorage::requestMove(QString, QString)
{
    return QVariant();
}

QVariant ZCloudStorage::requestCopy(QString, QString)
{
    return QVariant();
}

QVariant ZCloudStorage::requestDelete(QString)
{
    return QVariant();
}

QVariant ZCloudStorage::requestCreateFolder(QString)
{
    return QVariant();
}

QVariant ZCloudStorage::requestShares(QString)
{
    return QVariant();
}

QVariant ZCloudStorage::requestUpload(QString, QString, bool)
{
    return QVariant();
}

// The etag is ignored here and the file overwritten, so a provider that answers true to
// refusesChangedFile() must override this.
QVariant ZCloudStorage::requestUploadIfMatch(QString localFile, QString cloudFolder, QString)
{
    return requestUpload(localFile, cloudFolder, true);
}

QVariant ZCloudStorage::requestDownload(QString, QString, int)
{
    return QVariant();
}

void ZCloudStorage::setTimeOutSetting(int, int) {}

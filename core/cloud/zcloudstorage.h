#ifndef ZCLOUDSTORAGE_H
#define ZCLOUDSTORAGE_H

#include "tolvarnotecore_global.h"
#include "zcloudstoragestat.h"
#include "zcloudstorageuser.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;
class ZcsAccount;
class ZcsFileInfo;

// One account at one cloud storage provider: the one interface through
// which the rest of the system talks to a cloud service. Each provider
// plug-in derives one class and fills the operations; a request normally
// blocks in a nested event loop until it is done or timed out.
class TOLVARNOTECORE_EXPORT ZCloudStorage : public QObject
{
    Q_OBJECT
public:
    explicit ZCloudStorage(QObject* parent = nullptr);
    ~ZCloudStorage() override;

    // Registers "ZCloudStorage*", "ZcsFileInfo*", "ZcsAccount*" and
    // "ZCloudStorageDesc*" with the meta-type system; safe to repeat.
    static void registerMetaTypes();

    QNetworkAccessManager* getNetworkAccessManager() const { return networkAccessManager; }
    bool isDisabled() const { return stat->disabled; }

    // Providers answer a file request with a boolean or with nothing, and a
    // failure always counts in their statistics block: whether the request
    // that answered `reply` went through, `errorsBefore` being errorCount()
    // taken just before it.
    uint errorCount() const { return stat ? stat->errorRequest : 0; }
    bool succeeded(const QVariant& reply, uint errorsBefore) const;

    // What an upload can be asked to refuse, the refusal answered as a
    // failed upload that sent nothing. refusesTakenName: requestUpload with
    // overwrite false writes over no file of its name. refusesChangedFile:
    // requestUploadIfMatch writes over no file changed since a listing gave
    // its etag. A storage that can do neither writes whatever is asked.
    virtual bool refusesTakenName() const { return false; }
    virtual bool refusesChangedFile() const { return false; }

    QString getDisplayName() const;
    QString getUserUid() const;
    QString getUserSecret() const;
    QString getUserRefreshToken() const;
    QString getUserToken() const;
    // "REST" unless the account record names another type.
    QString getProviderType();

    void setUserToken(const QString& value);
    void setUserSecret(const QString& value);
    void setUserUid(const QString& value);
    void setUserRefreshToken(const QString& value);
    void setProviderUrl(const QString& value);
    void setDisplayName(const QString& value);
    void setProviderType(const QString& value);

    QNetworkAccessManager* networkAccessManager;
    // The account record; made on demand by the setters or bound by the
    // storage manager, freed with the storage.
    ZCloudStorageUser* user = nullptr;
    ZCloudStorageStat* stat;

public slots:
    virtual QString getProvider() = 0;
    virtual QString getProviderIcon() = 0;
    virtual QString getAppKey() = 0;
    virtual QString getAppSecret() = 0;
    virtual QString getAppFolderType() = 0;
    virtual QString getProviderUrl();
    virtual void requestOauthRequesttoken() = 0;
    virtual void requestOauthAccesstoken() = 0;
    virtual void requestOauthRefreshtoken() = 0;
    virtual QVariant requestAccountInfo() = 0;
    virtual ZcsAccount* getAccountInfo() = 0;
    // A boolean: the account answers a request.
    virtual QVariant checkAvailable();
    virtual void parseFileFromMap(ZcsFileInfo* info, const QMap<QString, QVariant>& map,
                                  const QString& parentPath);
    // A list of "ZcsFileInfo*": item 0 the folder itself, then its children.
    virtual QVariant requestMetadata(QString path);
    virtual QVariant requestMove(QString from, QString to);
    virtual QVariant requestCopy(QString from, QString to);
    virtual QVariant requestDelete(QString cloudPath);
    virtual QVariant requestCreateFolder(QString cloudPath);
    virtual QVariant requestShares(QString cloudPath);
    virtual QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite);
    // An upload over the file of its name only while that file is the one
    // etag names (see refusesChangedFile); without the refusal, as
    // requestUpload with overwrite.
    virtual QVariant requestUploadIfMatch(QString localFile, QString cloudFolder, QString etag);
    virtual QVariant requestDownload(QString cloudPath, QString localFolder, int size);
    virtual void setTimeOutSetting(int minSeconds, int maxSeconds);

signals:
    void openOauthUrl(QUrl url);
    void openOauthCallback(QString param, QString url);
    void networkReplyRcved(int api, QVariant leftPara = QVariant(), QVariant rightPara = QVariant());
    void networkErrorRcved(int api, QString errorStr);
    void badConnection();

private:
    ZCloudStorageUser* ensureUser();
};

#endif

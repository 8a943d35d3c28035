#ifndef ZCSBAIDU_H
#define ZCSBAIDU_H

#include "zcsbaidu_global.h"
#include "zcloudstorage.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;

typedef QList<QPair<QString, QString>> ZcsBaiduQuery;

// The Baidu PCS provider (REST API 2.0, OAuth 2.0): one account whose every
// cloud path lies inside the application's folder. Hosts, application key,
// secret and folder are settings ("baidu.oauthUrl", "baidu.pcsUrl",
// "baidu.appKey", "baidu.appSecret", "baidu.appFolder") with built-in
// defaults.
class ZCSBAIDU_EXPORT ZCSBaidu : public ZCloudStorage
{
    Q_OBJECT
public:
    explicit ZCSBaidu(QObject* parent = nullptr);
    ~ZCSBaidu() override;

    static int MinTimeOutMSec;
    static int MaxTimeOutMSec;

    static QUrl oauthBase();
    static QUrl pcsBase();
    static QString appFolder();
    static QUrl redirectPage();
    static QUrl completionPage();

    // The PCS path of a cloud path: inside the application's folder.
    static QString pcsPath(const QString& cloudPath);
    // The cloud path of a PCS path reported by the service.
    static QString cloudPathOf(const QString& pcsPath);
    // A request address: base, path, and the query with every value
    // percent-encoded, in the order given.
    static QUrl composeUrl(const QUrl& base, const QString& path, const ZcsBaiduQuery& query);
    // The address as text with tokens, secrets and codes written as "***".
    static QString redacted(const QUrl& url);
    // Inactivity time-out of a download of that size.
    static int downloadTimeOut(qint64 size);

    QString buildReqTknUrl();
    // The multipart body of an upload, an empty file's included; the body
    // stays empty and no header is set when the file cannot be read.
    void buildMultiPart(QNetworkRequest* request, QByteArray& body, const QString& localFile);

public slots:
    QString getProvider() override;
    QString getProviderIcon() override;
    QString getAppKey() override;
    QString getAppSecret() override;
    QString getAppFolderType() override;
    QString getProviderUrl() override;
    void requestOauthRequesttoken() override;
    void requestOauthAccesstoken() override;
    void requestOauthRefreshtoken() override;
    QVariant requestAccountInfo() override;
    ZcsAccount* getAccountInfo() override;
    QVariant checkAvailable() override;
    void parseFileFromMap(ZcsFileInfo* info, const QMap<QString, QVariant>& map,
                          const QString& parentPath) override;
    QVariant requestMetadata(QString path) override;
    QVariant requestMove(QString from, QString to) override;
    QVariant requestCopy(QString from, QString to) override;
    QVariant requestDelete(QString cloudPath) override;
    QVariant requestCreateFolder(QString cloudPath) override;
    QVariant requestShares(QString cloudPath) override;
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override;
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override;
    void setTimeOutSetting(int minSeconds, int maxSeconds) override;

private:
    struct Reply
    {
        int status = 0;
        QByteArray body;
        bool ok() const { return status == 200 || status == 302; }
    };
    // One GET, counted, waited for with the inactivity time-out.
    Reply get(const QUrl& url);
    Reply finish(QNetworkReply* reply, int inactivityMsecs);
    void failed(const Reply& reply);
    // Whether the service answered that the path is not there.
    static bool notThere(const Reply& reply);
    // A file's own record, as the first and only item of a listing; an
    // empty listing when nothing is there.
    QVariant metaOf(const QString& path);
    QUrl fileUrl(const QString& method, const ZcsBaiduQuery& query) const;
    QVariant simpleFileop(const QString& method, const ZcsBaiduQuery& query);
    static bool escapes(const QString& cloudPath);
    static QString bodyText(const QByteArray& body);
    static QVariantMap jsonObject(const QByteArray& body, bool* isJson);
};

#endif

#ifndef ZCSDROPBOX_H
#define ZCSDROPBOX_H

#include "zcsdropbox_global.h"
#include "zcloudstorage.h"

#include <QByteArray>
#include <QMap>

class QNetworkReply;
class QNetworkRequest;
class ZcsDropboxOAuth;

// The Dropbox provider (Core API version 1, OAuth 1.0): one account, every
// request signed by its own signer. Hosts, consumer key and secret are
// settings ("dropbox.webUrl", "dropbox.apiUrl", "dropbox.contentUrl",
// "dropbox.consumerKey", "dropbox.consumerSecret") with built-in defaults.
class ZCSDROPBOX_EXPORT ZcsDropbox : public ZCloudStorage
{
    Q_OBJECT
public:
    enum Api {
        ApiAuthorize = 1,
        ApiRequestToken,
        ApiAccessToken,
        ApiAccountInfo,
        ApiMetadata,
        ApiRevisions,
        ApiRestore,
        ApiSearch,
        ApiShares,
        ApiMedia,
        ApiCopy,
        ApiCreateFolder,
        ApiDelete,
        ApiMove,
        ApiFiles,
        ApiFilesPut,
        ApiThumbnails,
    };

    explicit ZcsDropbox(const QString& apiVersion = QStringLiteral("1"));
    ~ZcsDropbox() override;

    QUrl apiToUrl(int api) const;
    int urlToApi(const QUrl& url) const;
    static QByteArray buildRequestBody(const QMap<QString, QString>& params);
    QString filePathFromUrl(const QUrl& url) const;
    QString metaDataPathFromUrl(const QUrl& url) const;

    // The host bases (scheme, host and optional port and path prefix).
    static QUrl webBase();
    static QUrl apiBase();
    static QUrl contentBase();
    // The product web service's page shown when an authorisation completed.
    static QUrl completionPage();
    static QUrl callbackPage();

    // A request URL: the API's URL, the cloud path appended as path
    // segments, and the query values percent-encoded.
    QUrl requestUrl(int api, const QString& cloudPath,
                    const QList<QPair<QString, QString>>& query = QList<QPair<QString, QString>>()) const;
    // Time-out of one download attempt for a file of that size.
    static int downloadTimeOut(qint64 size);

    static int MinTimeOutMSec;
    static int MaxTimeOutMSec;

    QString apiVersion;
    ZcsDropboxOAuth* oauth = nullptr;
    ZcsAccount* account = nullptr;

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
    // An upload not to overwrite is refused over a taken name; a file
    // changed since it was listed cannot be told from the upload.
    bool refusesTakenName() const override { return true; }
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override;
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override;
    void setTimeOutSetting(int minSeconds, int maxSeconds) override;

    void handleNetworkReply(QNetworkReply* networkReply);
    void handleMetadata(QNetworkReply* networkReply, int api);
    void handleFileops(QNetworkReply* networkReply, int api);
    void handleShares(QNetworkReply* networkReply, int api);
    void handleDownloadReadyRead();

private:
    QString apiPath(int api) const;
    int apiOfPath(const QUrl& base, const QUrl& url, const QList<QPair<QString, int>>& prefixes) const;
    // Waits for the reply with the inactivity time-out; the body when it
    // finished with HTTP status 200, else sets ok to false.
    bool waitFor(QNetworkReply* reply);
    QVariant parseListing(const QByteArray& body, bool* ok);
    QVariant postFileop(int api, const QString& cloudPath, const char* succLine, const char* failLine,
                        const char* succKey, bool failIsWarn);
    bool sendFileop(int api, const QString& from, const QString& to, const char* what);
    // One download attempt into a fresh open file; true when the whole reply
    // arrived with status 200 and was written. status gets the HTTP status.
    bool downloadAttempt(const QUrl& url, class ZFileWriter* file, qint64 size, qint64* received, int* status);
};

#endif

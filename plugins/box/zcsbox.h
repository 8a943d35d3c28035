#ifndef ZCSBOX_H
#define ZCSBOX_H

#include "zcsbox_global.h"
#include "zcloudstorage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSslError>
#include <QUrl>

class QNetworkRequest;

// The Box provider (Content API 2.0, OAuth 2.0): one account. Box names
// items by id, so every cloud path is resolved to an id through the path
// caches, which folder listings fill. All paths lie below the app folder
// "/TolvarNote", which must exist in the account.
//
// Hosts, client id and client secret are settings ("box.webUrl",
// "box.apiUrl", "box.uploadUrl", "box.clientId", "box.clientSecret") with
// built-in defaults. Tokens, secrets and downloaded bodies are never logged.
class ZCSBOX_EXPORT ZCSBox : public ZCloudStorage
{
    Q_OBJECT
public:
    ZCSBox();
    ~ZCSBox() override;

    // One finished request: its HTTP status (0 without one), its body and,
    // for a redirect, where it points.
    struct Reply
    {
        int status = 0;
        QByteArray body;
        QUrl redirect;
        bool complete = false;   // finished without time-out or network error, its body whole
        bool succeeded() const { return complete && status >= 200 && status <= 299; }
    };

    static QString appRoot() { return QStringLiteral("/TolvarNote"); }

    // Host bases (scheme, host, optional port and path prefix).
    static QUrl webBase();
    static QUrl apiBase();
    static QUrl uploadBase();
    // True when the address is on the web, API or upload host.
    static bool isBoxHost(const QUrl& url);
    static QUrl completionPage();

    // Request helpers.
    static QByteArray buildRequestBody(const QMap<QString, QString>& params);
    void addAccessTokenHead(QNetworkRequest* request);
    QString buildReqTknUrl();
    // Multipart bodies of a new file and of a new version, an empty file's
    // included; the body stays empty and no header is set when the file
    // cannot be read.
    static void buildUploadMultiPart(QNetworkRequest* request, QByteArray& body, const QString& localFile,
                                     const QString& parentId);
    static void buildUpdateMultiPart(QNetworkRequest* request, QByteArray& body, const QString& localFile);
    static QByteArray multipartBoundary();

    // Path rules: rooted below the app folder for listings (M), for single
    // items (A) and for an upload of a local file into a folder (U).
    static QString rootedForListing(const QString& path);
    static QString rooted(const QString& path);
    static QString rootedUpload(const QString& localFile, const QString& cloudFolder);
    // The cache key of a path: without one trailing "/" (the root stays "/").
    static QString keyOf(const QString& path);

    // Path resolution: the Box id of a rooted path, "" when unknown.
    QString getFileId(const QString& path);
    void listFolder(QString path);

    QVariant requestUpdate(QString localFile, QString cloudFolder, bool overwrite);

    QMap<QString, QString> fileIds;
    QMap<QString, QString> etags;
    // Paths known to be folders, and folders listed completely in this
    // session: a child absent from such a folder counts as absent without a
    // request (so an upload of many new files lists their folder once) until
    // a 404 or 409 says otherwise, or a request that needs the child finds
    // it missing and lists the folder once more.
    QSet<QString> folders;
    QSet<QString> listedFolders;
    // Files the service answered, asked by id, it no longer holds: absent
    // until a listing or an upload gives them an id again.
    QSet<QString> goneFiles;

    static int MinTimeOutMSec;
    static int MaxTimeOutMSec;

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
    // A new file refuses a taken name (409), a new version a file changed
    // since its etag (If-Match, 412).
    bool refusesTakenName() const override { return true; }
    bool refusesChangedFile() const override { return true; }
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override;
    QVariant requestUploadIfMatch(QString localFile, QString cloudFolder, QString etag) override;
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override;
    void setTimeOutSetting(int minSeconds, int maxSeconds) override;

    void onNetworkErrorRcved(int code, const QString& errorStr);
    void onSSLErrorRcved(const QList<QSslError>& errors);

private:
    // Sends one request and waits for it with the inactivity time-out.
    // fileSize, when not -1, makes the reply's body a file's download: its
    // bytes are asked for as stored, and a success counts only when they
    // came whole (ZcsReplyWaiter::fileBodyWhole; 0 when the size is unknown).
    Reply send(const QByteArray& verb, QNetworkRequest request, const QByteArray& body = QByteArray(),
               qint64 fileSize = -1);
    QNetworkRequest apiRequest(const QUrl& base, const QString& path, const QByteArray& contentType);
    // The token endpoint; true when tokens were stored.
    bool requestTokens(const QMap<QString, QString>& form, const char* succLine, bool refresh);
    // Lists every page of the folder with that id into the caches; the
    // entries in reply order. False when a page failed.
    bool fetchFolder(const QString& key, const QString& id, QList<QVariantMap>* entries);
    void remember(const QString& path, const QString& id, const QString& etag, bool isFolder);
    // Drops the path and everything below it from the caches. Unless the
    // item is known to be gone, its parent will be listed again.
    void forget(const QString& path, bool knownGone = false);
    void forgetListing(const QString& folder) { listedFolders.remove(folder); }
    void cacheReplyItem(const QString& path, const QVariantMap& item, const char* line, bool isFolder);
    // Without overwrite, nothing goes over a file of the name. A new version
    // is sent on the etag ifMatch names, else on the one last seen.
    QVariant uploadNew(const QString& localFile, const QString& cloudFolder, bool overwrite, bool mayRetry);
    QVariant uploadVersion(const QString& localFile, const QString& cloudFolder, bool overwrite, bool mayRetry,
                           const QString& ifMatch = QString());
    void addUploadStats(qint64 msecs, qint64 bytes);
    // The id of a rooted path that must exist; logs the line with the path
    // when there is none. An absence answered from the caches alone is
    // checked with one more listing.
    QString resolve(const QString& path, const char* missingLine, bool warn);
    // One request to the API host. A failure is logged with errorLine and
    // counted; a 404 drops staleOn404 from the caches.
    Reply sendToApi(const QByteArray& verb, const QString& endpoint, const QByteArray& body, const char* errorLine,
                    bool warn, const QString& staleOn404);
    // Caches the id and etag of the first entry of an upload reply.
    void cacheUploadReply(const QString& path, const QByteArray& body, const char* line);

    bool m_refreshing = false;
    int m_listings = 0;   // folder listings started, for telling fresh answers from cached ones
};

#endif

#ifndef ZDIRCLOUDSTORAGE_H
#define ZDIRCLOUDSTORAGE_H

#include "zcloudstorage.h"

#include <QStringList>

class ZcsAccount;

// A cloud storage kept in a local folder, for tests: the cloud path "/" is
// the folder itself, "/a/b" the item a/b below it. It honours the storage
// contract (item 0 of a listing is the listed folder; downloads land under
// the path's last segment through a temporary file and a rename; copies and
// moves keep the item's name) and refuses any path with a "." or ".."
// segment, a backslash or a NUL. Results are QVariant(true)/(false);
// a listing is a list of "ZcsFileInfo*" the caller deletes.
//
// Like Dropbox and Box, it refuses an upload over a taken name when asked
// not to overwrite, and one over a file changed since a listing gave its
// etag (the digest of its bytes) when asked to match it; with conditional
// uploads off it says it cannot, as Baidu, and the caller checks instead.
//
// Fault hooks: offline (everything fails), failing paths (a path and
// everything below it fails), truncated downloads, a delay in a nested
// event loop before every request, and a log of every call. Silent answers
// make file operations answer an empty value, success or not, as some
// providers do; their failures still count in the statistics.
class ZDirCloudStorage : public ZCloudStorage
{
    Q_OBJECT
public:
    explicit ZDirCloudStorage(const QString& rootDir, const QString& provider = QStringLiteral("DirStorage"),
                              QObject* parent = nullptr);
    ~ZDirCloudStorage() override;

    QString rootDir() const { return m_root; }
    // The local path of a cloud path; empty when the path is refused.
    QString localPath(const QString& cloudPath) const;

    void setOffline(bool offline) { m_offline = offline; }
    bool isOffline() const { return m_offline; }
    void addFailingPath(const QString& cloudPath);
    void clearFailingPaths() { m_failingPaths.clear(); }
    // Every later download writes at most this many bytes; -1 writes all.
    void setTruncatedDownloads(int bytes) { m_truncateTo = bytes; }
    // Every later request first waits this long in a nested event loop.
    void setDelay(int msecs) { m_delay = msecs; }
    void setSilentAnswers(bool silent) { m_silent = silent; }
    void setConditionalUploads(bool on) { m_conditional = on; }
    bool refusesTakenName() const override { return m_conditional; }
    bool refusesChangedFile() const override { return m_conditional; }
    // One entry per operation called: "<operation> <arguments...>".
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    int minTimeOut() const { return m_minTimeOut; }
    int maxTimeOut() const { return m_maxTimeOut; }

public slots:
    QString getProvider() override { return m_provider; }
    QString getProviderIcon() override { return QString(); }
    QString getAppKey() override { return QString(); }
    QString getAppSecret() override { return QString(); }
    QString getAppFolderType() override { return QString(); }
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
    // Runs through requestUpload (and what a test hooks on it), which
    // compares the file's digest with etag just before it writes.
    QVariant requestUploadIfMatch(QString localFile, QString cloudFolder, QString etag) override;
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override;
    void setTimeOutSetting(int minSeconds, int maxSeconds) override;

private:
    // Counts and logs the call and waits the delay; false when the storage
    // is offline or a path fails.
    bool begin(const QString& operation, const QStringList& args, const QStringList& paths);
    QVariant fail(const QString& operation, const QString& reason);
    QVariant done() const;
    static QString normalised(const QString& cloudPath, bool* ok);
    ZcsFileInfo* infoFor(const QString& cloudPath) const;

    QString m_root;
    QString m_provider;
    bool m_offline = false;
    bool m_silent = false;
    QStringList m_failingPaths;
    int m_truncateTo = -1;
    int m_delay = 0;
    bool m_conditional = true;
    bool m_matching = false; // inside requestUploadIfMatch
    QString m_ifMatch;
    QStringList m_calls;
    int m_minTimeOut = 0;
    int m_maxTimeOut = 0;
    ZcsAccount* m_account = nullptr;
};

#endif

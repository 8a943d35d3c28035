#ifndef ZCSSERVICECLIENT_H
#define ZCSSERVICECLIENT_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The requests the about window and the feedback form send to the product
// web service: the latest version number, and a feedback message. Requests
// run asynchronously and end after timeoutMsecs() at the latest; at most
// MaxReplyBytes of a reply are read and redirects are not followed. What
// the service answers is checked before it is reported. Nothing the user
// typed goes into an address or a log.
class TOLVARNOTECORE_EXPORT ZcsServiceClient : public QObject
{
    Q_OBJECT
public:
    enum VersionAnswer {
        VersionLatest,     // the running version is the latest (or newer)
        VersionNewer,      // the service names a newer version
        VersionInvalid,    // the service answered something that is no version
        VersionUnavailable // no answer: no connection, time-out, another status
    };
    enum { MaxReplyBytes = 4096, MaxVersionLength = 32 };

    explicit ZcsServiceClient(QObject* parent = nullptr);
    ~ZcsServiceClient() override;

    // Asks for the latest version; versionChecked tells the outcome.
    void checkVersion(const QString& current);
    // Posts the message and, when not empty, the mail address; feedbackPosted
    // tells whether the service took it. An empty message is not sent (false).
    bool postFeedback(const QString& message, const QString& email);

    // A version as the service may name one: an optional "V" or "v" and one
    // to four numbers separated by dots, at most MaxVersionLength characters.
    static bool isVersionText(const QString& text);
    // The received text (blanks around it ignored) against the running version.
    static VersionAnswer compareVersions(const QString& received, const QString& current);

    static int timeoutMsecs();
    static void setTimeoutMsecs(int msecs);

signals:
    void versionChecked(int answer, const QString& version);
    void feedbackPosted(bool ok);

private:
    QNetworkRequest request(const QUrl& url) const;
    // Keeps the reply within MaxReplyBytes: a longer one is aborted.
    void bound(QNetworkReply* reply);
    // The reply's body when it is an answer (200 or 302 within the bound);
    // false otherwise.
    static bool answerOf(QNetworkReply* reply, QByteArray* body);

    QNetworkAccessManager* m_manager;
};

#endif

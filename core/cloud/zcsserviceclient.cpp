/*
 * Sends the version query and the feedback form, and reports each outcome by signal. Both go
 * through request, which sets the time limit and redirect policy, and bound, which aborts an
 * oversized reply; when the reply finishes, answerOf decides whether its body counts as an answer.
 * For a version, compareVersions then sets the received text against the running one. The time
 * limit is shared by all clients in the process and applies to requests made after it is set.
 */
#include "zcsserviceclient.h"

#include "zcswebservice.h"
#include "zlog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QVersionNumber>

namespace {

int gTimeoutMsecs = 15000;

const char kTooLarge[] = "zcsTooLarge";

} // namespace

ZcsServiceClient::ZcsServiceClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

ZcsServiceClient::~ZcsServiceClient() = default;

int ZcsServiceClient::timeoutMsecs()
{
    return gTimeoutMsecs;
}

void ZcsServiceClient::setTimeoutMsecs(int msecs)
{
    // At least 1, because Qt takes a transfer timeout of 0 as no timeout at all.
    gTimeoutMsecs = qMax(1, msecs);
}

bool ZcsServiceClient::isVersionText(const QString& text)
{
    // Anchored at both ends, so a trailing line break fails too. Nine digits at most keep each
    // number within an int.
    static const QRegularExpression pattern(QStringLiteral("\\A[Vv]?\\d{1,9}(\\.\\d{1,9}){0,3}\\z"));
    return text.size() <= MaxVersionLength && pattern.match(text).hasMatch();
}

ZcsServiceClient::VersionAnswer ZcsServiceClient::compareVersions(const QString& received, const QString& current)
{
    const QString text = received.trimmed();
    if (!isVersionText(text))
        return VersionInvalid;
    if (text.compare(current, Qt::CaseInsensitive) == 0)
        return VersionLatest;
    const auto numbers = [](const QString& version) {
        const bool prefixed = version.startsWith(QLatin1Char('V'), Qt::CaseInsensitive);
        return QVersionNumber::fromString(prefixed ? version.mid(1) : version);
    };
    // Compared number by number, not as text: a received "V1.10" against a running "1.9" is newer,
    // since 10 is above 9.
    const QVersionNumber running = numbers(current);
    // A running version that cannot be read takes any other version as new.
    if (!running.isNull() && QVersionNumber::compare(numbers(text), running) <= 0)
        return VersionLatest;
    return VersionNewer;
}

QNetworkRequest ZcsServiceClient::request(const QUrl& url) const
{
    QNetworkRequest request(url);
    // A redirect therefore ends the reply with its own status, which is how answerOf comes to see
    // a 302.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(gTimeoutMsecs);
    return request;
}

void ZcsServiceClient::bound(QNetworkReply* reply)
{
    // Nothing is read before the reply finishes, so bytesAvailable is the whole amount received so
    // far.
    connect(reply, &QNetworkReply::readyRead, reply, [reply]() {
        if (reply->bytesAvailable() > MaxReplyBytes) {
            // Marked before the abort, because abort makes the reply emit finished and the handler
            // looks for this mark.
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
}

bool ZcsServiceClient::answerOf(QNetworkReply* reply, QByteArray* body)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Looked at before the status: a reply aborted for its size may already carry a 200.
    if (reply->property(kTooLarge).toBool()) {
        ZLOG_WARN() << "service reply too large:" << reply->url().path();
        return false;
    }
    if (status != 200 && status != 302) {
        ZLOG_INFO() << "service not answering:" << reply->url().path()
                    << QString::number(status) << reply->errorString();
        return false;
    }
    *body = reply->read(MaxReplyBytes + 1);
    // The read asked for one byte more than the limit, so 4096 bytes pass while 4097 show that the
    // body is too long.
    if (body->size() > MaxReplyBytes) {
        ZLOG_WARN() << "service reply too large:" << reply->url().path();
        return false;
    }
    return true;
}

void ZcsServiceClient::checkVersion(const QString& current)
{
    QNetworkReply* reply = m_manager->get(request(ZcsWebService::versionCheckUrl()));
    bound(reply);
    // The client owns the manager, which owns the reply: when the window that
    // asked goes away, the request goes with it and nothing is reported.
    connect(reply, &QNetworkReply::finished, this, [this, reply, current]() {
        reply->deleteLater();
        QByteArray body;
        if (!answerOf(reply, &body)) {
            emit versionChecked(VersionUnavailable, QString());
            return;
        }
        // Only the text before a zero byte counts: "1.2", a zero and more bytes are read as "1.2".
        const int zero = body.indexOf('\0');
        if (zero >= 0)
            body.truncate(zero);
        const QString text = QString::fromUtf8(body);
        const VersionAnswer answer = compareVersions(text, current);
        if (answer == VersionInvalid) {
            ZLOG_WARN() << "service version not understood, bytes:" << QString::number(body.size());
            emit versionChecked(answer, QString());
            return;
        }
        emit versionChecked(answer, text.trimmed());
    });
}

bool ZcsServiceClient::postFeedback(const QString& message, const QString& email)
{
    // No request is made here, so no feedbackPosted follows a false result.
    if (message.isEmpty())
        return false;
    // Both values are percent-encoded so that their own separators cannot split the form: the
    // message "a&b" is sent as "msg=a%26b".
    QByteArray form = "msg=" + QUrl::toPercentEncoding(message);
    if (!email.isEmpty())
        form += "&email=" + QUrl::toPercentEncoding(email);
    QNetworkRequest post = request(ZcsWebService::feedbackUrl());
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = m_manager->post(post, form);
    bound(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        // The body is fetched only so that answerOf can judge its size; its content does not
        // affect the result.
        QByteArray body;
        emit feedbackPosted(answerOf(reply, &body));
    });
    return true;
}

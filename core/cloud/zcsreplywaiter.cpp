/*
 * Turns an asynchronous network reply into a blocking call and then judges whether a downloaded
 * body can be kept. A file download prepares its request with askPlainBody, blocks in wait, and
 * gives the count of received bytes to fileBodyWhole, which leaves the check of the announced
 * length to cutShort. No state is kept between calls.
 */
#include "zcsreplywaiter.h"

#include "zlog.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool ZcsReplyWaiter::wait(QNetworkReply* reply, int inactivityMsecs)
{
    // A null reply counts as finished, so true alone does not promise a reply to read.
    if (!reply || reply->isFinished())
        return true;

    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(inactivityMsecs);
    bool timedOut = false;

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Progress in either direction restarts the whole interval, so the limit is on silence and not
    // on total time: at 15000, a transfer that reports every 10 seconds may run for minutes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &silence, [&silence]() { silence.start(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &silence, [&silence]() { silence.start(); });
    QObject::connect(&silence, &QTimer::timeout, &loop, [&]() {
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    silence.start();
    if (!reply->isFinished())
        loop.exec();
    return !timedOut;
}

int ZcsReplyWaiter::httpStatus(QNetworkReply* reply)
{
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

bool ZcsReplyWaiter::cutShort(QNetworkReply* reply, qint64 received)
{
    if (!reply)
        return false;
    // A body the network layer decodes on the way loses its length there:
    // one that still has it came as it was sent.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // An announced 1000 with 600 received is cut short; with no announced length the answer is
    // false, which proves nothing about the body.
    return announced.isValid() && announced.toLongLong() != received;
}

void ZcsReplyWaiter::askPlainBody(QNetworkRequest* request)
{
    if (request)
        request->setRawHeader("Accept-Encoding", "identity");
}

bool ZcsReplyWaiter::fileBodyWhole(QNetworkReply* reply, qint64 received, qint64 expected)
{
    if (!reply)
        return false;
    const QString path = reply->url().path();
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity") {
        ZLOG_WARN() << "download in a content coding not asked for, not taken:" << path << coding;
        return false;
    }
    if (cutShort(reply, received)) {
        ZLOG_WARN() << "download cut short:" << path << received << "of"
                    << reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        return false;
    }
    const bool announced = reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                           || reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    if (!announced && expected < 0) {
        ZLOG_WARN() << "download of no announced length, its size unknown, not taken:" << path << received;
        return false;
    }
    // An expected size of 0 is ignored when a length or chunks were announced, but must match
    // exactly when neither was: 5 bytes received against 0 then fail.
    if ((expected > 0 || !announced) && received != expected) {
        ZLOG_WARN() << "download of another size than the file's:" << path << received << "of" << expected;
        return false;
    }
    return true;
}

#include "zcsreplywaiter.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

bool ZcsReplyWaiter::wait(QNetworkReply* reply, int inactivityMsecs)
{
    if (!reply || reply->isFinished())
        return true;

    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(inactivityMsecs);
    bool timedOut = false;

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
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
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A coded body is decoded on the way: its length says nothing of what
    // arrives.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return announced.isValid() && (encoding.isEmpty() || encoding == "identity")
           && announced.toLongLong() != received;
}

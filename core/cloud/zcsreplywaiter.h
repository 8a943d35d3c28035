#ifndef ZCSREPLYWAITER_H
#define ZCSREPLYWAITER_H

#include "tolvarnotecore_global.h"

class QNetworkReply;
class QNetworkRequest;

// Blocks in a nested event loop until a network reply finishes. A reply
// that shows no progress for inactivityMsecs is aborted, so a silent server
// ends as a failed reply instead of a hang.
class TOLVARNOTECORE_EXPORT ZcsReplyWaiter
{
public:
    // True when the reply finished on its own, false when it was aborted
    // for inactivity.
    static bool wait(QNetworkReply* reply, int inactivityMsecs);
    // The reply's HTTP status code, 0 when there was no HTTP reply.
    static int httpStatus(QNetworkReply* reply);
    // True when the reply announced the length of its body as it came
    // (Content-Length) and received bytes of it are not that many. A
    // connection that ends in the middle of the body can end the reply as
    // if it were whole: such a body is a cut transfer. A body the network
    // layer decoded on the way announces no length.
    static bool cutShort(QNetworkReply* reply, qint64 received);

    // Asks for a file's bytes as they are stored, in no content coding: a
    // coded body decoded on the way ends as if whole however much of it
    // came, and its length announces nothing of what arrives.
    static void askPlainBody(QNetworkRequest* request);
    // Whether the body of a file's download (asked for by askPlainBody)
    // arrived whole: it comes in no content coding, its announced length
    // is reached, a body whose end only the closed connection told (no
    // length, no chunks) holds exactly the expected bytes, and where the
    // file's size is known (expected > 0) it holds that many.
    static bool fileBodyWhole(QNetworkReply* reply, qint64 received, qint64 expected);
};

#endif

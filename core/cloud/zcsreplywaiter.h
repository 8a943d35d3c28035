#ifndef ZCSREPLYWAITER_H
#define ZCSREPLYWAITER_H

#include "tolvarnotecore_global.h"

class QNetworkReply;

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
    // True when the reply announced the length of a plain body
    // (Content-Length, no content coding) and received bytes of it are not
    // that many. A connection that ends in the middle of the body can end
    // the reply as if it were whole: such a body is a cut transfer.
    static bool cutShort(QNetworkReply* reply, qint64 received);
};

#endif

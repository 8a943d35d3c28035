#ifndef ZNETWORKACCESSMANAGER_H
#define ZNETWORKACCESSMANAGER_H

#include "tolvarnotecore_global.h"

#include <QNetworkAccessManager>

// The network access manager of the note web views: GET requests for note:
// URLs are answered from the note archives, the current store's attachments
// and the emoticons (ZNoteReply); everything else goes to Qt's own handling.
class TOLVARNOTECORE_EXPORT ZNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // Takes over the cache, cookie jar and proxy of the manager it replaces
    // (a web page's own manager), when one is given.
    explicit ZNetworkAccessManager(QNetworkAccessManager* oldManager = nullptr, QObject* parent = nullptr);
    ~ZNetworkAccessManager() override;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;
};

#endif

/*
 * Declares the interface through which a provider signs requests and obtains its tokens and
 * account data, with every operation virtual so that a derived signer can replace it.
 */
#ifndef ZCSOAUTH_H
#define ZCSOAUTH_H

#include "zcsdropbox_global.h"

#include <QObject>
#include <QString>

class QNetworkReply;
class QNetworkRequest;
class ZcsAccount;

// A request signer with empty defaults; a provider derives its own.
class ZCSDROPBOX_EXPORT ZcsOAuth : public QObject
{
    Q_OBJECT
public:
    explicit ZcsOAuth(QObject* parent = nullptr);

public slots:
    // Callers must expect null here and from the account request, since the defaults send nothing.
    virtual QNetworkReply* requestOauthRequesttoken();
    virtual QNetworkReply* requestOauthAccesstoken();
    virtual QNetworkReply* requestAccountInfo();
    virtual void signRequest(const QString& method, QNetworkRequest* request);
    virtual ZcsAccount* getAccountInfo();
};

#endif

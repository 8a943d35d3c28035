/*
 * Gives the base signer its inert behaviour: requests and account lookup return null, and signing
 * leaves the request untouched.
 */
#include "zcsoauth.h"

ZcsOAuth::ZcsOAuth(QObject* parent) : QObject(parent) {}

QNetworkReply* ZcsOAuth::requestOauthRequesttoken() { return nullptr; }

QNetworkReply* ZcsOAuth::requestOauthAccesstoken() { return nullptr; }

QNetworkReply* ZcsOAuth::requestAccountInfo() { return nullptr; }

void ZcsOAuth::signRequest(const QString&, QNetworkRequest*) {}

ZcsAccount* ZcsOAuth::getAccountInfo() { return nullptr; }

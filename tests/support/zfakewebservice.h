#ifndef ZFAKEWEBSERVICE_H
#define ZFAKEWEBSERVICE_H

#include "zfakehttpserver.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The product web service on 127.0.0.1 as far as it keeps one user's
// profile: "/znote/get.php" answers the zipped profile.json with an ETag
// (304 when the ETag sent is current, 403 for another user or password),
// "/znote/put.php" stores an uploaded profile as the next version,
// "/znote/checkuser.php" answers "OK" for that user and password, else "NO";
// the version check and the feedback form are answered as set below.
// start() also points the setting "app.serviceUrl" at it.
class ZFakeWebService
{
public:
    ZFakeWebService(const QString& user, const QString& password);

    bool start();
    QUrl url() const { return server.url(); }

    // Replaces the stored profile; a new ETag goes with it.
    void setProfile(const QVariantMap& profile);
    // The stored profile, as the last upload or setProfile left it.
    QVariantMap profile() const;
    int version() const { return m_version; }
    int uploads() const { return m_uploads; }

    ZFakeHttpServer server;
    // "/znote/ver.php" answers this text; "/user/feedback.php" answers this
    // status to a POST.
    QByteArray latestVersion = "V0.4";
    int feedbackStatus = 200;

private:
    bool signedIn(const ZFakeHttpRequest& request) const;
    QByteArray etag() const { return "v" + QByteArray::number(m_version); }

    QString m_user;
    QString m_password;
    QByteArray m_archive;
    int m_version = 0;
    int m_uploads = 0;
};

#endif

/*
 * Answers HTTP requests from memory, so that sign-in and file calls can be tested without a
 * network. The constructor starts the server and routes requests to answer(), which picks the
 * OAuth or the file half by the request path. The halves share the set of accepted access tokens:
 * a granted token is added to it, and file calls and the user query are refused without one from
 * it. File calls then check their paths before they read or change the map of nodes. A test calls
 * pointSettingsHere() before the provider reads its settings, and can look into or prepare the
 * public members directly.
 */
#ifndef BAIDUFAKE_H
#define BAIDUFAKE_H

#include "zappsettings.h"
#include "zfakehttpserver.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

// A local Baidu on one fake HTTP server: the OAuth host under "/openapi",
// the PCS host under "/pcs". It knows one application (key and secret), one
// authorization code, one refresh token, and keeps the files of the
// application's folder in memory, answering with Baidu's error codes.
class BaiduFake
{
public:
    // A default Node is an empty file. QMap::value() returns one for an unknown path, so a test of
    // dir alone turns away missing paths and plain files together.
    struct Node
    {
        bool dir = false;
        QByteArray data;
    };

    static const char* appKey() { return "fakekey"; }
    static const char* appSecret() { return "fakesecret"; }
    static const char* code() { return "code-5e1f0a"; }
    static QString accessToken() { return QStringLiteral("tok-a11ce5"); }
    static QString refreshToken() { return QStringLiteral("ref-b0b7e4"); }
    static QString sessionSecret() { return QStringLiteral("ses-c4a7d2"); }
    // The root of the store: file calls for paths that are neither this folder nor below it are
    // refused. The name is spelled in UTF-8 escapes, so it must go through fromUtf8() and does not
    // depend on the encoding of the source.
    static QString folder() { return QString::fromUtf8("/apps/\xe6\x89\x98\xe7\x93\xa6\xe7\xac\x94\xe8\xae\xb0"); }

    BaiduFake()
    {
        server.start();
        // The root exists from the start, so listing it works before anything is uploaded, and a
        // test may use the access token without signing in first.
        nodes.insert(folder(), Node{true, QByteArray()});
        tokens << accessToken();
        // The lambda holds this, so the object has to stay where it was built for as long as the
        // server may call it.
        server.setFallback([this](const ZFakeHttpRequest& request) { return answer(request); });
    }

    QUrl oauth() const { return server.url(QStringLiteral("/openapi")); }
    QUrl pcs() const { return server.url(QStringLiteral("/pcs")); }

    // Points the provider's hosts and application keys at this fake.
    void pointSettingsHere() const
    {
        // Nothing in this class takes these values back when the fake is destroyed.
        ZAppSettings::setQuickValue(QStringLiteral("baidu.oauthUrl"), oauth().toString());
        ZAppSettings::setQuickValue(QStringLiteral("baidu.pcsUrl"), pcs().toString());
        ZAppSettings::setQuickValue(QStringLiteral("baidu.appKey"), QLatin1String(appKey()));
        ZAppSettings::setQuickValue(QStringLiteral("baidu.appSecret"), QLatin1String(appSecret()));
    }

    // Keys in nodes carry no trailing slash, so request paths are brought to that form before any
    // lookup: "/a/b//" becomes "/a/b". A lone "/" stays as it is.
    static QString clean(QString path)
    {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    }

    // Expects a path with a slash in it: "/a/b" gives "/a". Without one, left(-1) would return the
    // whole string.
    static QString parentOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

    // Adds the missing folders above a path, walking upwards. For a/b/c.txt below the root it adds
    // a/b, then a, and stops at the root by length. It also stops at the first node that exists,
    // relying on the rule that a stored node already has its parents.
    void makeParents(const QString& path)
    {
        for (QString p = parentOf(path); p.size() > folder().size() && !nodes.contains(p); p = parentOf(p))
            nodes.insert(p, Node{true, QByteArray()});
    }

    // Returns the path itself and everything below it. The added slash keeps "/r/ab" out of the
    // subtree of "/r/a". The result is a list of its own, so callers may insert or remove nodes
    // while they walk through it.
    QStringList subtree(const QString& path) const
    {
        QStringList found;
        for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
            if (it.key() == path || it.key().startsWith(path + QLatin1Char('/')))
                found << it.key();
        }
        return found;
    }

    // Callers check that the path exists, since an unknown one would be described as an empty
    // file. A folder gets size 0 and the MD5 of no bytes.
    QVariantMap meta(const QString& path) const
    {
        const Node node = nodes.value(path);
        QVariantMap map;
        map.insert(QStringLiteral("path"), path);
        map.insert(QStringLiteral("isdir"), node.dir ? 1 : 0);
        map.insert(QStringLiteral("size"), node.data.size());
        map.insert(QStringLiteral("md5"),
                   QString::fromLatin1(QCryptographicHash::hash(node.data, QCryptographicHash::Md5).toHex()));
        return map;
    }

    static ZFakeHttpResponse json(const QVariant& value, int status = 200)
    {
        ZFakeHttpResponse response = ZFakeHttpResponse::withStatus(status, QJsonDocument::fromVariant(value).toJson());
        response.withHeader("Content-Type", "application/json");
        return response;
    }

    // The HTTP status and the error code in the body are separate values, for instance 404 with
    // 31066, so a test can check which of them the provider goes by.
    static ZFakeHttpResponse pcsError(int status, int code, const char* message)
    {
        QVariantMap map;
        map.insert(QStringLiteral("error_code"), code);
        map.insert(QStringLiteral("error_msg"), QString::fromLatin1(message));
        map.insert(QStringLiteral("request_id"), 4242);
        return json(map, status);
    }

    // Errors of this half carry a name instead of a number.
    static ZFakeHttpResponse oauthError(int status, const char* error)
    {
        QVariantMap map;
        map.insert(QStringLiteral("error"), QString::fromLatin1(error));
        return json(map, status);
    }

    // Registers the access token as well as describing it, so the client can use it at once.
    // Earlier tokens are not removed and stay valid after a refresh. The lifetime is in seconds,
    // 30 days, but nothing here makes a token expire.
    QVariantMap tokenReply(const QString& access, const QString& refresh, const QString& session)
    {
        tokens << access;
        QVariantMap map;
        map.insert(QStringLiteral("access_token"), access);
        map.insert(QStringLiteral("refresh_token"), refresh);
        map.insert(QStringLiteral("session_secret"), session);
        map.insert(QStringLiteral("expires_in"), 2592000);
        return map;
    }

    ZFakeHttpResponse answerOauth(const ZFakeHttpRequest& request, const QString& path)
    {
        if (path == QLatin1String("/oauth/2.0/token")) {
            // The application is checked before the grant, so a wrong key or secret gives
            // invalid_client whatever else the request holds.
            if (request.queryValue(QStringLiteral("client_id")) != QLatin1String(appKey())
                || request.queryValue(QStringLiteral("client_secret")) != QLatin1String(appSecret()))
                return oauthError(401, "invalid_client");
            const QString grant = request.queryValue(QStringLiteral("grant_type"));
            if (grant == QLatin1String("authorization_code")) {
                if (request.queryValue(QStringLiteral("code")) != QLatin1String(code()))
                    return oauthError(401, "invalid_grant");
                return json(tokenReply(accessToken(), refreshToken(), sessionSecret()));
            }
            if (grant == QLatin1String("refresh_token")) {
                const QString refresh = request.queryValue(QStringLiteral("refresh_token"));
                // A fixed word that a test can send as its refresh token to get the answer for an
                // expired one.
                if (refresh == QLatin1String("expired"))
                    return oauthError(400, "expired_token");
                if (refresh != refreshToken())
                    return oauthError(401, "invalid_grant");
                // The new values are the old ones with a 2 added, so a test can see whether the
                // client stored them. The check above still accepts only the first refresh token;
                // the one handed out here is refused if it is sent back.
                return json(tokenReply(accessToken() + QLatin1Char('2'), refreshToken() + QLatin1Char('2'),
                                      sessionSecret() + QLatin1Char('2')));
            }
            return oauthError(400, "unsupported_grant_type");
        }
        if (path == QLatin1String("/rest/2.0/passport/users/getLoggedInUser")) {
            // The user query reports a bad token in the form of the file half, with a numeric
            // code.
            if (!tokens.contains(request.queryValue(QStringLiteral("access_token"))))
                return pcsError(401, 110, "Access token invalid or no longer valid");
            QVariantMap map;
            map.insert(QStringLiteral("uid"), 123);
            map.insert(QStringLiteral("uname"), QStringLiteral("x"));
            return json(map);
        }
        return oauthError(404, "not_found");
    }

    // The file of a multipart body and its file name.
    static bool filePart(const ZFakeHttpRequest& request, QByteArray* content, QString* name)
    {
        // Accepts a body of exactly one part, and sets the two results only when it returns true.
        const QByteArray type = request.header("Content-Type");
        const int at = type.indexOf("boundary=");
        if (!type.startsWith("multipart/form-data") || at < 0)
            return false;
        // Everything after "boundary=" is taken, so the boundary must be the last parameter of the
        // header and stand without quotes.
        const QByteArray boundary = type.mid(at + 9);
        const QByteArray open = "--" + boundary + "\r\n";
        const QByteArray close = "\r\n--" + boundary + "--\r\n";
        const QByteArray& body = request.body;
        if (!body.startsWith(open) || !body.endsWith(close))
            return false;
        // The first blank line ends the part's headers, so blank lines inside the content do no
        // harm. With the boundary "B" the closing line takes 9 bytes; if the headers end at e and
        // the content is "hi", the body has e + 15 bytes, and e + 15 - 9 - e - 4 leaves 2.
        const int headersEnd = body.indexOf("\r\n\r\n");
        const QByteArray headers = body.mid(open.size(), headersEnd - open.size());
        const int nameAt = headers.indexOf("filename=\"");
        if (nameAt < 0)
            return false;
        *name = QString::fromUtf8(headers.mid(nameAt + 10, headers.indexOf('"', nameAt + 10) - nameAt - 10));
        *content = body.mid(headersEnd + 4, body.size() - close.size() - headersEnd - 4);
        return true;
    }

    // The checks run in a fixed order: token, paths, then method. A bad path is therefore reported
    // even when the method is unknown.
    ZFakeHttpResponse answerPcs(const ZFakeHttpRequest& request)
    {
        if (!tokens.contains(request.queryValue(QStringLiteral("access_token"))))
            return pcsError(401, 110, "Access token invalid or no longer valid");
        const QString method = request.queryValue(QStringLiteral("method"));
        const QStringList keys = method == QLatin1String("copy")
                                     ? QStringList{QStringLiteral("from"), QStringLiteral("to")}
                                     : QStringList{QStringLiteral("path")};
        QStringList paths;
        for (const QString& key : keys) {
            const QString p = clean(request.queryValue(key));
            // Tested before the prefix below, because a path that climbs out of the folder with
            // ".." still begins with the folder's name. Only a whole segment counts, so "a..b"
            // passes.
            if (p.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                return pcsError(400, 31062, "file name is invalid");
            if (p != folder() && !p.startsWith(folder() + QLatin1Char('/')))
                return pcsError(403, 31064, "file is not authorized");
            paths << p;
        }
        // For a copy this is the source; the destination is the second entry.
        const QString p = paths.first();
        if (method == QLatin1String("list") && request.method == "GET") {
            if (!nodes.value(p).dir)
                return pcsError(404, 31066, "file does not exist");
            QVariantList list;
            const QString prefix = p + QLatin1Char('/');
            for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
                // Keeps direct children only. With the prefix "/r/", "/r/a" is listed, while
                // "/r/a/b" still has a slash in the rest and is left out.
                if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/')))
                    list << meta(it.key());
            }
            QVariantMap map;
            map.insert(QStringLiteral("list"), list);
            return json(map);
        }
        if (method == QLatin1String("meta") && request.method == "GET") {
            if (!nodes.contains(p))
                return pcsError(404, 31066, "file does not exist");
            QVariantMap map;
            map.insert(QStringLiteral("list"), QVariantList{meta(p)});
            return json(map);
        }
        if (method == QLatin1String("download") && request.method == "GET") {
            if (!nodes.contains(p) || nodes.value(p).dir)
                return pcsError(404, 31066, "file does not exist");
            ZFakeHttpResponse response = ZFakeHttpResponse::ok(nodes.value(p).data);
            // One shape is used up by each download that finds its file; refused downloads leave
            // the queue alone. A silent shape is returned as it is. From the others only the pace
            // is taken, and the body stays that of the stored file.
            if (!downloadAnswers.isEmpty()) {
                const ZFakeHttpResponse shape = downloadAnswers.takeFirst();
                if (shape.neverAnswer)
                    return shape;
                response.trickled(shape.trickleBytes, shape.trickleMsecs);
                response.stalledAfter(shape.stallAfterBytes);
            }
            return response;
        }
        if (method == QLatin1String("upload") && request.method == "POST") {
            QByteArray content;
            QString name;
            if (!filePart(request, &content, &name))
                return pcsError(400, 31208, "form data format invalid");
            // Noted before the folder check, so the name of an upload refused for hitting a folder
            // is recorded too. An existing file is replaced.
            uploadNames << name;
            if (nodes.value(p).dir)
                return pcsError(400, 31061, "file already exists");
            makeParents(p);
            nodes.insert(p, Node{false, content});
            return json(meta(p));
        }
        if (method == QLatin1String("delete") && request.method == "GET") {
            // The root cannot be deleted, which keeps the end point that makeParents() relies on.
            if (!nodes.contains(p) || p == folder())
                return pcsError(404, 31066, "file does not exist");
            for (const QString& k : subtree(p))
                nodes.remove(k);
            return json(QVariantMap{{QStringLiteral("request_id"), 1}});
        }
        if (method == QLatin1String("mkdir") && request.method == "GET") {
            if (nodes.contains(p))
                return pcsError(400, 31061, "file already exists");
            makeParents(p);
            nodes.insert(p, Node{true, QByteArray()});
            return json(meta(p));
        }
        if (method == QLatin1String("copy") && request.method == "GET") {
            const QString to = paths.at(1);
            if (!nodes.contains(p))
                return pcsError(404, 31066, "file does not exist");
            if (nodes.contains(to))
                return pcsError(400, 31061, "file already exists");
            makeParents(to);
            // The part of each key after the source path is hung on the destination: copying
            // "/r/a" to "/r/c" turns "/r/a/b.txt" into "/r/c/b.txt", and the source's own key
            // becomes "/r/c". The keys are collected before the first insert, so a copy into its
            // own subtree ends as well.
            for (const QString& k : subtree(p))
                nodes.insert(to + k.mid(p.size()), nodes.value(k));
            return json(QVariantMap{{QStringLiteral("request_id"), 2}});
        }
        if (method == QLatin1String("share") && request.method == "GET") {
            if (!nodes.contains(p))
                return pcsError(404, 31066, "file does not exist");
            return json(QVariantMap{{QStringLiteral("link"), QStringLiteral("https://pan.example/s/1")}});
        }
        // A known method sent with the wrong HTTP verb ends here too, since each branch tests
        // both.
        return pcsError(400, 3, "Unsupported open api");
    }

    ZFakeHttpResponse answer(const ZFakeHttpRequest& request)
    {
        // Dropping 8 characters removes "/openapi" and keeps the next slash, so
        // "/openapi/oauth/2.0/token" is matched as "/oauth/2.0/token".
        if (request.path.startsWith(QLatin1String("/openapi/")))
            return answerOauth(request, request.path.mid(8));
        if (request.path == QLatin1String("/pcs/rest/2.0/pcs/file"))
            return answerPcs(request);
        return pcsError(404, 3, "Unsupported open api");
    }

    ZFakeHttpServer server;
    // Keys are full paths without a trailing slash. The map is sorted, so listings come out in the
    // order of their paths.
    QMap<QString, Node> nodes;
    QSet<QString> tokens;
    QStringList uploadNames;
    // Shapes of the next download answers: silent, stalled or trickled.
    QList<ZFakeHttpResponse> downloadAnswers;
};

#endif

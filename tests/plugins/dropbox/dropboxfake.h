/*
 * Answers a file-storage client's signed requests from a tree held in memory, so a test can
 * upload, list, move and delete without the real service. A request enters through answer(), which
 * has signatureOk() rebuild the signature, then checks the token and picks a branch by path prefix
 * and method. The branches share one flat map, nodes, keyed by full path: a folder's content is
 * found by comparing key prefixes, as there are no links between nodes. A client starts with no
 * token, gets a request token, trades it for an access token, and needs that one for the file
 * calls. The data members are public, so a test can seed nodes, set limits and read the counters
 * directly.
 */
#ifndef DROPBOXFAKE_H
#define DROPBOXFAKE_H

#include "zappsettings.h"
#include "zfakehttpserver.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QUrlQuery>
#include <QVariantMap>

#include <algorithm>

// A local Dropbox (Core API 1) on one fake HTTP server: the web host under
// "/web", the API host under "/api", the content host under "/content".
// Every request's OAuth 1.0 signature is recomputed here, independently of
// the provider, and a mismatch is answered with 401.
class DropboxFake
{
public:
    // One file or folder. A default Node is an empty file, which is also what nodes.value() gives
    // for an absent path, so code that must tell the two apart asks nodes.contains() first.
    struct Node
    {
        bool dir = false;
        QByteArray data;
        QString modified;
    };

    static const char* consumerKey() { return "ckey"; }
    static const char* consumerSecret() { return "csecret"; }

    DropboxFake()
    {
        server.start();
        nodes.insert(QStringLiteral("/"), dirNode());
        // The empty token stands for a request with no oauth_token: its first call is signed with
        // the consumer secret and an empty token secret, and must still pass the lookup in
        // signatureOk().
        secrets.insert(QString(), QString());
        secrets.insert(QStringLiteral("rt"), QStringLiteral("rs"));
        secrets.insert(QStringLiteral("at"), QStringLiteral("as"));
        // The lambda keeps this, so the object has to stay at one address for as long as the
        // server may call it.
        server.setFallback([this](const ZFakeHttpRequest& request) { return answer(request); });
    }

    QUrl web() const { return server.url(QStringLiteral("/web")); }
    QUrl api() const { return server.url(QStringLiteral("/api")); }
    QUrl content() const { return server.url(QStringLiteral("/content")); }

    // Points the provider's hosts and consumer keys at this fake.
    void pointSettingsHere() const
    {
        ZAppSettings::setQuickValue(QStringLiteral("dropbox.webUrl"), web().toString());
        ZAppSettings::setQuickValue(QStringLiteral("dropbox.apiUrl"), api().toString());
        ZAppSettings::setQuickValue(QStringLiteral("dropbox.contentUrl"), content().toString());
        ZAppSettings::setQuickValue(QStringLiteral("dropbox.consumerKey"), QLatin1String(consumerKey()));
        ZAppSettings::setQuickValue(QStringLiteral("dropbox.consumerSecret"), QLatin1String(consumerSecret()));
    }

    // The same percent-encoding OAuth 1.0 asks for, written out by hand.
    static QByteArray enc(const QString& text)
    {
        QByteArray out;
        const QByteArray utf8 = text.toUtf8();
        for (char c : utf8) {
            // The cast matters for bytes above 127: where char is signed they would be negative
            // and give wrong hex. An "é" is the bytes C3 A9 and becomes "%C3%A9"; a newline is
            // padded from "a" to "%0A".
            const uchar u = uchar(c);
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
                || u == '_' || u == '~')
                out += char(u);
            else
                out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        }
        return out;
    }

    // Rebuilds the HMAC-SHA1 signature from the request and compares it with the one in the
    // Authorization header. The token is written to *token as soon as its secret is known, before
    // the comparison, so callers should use it only when the result is true. Parameters come from
    // the header and the query string; the body takes no part.
    bool signatureOk(const ZFakeHttpRequest& request, QString* token) const
    {
        QString header = QString::fromUtf8(request.header("Authorization"));
        if (!header.startsWith(QLatin1String("OAuth ")))
            return false;
        header = header.mid(6);
        QMap<QString, QString> oauth;
        QList<QPair<QString, QString>> params;
        // Items are taken as they stand, with no trimming: a space after a comma would become part
        // of the next name, and the lookups below would miss it.
        for (const QString& item : header.split(QLatin1Char(','))) {
            // Only the first "=" splits the item, so the "=" padding at the end of a base64
            // signature stays in the value.
            const int eq = item.indexOf(QLatin1Char('='));
            if (eq < 0)
                return false;
            QString value = item.mid(eq + 1);
            if (!value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
                return false;
            value = value.mid(1, value.size() - 2);
            oauth.insert(item.left(eq), value);
            // The signature can't sign itself, so it is left out of the parameters but kept in the
            // map for the final comparison.
            if (item.left(eq) != QLatin1String("oauth_signature"))
                params << qMakePair(item.left(eq), value);
        }
        if (oauth.value(QStringLiteral("oauth_consumer_key")) != QLatin1String(consumerKey())
            || !secrets.contains(oauth.value(QStringLiteral("oauth_token"))))
            return false;
        *token = oauth.value(QStringLiteral("oauth_token"));
        const QUrlQuery query(QString::fromLatin1(request.rawQuery));
        // Values are fully decoded here because enc() encodes them again below; a value left
        // encoded would turn "%20" into "%2520" one step too early.
        params += query.queryItems(QUrl::FullyDecoded);
        QList<QPair<QByteArray, QByteArray>> encoded;
        for (const auto& p : params)
            encoded << qMakePair(p.first.toUtf8(), enc(p.second));
        // OAuth sorts after encoding, by name and then by value, which is just how pairs of byte
        // arrays compare. The order in which the client sent them therefore doesn't matter.
        std::sort(encoded.begin(), encoded.end());
        QByteArray normal;
        for (const auto& p : encoded)
            normal += (normal.isEmpty() ? "" : "&") + p.first + '=' + p.second;
        QByteArray uri = "http://127.0.0.1";
        // Each segment is encoded by itself so that the slashes between them stay plain. A leading
        // slash makes the first segment empty, so "/api/1" comes back as "/api/1".
        const QStringList segments = request.path.split(QLatin1Char('/'));
        for (int i = 0; i < segments.size(); ++i)
            uri += (i ? "/" : "") + enc(segments.at(i));
        // The URI and the parameter string are encoded a second time as wholes, so a space that
        // was "%20" in either is "%2520" in the base string, and only the two joining "&" stay
        // bare.
        const QByteArray base = request.method + '&' + enc(QString::fromLatin1(uri)) + '&'
                                + enc(QString::fromLatin1(normal));
        // The "&" is there even when the token secret is empty, as in the very first call.
        const QByteArray key = QByteArray(consumerSecret()) + '&' + secrets.value(*token).toUtf8();
        const QByteArray expected =
            QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1).toBase64();
        return expected == oauth.value(QStringLiteral("oauth_signature")).toLatin1();
    }

    // Brings a path to the form used as a key in nodes: "" becomes "/", "/Docs//" becomes "/Docs",
    // and "/" stays. A missing leading slash isn't added.
    static QString clean(QString path)
    {
        if (path.isEmpty())
            return QStringLiteral("/");
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    }

    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/", as does a path with no slash.
    static QString parentOf(const QString& path)
    {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        return slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }

    static Node dirNode()
    {
        Node node;
        node.dir = true;
        node.modified = QStringLiteral("Mon, 14 Dec 2026 09:00:00 +0000");
        return node;
    }

    // Adds missing folders from the nearest parent upwards and stops at the first one present,
    // relying on that one having its own parents. For "/a/b/c" in an empty tree it adds "/a/b",
    // then "/a". The path itself is left to the caller.
    void makeParents(const QString& path)
    {
        for (QString p = parentOf(path); p != QLatin1String("/") && !nodes.contains(p); p = parentOf(p))
            nodes.insert(p, dirNode());
    }

    // The path must exist: an unknown one would be described as an empty file with no date.
    QVariantMap meta(const QString& path) const
    {
        const Node node = nodes.value(path);
        QVariantMap map;
        map.insert(QStringLiteral("path"), path);
        map.insert(QStringLiteral("is_dir"), node.dir);
        map.insert(QStringLiteral("bytes"), node.data.size());
        map.insert(QStringLiteral("modified"), node.modified);
        return map;
    }

    QStringList children(const QString& path) const
    {
        QStringList found;
        const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
        for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
            // The first test keeps "/" from being listed as its own child, since it starts with
            // the prefix "/" and leaves an empty rest. A further slash in the rest marks a deeper
            // descendant.
            if (it.key() != path && it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains('/'))
                found << it.key();
        }
        return found;
    }

    // Returns the path and what lies below it, as a list of its own, so callers can remove nodes
    // while walking it. The added slash keeps "/ab" out of the subtree of "/a".
    QStringList subtree(const QString& path) const
    {
        QStringList found;
        for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
            if (it.key() == path || it.key().startsWith(path + QLatin1Char('/')))
                found << it.key();
        }
        return found;
    }

    static ZFakeHttpResponse json(const QVariant& value, int status = 200)
    {
        ZFakeHttpResponse response = ZFakeHttpResponse::withStatus(status, QJsonDocument::fromVariant(value).toJson());
        response.withHeader("Content-Type", "application/json");
        return response;
    }

    static ZFakeHttpResponse error(int status, const QString& text)
    {
        QVariantMap map;
        map.insert(QStringLiteral("error"), text);
        return json(map, status);
    }

    ZFakeHttpResponse answer(const ZFakeHttpRequest& request)
    {
        QString token;
        if (!signatureOk(request, &token)) {
            ++badSignatures;
            return error(401, QStringLiteral("Unauthorized"));
        }
        // Counts requests with a good signature, including those refused further down.
        ++signedRequests;
        const QString path = request.path;
        // Compares whole segments, so a name such as "a..b" is accepted.
        if (path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return error(400, QStringLiteral("Bad path"));
        // The token and secret in this reply, and in the next one, must match the entries the
        // constructor puts in secrets, or the client's following request fails its signature
        // check.
        if (path == QLatin1String("/api/1/oauth/request_token"))
            return ZFakeHttpResponse::ok("oauth_token_secret=rs&oauth_token=rt", "text/plain");
        if (path == QLatin1String("/api/1/oauth/access_token")) {
            if (token != QLatin1String("rt"))
                return error(401, QStringLiteral("Not a request token"));
            return ZFakeHttpResponse::ok("oauth_token_secret=as&oauth_token=at&uid=4242", "text/plain");
        }
        // From here on a valid signature isn't enough: a request signed with no token or with the
        // request token stops here.
        if (token != QLatin1String("at"))
            return error(401, QStringLiteral("Access token needed"));
        if (path == QLatin1String("/api/1/account/info"))
            return ZFakeHttpResponse::ok(accountJson, "application/json");

        const QString metaPrefix = QStringLiteral("/api/1/metadata/sandbox");
        if (request.method == "GET" && path.startsWith(metaPrefix)) {
            // The rest after the prefix is the node's path; for the root it may be empty, which
            // clean() turns into "/".
            const QString p = clean(path.mid(metaPrefix.size()));
            if (!nodes.contains(p))
                return error(404, QStringLiteral("Path not found"));
            QVariantMap map = meta(p);
            if (nodes.value(p).dir && request.queryValue(QStringLiteral("list")) == QLatin1String("true")) {
                // The service refuses to list a folder of more entries than
                // its file limit.
                if (children(p).size() > fileLimit)
                    return error(406, QStringLiteral("Too many file entries to return."));
                QVariantList contents;
                for (const QString& c : children(p))
                    contents << meta(c);
                map.insert(QStringLiteral("contents"), contents);
            }
            return json(map);
        }
        const QString sharePrefix = QStringLiteral("/api/1/shares/sandbox");
        if (request.method == "POST" && path.startsWith(sharePrefix)) {
            const QString p = clean(path.mid(sharePrefix.size()));
            if (!nodes.contains(p))
                return error(404, QStringLiteral("Path not found"));
            QVariantMap map;
            map.insert(QStringLiteral("url"), QStringLiteral("https://db.example/s/") + QString::number(qHash(p)));
            return json(map);
        }
        if (path.startsWith(QLatin1String("/api/1/fileops/"))) {
            if (request.queryValue(QStringLiteral("root")) != QLatin1String("sandbox"))
                return error(400, QStringLiteral("Bad root"));
            // 15 is the length of "/api/1/fileops/", so "/api/1/fileops/copy" leaves "copy". A
            // known operation sent with the wrong method falls through to the 404 at the end of
            // this block.
            const QString op = path.mid(15);
            if (op == QLatin1String("create_folder") && request.method == "POST") {
                const QString p = clean(request.queryValue(QStringLiteral("path")));
                if (nodes.contains(p))
                    return error(403, QStringLiteral("A file or folder already exists at this path"));
                makeParents(p);
                nodes.insert(p, dirNode());
                return json(meta(p));
            }
            if (op == QLatin1String("delete") && request.method == "POST") {
                const QString p = clean(request.queryValue(QStringLiteral("path")));
                if (!nodes.contains(p) || p == QLatin1String("/"))
                    return error(404, QStringLiteral("Path not found"));
                // Taken before the removal, because afterwards meta() would find nothing to
                // describe.
                QVariantMap map = meta(p);
                for (const QString& k : subtree(p))
                    nodes.remove(k);
                map.insert(QStringLiteral("is_deleted"), true);
                return json(map);
            }
            if ((op == QLatin1String("copy") || op == QLatin1String("move")) && request.method == "GET") {
                const QString from = clean(request.queryValue(QStringLiteral("from_path")));
                const QString to = clean(request.queryValue(QStringLiteral("to_path")));
                if (!nodes.contains(from))
                    return error(404, QStringLiteral("Path not found"));
                // The second test refuses putting a folder inside itself, such as "/a" to "/a/b";
                // copying a path onto itself is caught by the first.
                if (nodes.contains(to) || to.startsWith(from + QLatin1Char('/')))
                    return error(403, QStringLiteral("Destination exists"));
                makeParents(to);
                const QStringList keys = subtree(from);
                // The nodes are copied out under their new keys before a move removes the old
                // ones. From "/a" to "/b", the key "/a/x" becomes "/b" + "/x".
                QMap<QString, Node> moved;
                for (const QString& k : keys)
                    moved.insert(to + k.mid(from.size()), nodes.value(k));
                if (op == QLatin1String("move")) {
                    for (const QString& k : keys)
                        nodes.remove(k);
                }
                for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
                    nodes.insert(it.key(), it.value());
                return json(meta(to));
            }
            return error(404, QStringLiteral("No such operation"));
        }
        const QString putPrefix = QStringLiteral("/content/1/files_put/sandbox");
        if (request.method == "PUT" && path.startsWith(putPrefix)) {
            // Not const, since a taken name may change it below; the reply then describes the name
            // the file really got.
            QString p = clean(path.mid(putPrefix.size()));
            if (nodes.value(p).dir)
                return error(403, QStringLiteral("A folder exists at this path"));
            if (nodes.contains(p) && request.queryValue(QStringLiteral("overwrite")) != QLatin1String("true")) {
                // A taken name: refused, or the file goes under another.
                if (request.queryValue(QStringLiteral("autorename")) == QLatin1String("false"))
                    return error(409, QStringLiteral("Conflict: a file of this name exists"));
                // Reached unless autorename is exactly "false", so leaving the parameter out also
                // renames. The suffix goes after the extension: "/a.txt" is stored as "/a.txt
                // (1)".
                p += QStringLiteral(" (1)");
            }
            makeParents(p);
            Node node;
            node.data = request.body;
            node.modified = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date);
            nodes.insert(p, node);
            return json(meta(p));
        }
        const QString getPrefix = QStringLiteral("/content/1/files/sandbox");
        if (request.method == "GET" && path.startsWith(getPrefix)) {
            const QString p = clean(path.mid(getPrefix.size()));
            if (!nodes.contains(p) || nodes.value(p).dir)
                return error(404, QStringLiteral("File not found"));
            ZFakeHttpResponse response = ZFakeHttpResponse::ok(nodes.value(p).data);
            // Only downloads of existing files use up this count: with 2, the next two go through
            // closedAfter() and the third is answered normally.
            if (stalledDownloads > 0) {
                --stalledDownloads;
                response.closedAfter(stallAfterBytes);
            }
            return response;
        }
        return error(404, QStringLiteral("Unknown endpoint"));
    }

    ZFakeHttpServer server;
    // Keys are in the form clean() gives, with a leading slash and no trailing one. Being a sorted
    // map, it also makes folder listings come out in key order.
    QMap<QString, Node> nodes;
    // Token to token secret; a token not listed here fails signatureOk().
    QMap<QString, QString> secrets;
    // Sent as it stands; its uid is the same as in the access token reply, so change both
    // together.
    QByteArray accountJson = "{\"display_name\": \"Ada\", \"uid\": 4242, \"country\": \"DE\", \"email\": "
                             "\"ada@example.org\", \"quota_info\": {\"shared\": 1, \"quota\": 2, \"normal\": 3}}";
    // A folder with exactly this many entries is still listed; one more gives 406. A test can
    // lower it to reach that answer with few nodes.
    int fileLimit = 10000; // entries a folder listing gives at most
    int badSignatures = 0;
    int signedRequests = 0;
    int stalledDownloads = 0;
    int stallAfterBytes = 400;
};

#endif

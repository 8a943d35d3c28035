/*
 * Answers Box requests from memory, so that a provider can be tested without a network account.
 * The constructor starts the server and makes answer() its fallback; answer() sorts requests by
 * path, lets token requests and redirected downloads through without a token, and checks the
 * bearer token before passing the rest to apiEndpoint() or the upload methods. These read and
 * change one shared map of items and reply through json() and error(). A test calls
 * pointSettingsHere() before the provider is used, gets tokens from issueTokens() or by exchanging
 * a code, and steers or inspects the fake through its public fields.
 */
#ifndef BOXFAKE_H
#define BOXFAKE_H

#include "zappsettings.h"
#include "zfakehttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUrlQuery>
#include <QVariantMap>

// A local Box (Content API 2.0 with OAuth 2.0) on one fake HTTP server: the
// web host under "/web" (authorisation and token endpoint), the API host
// under "/api", the upload host under "/upload". Items live in a tree of
// ids; "0" is the account root and holds the app folder "TolvarNote".
// Every API and upload request must carry a bearer token the fake issued.
// A redirected download goes to "/dl/<id>" on the server named by
// redirectTo (this one by default), which needs no token.
class BoxFake
{
public:
    // An item does not know its own id, which is its key in the items map. The tree exists only
    // through the parent ids; no item keeps a list of its children.
    struct Item
    {
        QString type;       // "file" or "folder"
        QString name;
        QString parent;
        QByteArray data;
        // Starts at 0 and is raised by uploadVersion(), which also compares it with the If-Match
        // header.
        int version = 0;    // the etag
    };

    static const char* clientId() { return "fake-client-id"; }
    static const char* clientSecret() { return "fake-client-secret"; }

    BoxFake()
    {
        server.start();
        // Inserted directly because add() hands out ids from nextId, while the root must have the
        // id "0". Its empty parent ends the tree at the top.
        items.insert(QStringLiteral("0"), Item{QStringLiteral("folder"), QString(), QString(), QByteArray(), 0});
        // This is the first call of add(), so the app folder gets the id "100".
        appFolder = add(QStringLiteral("folder"), QStringLiteral("TolvarNote"), QStringLiteral("0"));
        // The code works for one exchange, because tokenEndpoint() removes it. A test that
        // authorises twice has to insert another.
        codes.insert(QStringLiteral("good-code"));
        // The handler keeps a pointer to this object, so a copied or moved fake would still be
        // answered for by the first one.
        server.setFallback([this](const ZFakeHttpRequest& request) { return answer(request); });
    }

    QUrl web() const { return server.url(QStringLiteral("/web")); }
    QUrl api() const { return server.url(QStringLiteral("/api")); }
    QUrl upload() const { return server.url(QStringLiteral("/upload")); }

    // Points the provider's hosts and client keys at this fake.
    void pointSettingsHere() const
    {
        ZAppSettings::setQuickValue(QStringLiteral("box.webUrl"), web().toString());
        ZAppSettings::setQuickValue(QStringLiteral("box.apiUrl"), api().toString());
        ZAppSettings::setQuickValue(QStringLiteral("box.uploadUrl"), upload().toString());
        ZAppSettings::setQuickValue(QStringLiteral("box.clientId"), QLatin1String(clientId()));
        ZAppSettings::setQuickValue(QStringLiteral("box.clientSecret"), QLatin1String(clientSecret()));
    }

    // A fresh pair of tokens for an account that is already authorised.
    QPair<QString, QString> issueTokens()
    {
        // The counter keeps the pairs apart: the first call gives "access-1" and "refresh-1".
        // Earlier access tokens stay valid, as nothing in this class removes them; a test that
        // needs an expired token has to take it out of accessTokens itself.
        ++issued;
        const QString access = QStringLiteral("access-%1").arg(issued);
        const QString refresh = QStringLiteral("refresh-%1").arg(issued);
        accessTokens.insert(access);
        refreshTokens.insert(refresh);
        return qMakePair(access, refresh);
    }

    // Stores what it is given without checking name, parent or duplicates. The endpoints do those
    // checks first; a test calling this directly has to keep names unique within a folder itself.
    QString add(const QString& type, const QString& name, const QString& parent, const QByteArray& data = QByteArray())
    {
        const QString id = QString::number(nextId++);
        items.insert(id, Item{type, name, parent, data, 0});
        return id;
    }

    // The id at a path below the account root ("/TolvarNote/a/b"), "" when none.
    QString idOf(const QString& path) const
    {
        // Goes down from the root one name at a time: "/TolvarNote/a" first finds the app folder
        // in "0", then "a" in the app folder. Empty parts are skipped, so "/" gives the root and a
        // doubled slash does no harm.
        QString id = QStringLiteral("0");
        for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            id = childNamed(id, name);
            if (id.isEmpty())
                return QString();
        }
        return id;
    }

    // Looks through all items for an exact, case-sensitive match. The endpoints refuse a name
    // already in use, which is what makes the first match the only one.
    QString childNamed(const QString& parent, const QString& name) const
    {
        for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
            if (it.value().parent == parent && it.value().name == name)
                return it.key();
        }
        return QString();
    }

    QStringList childrenOf(const QString& parent) const
    {
        QStringList ids;
        for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
            if (it.value().parent == parent && it.key() != QLatin1String("0"))
                ids << it.key();
        }
        // The map orders its keys as text, which puts "1000" before "999". Sorting by number gives
        // the order of creation, and paging by offset needs an order that stays the same between
        // requests.
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return ids;
    }

    // The short form used in listings and conflict replies. It has neither size nor parent, so a
    // client that needs those must ask for the item itself. An unknown id gives an object with
    // empty fields.
    QJsonObject mini(const QString& id) const
    {
        const Item item = items.value(id);
        QJsonObject object;
        object.insert(QStringLiteral("type"), item.type);
        object.insert(QStringLiteral("id"), id);
        object.insert(QStringLiteral("sequence_id"), QString::number(item.version));
        object.insert(QStringLiteral("etag"), QString::number(item.version));
        object.insert(QStringLiteral("name"), item.name);
        return object;
    }

    // The short form plus size and parent. A folder reports the size 0, since it holds no data and
    // the sizes of its children are not added up.
    QJsonObject full(const QString& id) const
    {
        QJsonObject object = mini(id);
        object.insert(QStringLiteral("size"), items.value(id).data.size());
        QJsonObject parent;
        parent.insert(QStringLiteral("type"), QStringLiteral("folder"));
        parent.insert(QStringLiteral("id"), items.value(id).parent);
        object.insert(QStringLiteral("parent"), parent);
        return object;
    }

    static ZFakeHttpResponse json(const QJsonObject& object, int status = 200)
    {
        ZFakeHttpResponse response = ZFakeHttpResponse::withStatus(status, QJsonDocument(object).toJson());
        response.withHeader("Content-Type", "application/json");
        return response;
    }

    // The API's error form. The context is left out when empty, so a client finds "context_info"
    // only in replies that have something to tell, such as conflict().
    static ZFakeHttpResponse error(int status, const QString& code, const QJsonObject& context = QJsonObject())
    {
        QJsonObject object;
        object.insert(QStringLiteral("type"), QStringLiteral("error"));
        object.insert(QStringLiteral("status"), status);
        object.insert(QStringLiteral("code"), code);
        if (!context.isEmpty())
            object.insert(QStringLiteral("context_info"), context);
        return json(object, status);
    }

    // The token endpoint reports errors in the form OAuth uses, with the code under "error", and
    // not in the API's form built by error().
    static ZFakeHttpResponse oauthError(int status, const QString& code)
    {
        QJsonObject object;
        object.insert(QStringLiteral("error"), code);
        object.insert(QStringLiteral("error_description"), QStringLiteral("refused by the fake"));
        return json(object, status);
    }

    // Names the item that already holds the name, so a client can take its id from the refusal and
    // go on with it without listing the folder.
    ZFakeHttpResponse conflict(const QString& id)
    {
        QJsonObject context;
        context.insert(QStringLiteral("conflicts"), QJsonArray{mini(id)});
        return error(409, QStringLiteral("item_name_in_use"), context);
    }

    // A slash would make an item that idOf() could not reach, because it splits paths there. An
    // empty name could not be reached either.
    static bool validName(const QString& name)
    {
        return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
               && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    }

    // The checks run from the outside in: form of the request, client, then grant. A code or
    // refresh token is used up only after the client was accepted, so a request with wrong client
    // keys does not spend it.
    ZFakeHttpResponse tokenEndpoint(const ZFakeHttpRequest& request)
    {
        if (request.method != "POST" || !request.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
            return oauthError(400, QStringLiteral("invalid_request"));
        // QUrlQuery leaves a "+" as it is and does not read it as a space, so a client must send
        // spaces as "%20".
        const QUrlQuery form(QString::fromUtf8(request.body));
        auto value = [&](const char* key) { return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
        if (value("client_id") != QLatin1String(clientId()) || value("client_secret") != QLatin1String(clientSecret()))
            return oauthError(401, QStringLiteral("invalid_client"));
        const QString grant = value("grant_type");
        if (grant == QLatin1String("authorization_code")) {
            // remove() tells whether the code was there, so checking and using it up is one step,
            // and a second exchange with the same code is refused.
            if (!codes.remove(value("code")))
                return oauthError(400, QStringLiteral("invalid_grant"));
        } else if (grant == QLatin1String("refresh_token")) {
            // A refresh token is good for one refresh.
            if (!refreshTokens.remove(value("refresh_token")))
                return oauthError(400, QStringLiteral("invalid_grant"));
        } else {
            return oauthError(400, QStringLiteral("unsupported_grant_type"));
        }
        // Reached only by a grant that was accepted. Both kinds get a whole new pair, so after a
        // refresh the client has to store the new refresh token too.
        const QPair<QString, QString> tokens = issueTokens();
        QJsonObject object;
        object.insert(QStringLiteral("access_token"), tokens.first);
        // Only announced, not enforced: the fake keeps no clock, and a token is good for as long
        // as it is in accessTokens.
        object.insert(QStringLiteral("expires_in"), 3600);
        object.insert(QStringLiteral("restricted_to"), QJsonArray());
        object.insert(QStringLiteral("refresh_token"), tokens.second);
        object.insert(QStringLiteral("token_type"), QStringLiteral("bearer"));
        return json(object);
    }

    bool bearerOk(const ZFakeHttpRequest& request) const
    {
        const QByteArray header = request.header("Authorization");
        // "Bearer " is 7 characters long, so the token starts at index 7. Another scheme or a
        // different spelling of the prefix is refused.
        return header.startsWith("Bearer ") && accessTokens.contains(QString::fromLatin1(header.mid(7)));
    }

    // The parts of a multipart/form-data body: name -> (filename, data).
    // A filename is a JSON string; false when the body is malformed.
    static bool parseMultipart(const ZFakeHttpRequest& request, QMap<QString, QPair<QString, QByteArray>>* parts)
    {
        const QByteArray type = request.header("Content-Type");
        const int at = type.indexOf("boundary=");
        if (!type.startsWith("multipart/form-data") || at < 0)
            return false;
        // "boundary=" has 9 characters, and everything after it is taken as the boundary. Quotes
        // around it or a further parameter behind it would become part of the delimiter and not
        // match the body.
        const QByteArray delimiter = "--" + type.mid(at + 9);
        QList<QByteArray> chunks;
        // The body must begin with the delimiter; text before the first part is refused.
        int pos = request.body.indexOf(delimiter + "\r\n");
        if (pos != 0)
            return false;
        for (;;) {
            // Here pos is at a delimiter, and the part starts after it and its line break. With
            // boundary "B" and the body "--B\r\nX\r\n--B--\r\n", start is 0 + 3 + 2 = 5, next is 6
            // and the chunk is "X". Then pos becomes 8, and the bytes from 11 are the closing
            // "--\r\n".
            const int start = pos + delimiter.size() + 2;
            const int next = request.body.indexOf("\r\n" + delimiter, start);
            // Without a further delimiter the body was cut off or never closed. Each other pass
            // moves pos forward, so the loop ends.
            if (next < 0)
                return false;
            chunks << request.body.mid(start, next - start);
            pos = next + 2;
            if (request.body.mid(pos + delimiter.size(), 4) == "--\r\n")
                break;
        }
        for (const QByteArray& chunk : chunks) {
            // The first blank line ends the part's headers. Blank lines in the data come later and
            // do not matter.
            const int headEnd = chunk.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            QString name;
            QString filename;
            for (const QByteArray& line : chunk.left(headEnd).split('\n')) {
                const QByteArray trimmed = line.trimmed();
                if (!trimmed.toLower().startsWith("content-disposition: form-data"))
                    continue;
                // Takes the first place where name=" occurs. In a line with the file name first,
                // that would be inside filename=", so the name has to come before it.
                const int n = trimmed.indexOf("name=\"");
                if (n < 0)
                    return false;
                name = QString::fromUtf8(trimmed.mid(n + 6, trimmed.indexOf('"', n + 6) - n - 6));
                const int f = trimmed.indexOf("filename=");
                if (f >= 0) {
                    // The brackets turn the lone JSON string into an array, a form QJsonDocument
                    // accepts at the top level, and the parser then resolves the escapes: "a\"b"
                    // becomes a"b. All the rest of the line is parsed, so the file name has to be
                    // its last parameter.
                    const QJsonDocument doc = QJsonDocument::fromJson("[" + trimmed.mid(f + 9) + "]");
                    if (!doc.isArray())
                        return false;
                    filename = doc.array().at(0).toString();
                }
            }
            // The data starts after the 4 bytes of the blank line. A part name that occurs twice
            // keeps only the later part.
            parts->insert(name, qMakePair(filename, chunk.mid(headEnd + 4)));
        }
        return true;
    }

    // Creates files only: a name already in use is answered with a conflict, and the stored data
    // stays as it was. To replace the data a client has to post to the existing file's id, which
    // leads to uploadVersion().
    ZFakeHttpResponse uploadNew(const ZFakeHttpRequest& request)
    {
        QMap<QString, QPair<QString, QByteArray>> parts;
        if (!parseMultipart(request, &parts) || !parts.contains(QStringLiteral("file"))
            || !parts.contains(QStringLiteral("parent_id")))
            return error(400, QStringLiteral("bad_request"));
        const QString parent = QString::fromUtf8(parts.value(QStringLiteral("parent_id")).second);
        const QString name = parts.value(QStringLiteral("file")).first;
        // An unknown id gives an item with an empty type, so this one comparison refuses both a
        // missing parent and a parent that is a file. The other endpoints use the same test.
        if (items.value(parent).type != QLatin1String("folder"))
            return error(404, QStringLiteral("not_found"));
        if (!validName(name))
            return error(400, QStringLiteral("item_name_invalid"));
        const QString existing = childNamed(parent, name);
        if (!existing.isEmpty())
            return conflict(existing);
        const QString id = add(QStringLiteral("file"), name, parent, parts.value(QStringLiteral("file")).second);
        return uploaded(id);
    }

    // Shared by new files and new versions, so both are answered with 201 and a list of one entry.
    ZFakeHttpResponse uploaded(const QString& id)
    {
        QJsonObject object;
        object.insert(QStringLiteral("total_count"), 1);
        object.insert(QStringLiteral("entries"), QJsonArray{full(id)});
        return json(object, 201);
    }

    ZFakeHttpResponse uploadVersion(const ZFakeHttpRequest& request, const QString& id)
    {
        if (items.value(id).type != QLatin1String("file"))
            return error(404, QStringLiteral("not_found"));
        // The condition is checked only if the client sent one, and against the bare number: with
        // version 3 the header must be 3, without quotes. A client holding an outdated version
        // gets 412 and the data is not touched.
        if (request.hasHeader("If-Match") && request.header("If-Match") != QByteArray::number(items.value(id).version))
            return error(412, QStringLiteral("precondition_failed"));
        QMap<QString, QPair<QString, QByteArray>> parts;
        if (!parseMultipart(request, &parts) || !parts.contains(QStringLiteral("file")))
            return error(400, QStringLiteral("bad_request"));
        // The non-const operator would create an item for an unknown id, so it may be used only
        // after the type check above.
        Item& item = items[id];
        item.data = parts.value(QStringLiteral("file")).second;
        ++item.version;
        return uploaded(id);
    }

    // A body that is no JSON object gives an empty object and sets ok to false. Callers read their
    // fields before testing ok, and those then come out empty.
    QJsonObject bodyObject(const ZFakeHttpRequest& request, bool* ok) const
    {
        const QJsonDocument doc = QJsonDocument::fromJson(request.body);
        *ok = doc.isObject();
        return doc.object();
    }

    void removeTree(const QString& id)
    {
        // childrenOf() returns a list of its own, so the calls below can remove items from the map
        // while the loop runs.
        for (const QString& child : childrenOf(id))
            removeTree(child);
        items.remove(id);
    }

    ZFakeHttpResponse apiEndpoint(const ZFakeHttpRequest& request)
    {
        // "/api/2.0/files/105/content" becomes "files", "105" and "content". value() gives an
        // empty string for a part that is not there, so a missing id or action can be tested with
        // isEmpty().
        const QStringList parts = request.path.mid(QStringLiteral("/api/2.0/").size()).split(QLatin1Char('/'));
        const QString kind = parts.value(0);
        const QString id = parts.value(1);
        const QString what = parts.value(2);
        const QByteArray method = request.method;
        if (kind == QLatin1String("users") && id == QLatin1String("me") && method == "GET") {
            QJsonObject user;
            user.insert(QStringLiteral("type"), QStringLiteral("user"));
            user.insert(QStringLiteral("id"), userId);
            user.insert(QStringLiteral("name"), userName);
            user.insert(QStringLiteral("login"), QStringLiteral("ada@example.org"));
            return json(user);
        }
        if (kind == QLatin1String("folders")) {
            // Creation has no id in its path and must be handled before the type check further
            // down, which would answer an empty id with 404.
            if (id.isEmpty() && method == "POST") {
                bool ok = false;
                const QJsonObject body = bodyObject(request, &ok);
                const QString name = body.value(QStringLiteral("name")).toString();
                const QString parent = body.value(QStringLiteral("parent")).toObject().value(QStringLiteral("id")).toString();
                if (!ok || !validName(name))
                    return error(400, QStringLiteral("bad_request"));
                if (items.value(parent).type != QLatin1String("folder"))
                    return error(404, QStringLiteral("not_found"));
                const QString existing = childNamed(parent, name);
                if (!existing.isEmpty())
                    return conflict(existing);
                return json(full(add(QStringLiteral("folder"), name, parent)), 201);
            }
            if (items.value(id).type != QLatin1String("folder"))
                return error(404, QStringLiteral("not_found"));
            if (what == QLatin1String("items") && method == "GET") {
                // A missing or unreadable limit converts to 0 and is raised to 1, and 5000 is
                // lowered to 1000. The reply states the limit actually used, so a client should go
                // by that and not by what it asked for.
                const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 1000);
                const int offset = request.queryValue(QStringLiteral("offset")).toInt();
                const QStringList children = childrenOf(id);
                QJsonArray entries;
                // With 5 children, limit 2 and offset 4, the page holds one entry. An offset past
                // the end gives an empty page, while total_count still tells 5.
                for (int i = offset; i < children.size() && i < offset + limit; ++i)
                    entries << mini(children.at(i));
                QJsonObject page;
                page.insert(QStringLiteral("total_count"), children.size());
                page.insert(QStringLiteral("entries"), entries);
                page.insert(QStringLiteral("offset"), offset);
                page.insert(QStringLiteral("limit"), limit);
                return json(page);
            }
            if (what.isEmpty() && method == "DELETE") {
                if (id == QLatin1String("0"))
                    return error(403, QStringLiteral("access_denied_insufficient_permissions"));
                // A folder with content is deleted only when the query says recursive=true;
                // otherwise nothing is removed.
                if (!childrenOf(id).isEmpty() && request.queryValue(QStringLiteral("recursive")) != QLatin1String("true"))
                    return error(400, QStringLiteral("folder_not_empty"));
                removeTree(id);
                return ZFakeHttpResponse::withStatus(204);
            }
            if (what.isEmpty() && method == "PUT")
                return shared(request, id);
            return error(405, QStringLiteral("method_not_allowed"));
        }
        if (kind == QLatin1String("files")) {
            if (items.value(id).type != QLatin1String("file"))
                return error(404, QStringLiteral("not_found"));
            if (what == QLatin1String("content") && method == "GET") {
                if (redirectDownloads) {
                    // The address carries the id and no token. Only this fake's own server is
                    // connected to answer(), so a server set in redirectTo has to be given its own
                    // answer for "/dl/" paths.
                    const QUrl base = redirectTo ? redirectTo->url() : server.url();
                    return ZFakeHttpResponse::redirect(base.toString().toUtf8() + "/dl/" + id.toUtf8());
                }
                return content(id);
            }
            if (what == QLatin1String("copy") && method == "POST") {
                bool ok = false;
                const QJsonObject body = bodyObject(request, &ok);
                const QString parent = body.value(QStringLiteral("parent")).toObject().value(QStringLiteral("id")).toString();
                if (!ok || parent.isEmpty())
                    return error(400, QStringLiteral("bad_request"));
                if (items.value(parent).type != QLatin1String("folder"))
                    return error(404, QStringLiteral("not_found"));
                const Item source = items.value(id);
                // Copying a file into the folder it is already in ends here as well, because the
                // source itself holds the name.
                const QString existing = childNamed(parent, source.name);
                if (!existing.isEmpty())
                    return conflict(existing);
                // The copy keeps name and data but is an item of its own, with a new id and its
                // version back at 0.
                return json(full(add(QStringLiteral("file"), source.name, parent, source.data)), 201);
            }
            if (what.isEmpty() && method == "GET")
                return json(full(id));
            if (what.isEmpty() && method == "DELETE") {
                items.remove(id);
                return ZFakeHttpResponse::withStatus(204);
            }
            if (what.isEmpty() && method == "PUT")
                return shared(request, id);
            return error(405, QStringLiteral("method_not_allowed"));
        }
        return error(404, QStringLiteral("not_found"));
    }

    // Serves PUT for files and folders alike and does nothing but share: a body without an access
    // level for the link is refused.
    ZFakeHttpResponse shared(const ZFakeHttpRequest& request, const QString& id)
    {
        bool ok = false;
        const QJsonObject body = bodyObject(request, &ok);
        const QString access = body.value(QStringLiteral("shared_link")).toObject().value(QStringLiteral("access")).toString();
        if (!ok || access.isEmpty())
            return error(400, QStringLiteral("bad_request"));
        // Leaves a trace for tests, which can see from this set that an item was shared. The link
        // is built from the id, so sharing again gives the same address.
        sharedIds.insert(id);
        QJsonObject object = full(id);
        QJsonObject link;
        link.insert(QStringLiteral("url"), QStringLiteral("https://box.example/s/") + id);
        link.insert(QStringLiteral("access"), access);
        object.insert(QStringLiteral("shared_link"), link);
        return json(object);
    }

    ZFakeHttpResponse content(const QString& id)
    {
        ZFakeHttpResponse response = ZFakeHttpResponse::ok(items.value(id).data);
        // Zero counts as a stall too, so only a negative value gives the full answer. This applies
        // to direct and redirected downloads alike, since both come through here.
        if (stallDownloadsAfter >= 0)
            response.stalledAfter(stallDownloadsAfter);
        return response;
    }

    ZFakeHttpResponse answer(const ZFakeHttpRequest& request)
    {
        const QString path = request.path;
        // The token endpoint and the "/dl/" paths come before the bearer check: a client asking
        // for its first token has none yet, and a redirected download is meant to work without
        // one.
        if (path == QLatin1String("/web/api/oauth2/token"))
            return tokenEndpoint(request);
        if (path.startsWith(QLatin1String("/dl/")) && request.method == "GET") {
            const QString id = path.mid(4);
            // The id is checked again, as a client can ask for this path without having been
            // redirected here.
            if (items.value(id).type != QLatin1String("file"))
                return error(404, QStringLiteral("not_found"));
            return content(id);
        }
        if (path == QLatin1String("/znote/put.php"))
            return ZFakeHttpResponse::ok();
        const bool isApi = path.startsWith(QLatin1String("/api/2.0/"));
        const bool isUpload = path.startsWith(QLatin1String("/upload/api/2.0/files/"));
        // Unknown paths get 404 before the token is looked at, so they do not add to
        // refusedTokens.
        if (!isApi && !isUpload)
            return error(404, QStringLiteral("not_found"));
        if (!bearerOk(request)) {
            // Lets a test see how often the provider came with a token that was not accepted, for
            // instance before it refreshed and tried again.
            ++refusedTokens;
            ZFakeHttpResponse refused = ZFakeHttpResponse::withStatus(401);
            refused.withHeader("WWW-Authenticate", "Bearer realm=\"Service\", error=\"invalid_token\"");
            return refused;
        }
        if (isUpload) {
            if (request.method != "POST")
                return error(405, QStringLiteral("method_not_allowed"));
            // What is left of the path decides the kind of upload: "content" alone creates a file,
            // "105/content" adds a version to file 105.
            const QStringList parts = path.mid(QStringLiteral("/upload/api/2.0/files/").size()).split(QLatin1Char('/'));
            if (parts == QStringList(QStringLiteral("content")))
                return uploadNew(request);
            if (parts.size() == 2 && parts.at(1) == QLatin1String("content"))
                return uploadVersion(request, parts.at(0));
            return error(404, QStringLiteral("not_found"));
        }
        return apiEndpoint(request);
    }

    ZFakeHttpServer server;
    // Not owned here: the other server must live as long as redirected downloads are requested.
    // Null means this fake's own server, and the field has no effect unless redirectDownloads is
    // set.
    ZFakeHttpServer* redirectTo = nullptr;
    // Keyed by id. Folder contents, paths and name conflicts are worked out from this map on each
    // request, so a change made here by a test takes effect at once.
    QMap<QString, Item> items;
    QString appFolder;
    QSet<QString> codes;
    QSet<QString> accessTokens;
    // Each entry is good for one refresh. Removing one makes the next refresh with it fail with
    // invalid_grant.
    QSet<QString> refreshTokens;
    QSet<QString> sharedIds;
    QString userId = QStringLiteral("11446498");
    QString userName = QStringLiteral("Ada Lovelace");
    bool redirectDownloads = false;
    // Any negative value switches stalling off.
    int stallDownloadsAfter = -1;
    int refusedTokens = 0;
    int issued = 0;
    // Only ever counts up, so the id of a deleted item is not given out again, and starting at 100
    // keeps clear of the root's "0".
    int nextId = 100;
};

#endif

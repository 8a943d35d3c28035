/*
 * Starts one store in a temporary folder, asks a network access manager for URLs and checks the
 * replies it gives. The data functions list URLs with marks such as <root> and <uid>; the matching
 * test fills the marks from m_files, fetches through the shared m_manager and compares body,
 * headers and signals. A failed URL still ends without an error, so the checks tell failures apart
 * by the length header: 0 where a name was looked up and gave no bytes, absent where the URL was
 * not accepted at all. The fixture files exist even for URLs that must be refused, so that an
 * empty answer cannot come from a file that is not there. The slots share one session, and their
 * order matters.
 */
#include "archive.h"
#include "entrybound.h"
#include "urlfixture.h"
#include "znotecategory.h"
#include "znotereply.h"

#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QRandomGenerator>

using namespace UrlFixture;

namespace {
// The note whose archive in the store is a link to an archive outside it.
const QString kLinkedUid = QStringLiteral("7c1f0e52-3a4b-4c5d-8e6f-0123456789ab");
}

// note: URLs served by the web views' network access manager: note archive
// entries of open stores, the current store's attachments and emoticons;
// every failure an empty answer, and no URL reaching outside its folder.
class TestZNetworkAccessManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // Has to stay ahead of the slots that call setCurrCategory(): Qt Test runs the slots in the
    // order of their declaration, and once resolution() has run the session has a current store.
    void noCurrentStore();
    void resolution_data();
    void resolution();
    void largeEntryInSmallPieces();
    void entryOverBoundAnswersEmpty();
    void failures_data();
    void failures();
    void traversal_data();
    void traversal();
    void linkedLocalPictures_data();
    void linkedLocalPictures();
    void otherSchemesAndOperations();
    void takesOverOldManager();

private:
    QString appDir() const { return m_dir.path(); }

    // Declared first and so destroyed last of the members; the folder with the store in it is
    // removed then, after cleanupTestCase() has closed the store.
    QTemporaryDir m_dir;
    NoteStoreFiles m_files;
    // Created at the end of initTestCase() with the test object as its parent, which deletes it.
    ZNetworkAccessManager* m_manager = nullptr;
    QByteArray m_png;
    QByteArray m_big;
};

// Lays out all files the tests share. The application folder holds the store folder,
// assets/emoticon and secret.txt side by side, and the ways up in traversal_data() count on this
// layout.
void TestZNetworkAccessManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_files = openStore(appDir(), QStringLiteral("UrlStore"));
    QVERIFY(m_files.store);
    QCOMPARE(m_files.rootId.size(), 34);
    QVERIFY(m_files.store->loadDb());

    // The length takes in 8 signature bytes, 9 of text and the literal's closing NUL, 18 in all,
    // so the entry also shows that a zero byte passes through unchanged.
    m_png = QByteArray("\x89PNG\r\n\x1a\n-picture-", 18);
    m_big.resize(1024 * 1024);
    // A fixed seed gives the same bytes on each run, and random bytes let a lost, doubled or
    // swapped piece show up in the comparison.
    QRandomGenerator generator(15);
    for (int i = 0; i < m_big.size(); ++i)
        m_big[i] = char(generator.bounded(256));
    QVERIFY(ZZipEngine::appendContentToArchive(m_files.archive(), "<html></html>", QStringLiteral("index.htm")));
    QVERIFY(ZZipEngine::appendContentToArchive(m_files.archive(), m_png, QStringLiteral("a.png")));
    QVERIFY(ZZipEngine::appendContentToArchive(m_files.archive(), m_big, QStringLiteral("big.bin")));
    // The entry's name really holds a backslash. The traversal rows ask for it as x%5Cy.png, and
    // an empty answer then means that the name was refused, not that the entry was absent.
    QVERIFY(ZZipEngine::appendContentToArchive(m_files.archive(), "backslash", QStringLiteral("x\\y.png")));

    const QString root = m_files.root;
    QVERIFY(writeFile(root + QStringLiteral("/attachments/doc.txt"), "attached"));
    QVERIFY(writeFile(root + QStringLiteral("/attachments/sub/deep.txt"), "deep"));
    QVERIFY(writeFile(root + QStringLiteral("/attachments/my doc.txt"), "blank"));
    QVERIFY(writeFile(root + QStringLiteral("/attachments/x\\y.txt"), "backslash"));
    QVERIFY(writeFile(root + QStringLiteral("/x\\y.txt"), "backslash"));
    QVERIFY(writeFile(appDir() + QStringLiteral("/assets/emoticon/smile.gif"), "GIF89a-smile"));
    // A second folder whose name differs in case alone. On a file system that tells case apart,
    // the row for /EMOTICON/a.gif passes if the first segment is recognised in upper case and then
    // used as written.
    QVERIFY(writeFile(appDir() + QStringLiteral("/assets/EMOTICON/a.gif"), "GIF89a-upper"));
    QVERIFY(writeFile(appDir() + QStringLiteral("/assets/emoticon/sub/in.gif"), "GIF89a-sub"));
    QVERIFY(writeFile(appDir() + QStringLiteral("/assets/emoticon/x\\y.gif"), "backslash"));
    // What no URL may reach, also through symbolic links inside the folders.
    QVERIFY(writeFile(appDir() + QStringLiteral("/secret.txt"), "secret"));
    QVERIFY(QFile::link(appDir() + QStringLiteral("/secret.txt"), root + QStringLiteral("/attachments/link.txt")));
    // A link to a whole folder: <root>/outside/secret.txt has no dots in it and still leads out of
    // the store.
    QVERIFY(QFile::link(appDir(), root + QStringLiteral("/outside")));
    QVERIFY(QFile::link(appDir() + QStringLiteral("/secret.txt"),
                        appDir() + QStringLiteral("/assets/emoticon/link.gif")));
    // A note archive of the store that is a link to an archive elsewhere.
    QVERIFY(ZZipEngine::appendContentToArchive(appDir() + QStringLiteral("/outside.znf"), "secret",
                                               QStringLiteral("secret.png")));
    // The link has the name of an ordinary note archive, so a check of the URL's text alone would
    // accept it; the entry secret.png can be read if the link is followed.
    QVERIFY(QFile::link(appDir() + QStringLiteral("/outside.znf"),
                        root + QStringLiteral("/notes/") + kLinkedUid + QStringLiteral(".znf")));

    m_manager = new ZNetworkAccessManager(nullptr, this);
}

void TestZNetworkAccessManager::cleanupTestCase()
{
    // The stores are closed while their folder still exists, since m_dir removes it later.
    SessionFixture::closeAll(ZNoteSession::getInstance());
}

// The attachment asked for exists on disk, so the empty answer comes from the lack of a current
// store: an attachments URL does not say which store it means.
void TestZNetworkAccessManager::noCurrentStore()
{
    QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), nullptr);
    Fetch fetch(*m_manager, QUrl(QStringLiteral("note://tolvarnote/attachments/doc.txt")));
    QVERIFY(qobject_cast<ZNoteReply*>(fetch.reply));
    QVERIFY(fetch.body.isEmpty());
    QCOMPARE(fetch.reply->error(), QNetworkReply::NoError);
    QVERIFY(!fetch.reply->header(QNetworkRequest::ContentLengthHeader).isValid());
    // An empty answer goes through the same three signals as a full one, in the same order and
    // once each, so a page waiting for the reply is not left hanging.
    QCOMPARE(fetch.signalsSeen, (QStringList{"metaDataChanged", "readyRead", "finished"}));
}

// A store is reached by its root id or its name in the first segment, while attachments and
// emoticon are first segments of their own. The rows for <root>/attachments/doc.txt and
// attachments/doc.txt reach the same file in these two ways.
void TestZNetworkAccessManager::resolution_data()
{
    QTest::addColumn<QString>("url");      // <root>, <uid> and <store> filled in
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mimeType");

    const QString entry = QStringLiteral("note://tolvarnote/<root>/notes/<uid>.znf/a.png");
    // The word png is a mark for the bytes of m_png, which resolution() puts in its place.
    QTest::newRow("archive entry") << entry << QByteArray("png") << "image/png";
    QTest::newRow("archive entry, other host") << QStringLiteral("note://elsewhere/<root>/notes/<uid>.znf/a.png")
                                               << QByteArray("png") << "image/png";
    // Empty segments are dropped before the look-up, so <root>//notes//<uid>.znf is the same
    // archive as with single separators.
    QTest::newRow("empty segments dropped") << QStringLiteral("note://tolvarnote/<root>//notes//<uid>.znf/a.png")
                                            << QByteArray("png") << "image/png";
    QTest::newRow("store by name") << QStringLiteral("note://tolvarnote/<store>/notes/<uid>.znf/a.png")
                                   << QByteArray("png") << "image/png";
    QTest::newRow("note body") << QStringLiteral("note://tolvarnote/<root>/notes/<uid>.znf/index.htm")
                               << QByteArray("<html></html>") << "text/html";
    QTest::newRow("file of the store folder") << QStringLiteral("note://tolvarnote/<root>/attachments/doc.txt")
                                              << QByteArray("attached") << "text/plain";
    QTest::newRow("attachment") << QStringLiteral("note://tolvarnote/attachments/doc.txt")
                                << QByteArray("attached") << "text/plain";
    QTest::newRow("attachment sub-path") << QStringLiteral("note://tolvarnote/attachments/sub/deep.txt")
                                         << QByteArray("deep") << "text/plain";
    QTest::newRow("attachment, doubled separator") << QStringLiteral("note://tolvarnote/attachments//doc.txt")
                                                   << QByteArray("attached") << "text/plain";
    // The path is percent-decoded before it is used as a file name: my%20doc.txt is the file "my
    // doc.txt".
    QTest::newRow("attachment with a blank") << QStringLiteral("note://tolvarnote/attachments/my%20doc.txt")
                                             << QByteArray("blank") << "text/plain";
    QTest::newRow("emoticon") << QStringLiteral("note://tolvarnote/emoticon/smile.gif")
                              << QByteArray("GIF89a-smile") << "image/gif";
    QTest::newRow("upper-case first segment") << QStringLiteral("note://tolvarnote/EMOTICON/a.gif")
                                              << QByteArray("GIF89a-upper") << "image/gif";
    QTest::newRow("emoticon sub-folder") << QStringLiteral("note://tolvarnote/emoticon/sub/in.gif")
                                         << QByteArray("GIF89a-sub") << "image/gif";
}

void TestZNetworkAccessManager::resolution()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mimeType);

    // Makes the store current, which the rows starting with attachments need; the rows that name
    // the store do not depend on it.
    ZNoteSession::getInstance()->setCurrCategory(m_files.store->getRootCategory());
    QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), m_files.store);
    if (bytes == "png")
        bytes = m_png;
    url.replace(QLatin1String("<root>"), m_files.rootId)
        .replace(QLatin1String("<uid>"), m_files.noteUid)
        .replace(QLatin1String("<store>"), QStringLiteral("UrlStore"));

    // Reading 5 bytes at a time makes the 18 bytes of the picture take several reads, so the reply
    // has to keep its position between them.
    Fetch fetch(*m_manager, QUrl(url), 5);
    QVERIFY(qobject_cast<ZNoteReply*>(fetch.reply));
    QCOMPARE(fetch.body, bytes);
    QCOMPARE(fetch.reply->error(), QNetworkReply::NoError);
    QCOMPARE(fetch.signalsSeen, (QStringList{"metaDataChanged", "readyRead", "finished"}));
    QVERIFY(fetch.finishedFlag);
    // The reply keeps the URL as it was asked for, doubled separators included; dropping empty
    // segments is part of the look-up alone.
    QCOMPARE(fetch.reply->url(), QUrl(url));
    if (!bytes.isEmpty()) {
        QCOMPARE(fetch.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(bytes.size()));
        QCOMPARE(fetch.reply->header(QNetworkRequest::ContentTypeHeader).toString(), mimeType);
    }
    QCOMPARE(fetch.reply->bytesAvailable(), 0);
    char c;
    // At the end a read gives -1, the sign that nothing more will come; 0 would tell a reader to
    // wait for more data.
    QCOMPARE(fetch.reply->read(&c, 1), qint64(-1));
}

void TestZNetworkAccessManager::largeEntryInSmallPieces()
{
    Fetch fetch(*m_manager, QUrl(m_files.entryUrl(QStringLiteral("big.bin"))), 1000);
    QCOMPARE(fetch.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(m_big.size()));
    // The sizes are compared first so that a short answer is reported with its numbers; the
    // comparison of the bytes below says just true or false.
    QCOMPARE(fetch.body.size(), m_big.size());
    QVERIFY(fetch.body == m_big);

    // Piece by piece, the count of what is left goes down with every read.
    Fetch again(*m_manager, QUrl(m_files.entryUrl(QStringLiteral("big.bin"), QStringLiteral("other"))), 1);
    // Read one byte at a time, the entry takes 1048576 reads, which would expose a position or a
    // remaining count that drifts.
    QVERIFY(again.body == m_big);
}

// An entry larger than an entry read into memory may be is never read: its
// URL answers empty, as for a missing entry.
void TestZNetworkAccessManager::entryOverBoundAnswersEmpty()
{
    // The bound is 1048575 bytes and big.bin has 1048576, so the entry is over by a single byte.
    // Both fetches run while the bound is in force, and a.png shows that smaller entries of the
    // same archive are still served.
    EntryBound bound(m_big.size() - 1);
    Fetch fetch(*m_manager, QUrl(m_files.entryUrl(QStringLiteral("big.bin"))));
    Fetch small(*m_manager, QUrl(m_files.entryUrl(QStringLiteral("a.png"))));
    QVERIFY(fetch.body.isEmpty());
    QCOMPARE(fetch.reply->error(), QNetworkReply::NoError);
    QCOMPARE(fetch.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(0));
    QCOMPARE(small.body, m_png);
}

// The flag separates two kinds of failure. A URL that leads to a name in a known place gets a
// length of 0 when nothing can be read there, as for none.png or the folder notes; one with an
// unknown store, or with too few segments to name a file, gets no length header.
void TestZNetworkAccessManager::failures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("lengthHeader");   // a content length of 0 is set

    QTest::newRow("unknown root id") << "note://tolvarnote/0badc0-1111-2222-3333-444444444444/notes/<uid>.znf/a.png" << false;
    QTest::newRow("unknown store name") << "note://tolvarnote/NoStore/notes/<uid>.znf/a.png" << false;
    QTest::newRow("missing entry") << "note://tolvarnote/<root>/notes/<uid>.znf/none.png" << true;
    QTest::newRow("missing archive") << "note://tolvarnote/<root>/notes/nothing.znf/a.png" << true;
    QTest::newRow("missing attachment") << "note://tolvarnote/attachments/none.txt" << true;
    QTest::newRow("missing emoticon") << "note://tolvarnote/emoticon/none.gif" << true;
    QTest::newRow("store root alone") << "note://tolvarnote/<root>" << false;
    QTest::newRow("emoticon folder alone") << "note://tolvarnote/emoticon/" << false;
    QTest::newRow("a folder") << "note://tolvarnote/<root>/notes" << true;
    QTest::newRow("host alone") << "note://tolvarnote/" << false;
    QTest::newRow("no path") << "note://tolvarnote" << false;
    QTest::newRow("empty segments only") << "note://tolvarnote///" << false;
}

void TestZNetworkAccessManager::failures()
{
    QFETCH(QString, url);
    QFETCH(bool, lengthHeader);

    // With a store set as current, the missing attachment fails because of its name and not for
    // want of a store, which would leave out the length header.
    ZNoteSession::getInstance()->setCurrCategory(m_files.store->getRootCategory());
    url.replace(QLatin1String("<root>"), m_files.rootId).replace(QLatin1String("<uid>"), m_files.noteUid);
    Fetch fetch(*m_manager, QUrl(url));
    QVERIFY(qobject_cast<ZNoteReply*>(fetch.reply));
    QVERIFY(fetch.body.isEmpty());
    QCOMPARE(fetch.reply->error(), QNetworkReply::NoError);
    QCOMPARE(fetch.signalsSeen, (QStringList{"metaDataChanged", "readyRead", "finished"}));
    const QVariant length = fetch.reply->header(QNetworkRequest::ContentLengthHeader);
    // Body, error and signals are the same in all rows, so this header is what tells a failed
    // look-up from a URL that names nothing.
    QCOMPARE(length.isValid(), lengthHeader);
    if (lengthHeader)
        QCOMPARE(length.toLongLong(), qint64(0));
    QCOMPARE(fetch.reply->bytesAvailable(), 0);
}

// Each branch is tried with the same set of spellings, so a check made in one branch and forgotten
// in another shows up. The rows after the loop add ways that fit single branches, such as links.
void TestZNetworkAccessManager::traversal_data()
{
    QTest::addColumn<QString>("url");

    // Each folder's way up to <appdir>/secret.txt, and a file inside it.
    struct Branch
    {
        const char* name;
        // The way up has to match the depth of the base, or the URL would miss secret.txt and the
        // row would pass for the wrong reason: an attachment is two folders below the application
        // folder, the store one, an archive's entries three.
        QString base;
        QString up;
        QString inside;
        QString backslashName;
    };
    const QList<Branch> branches = {
        {"emoticon", "note://tolvarnote/emoticon/", "../../", "smile.gif", "x%5Cy.gif"},
        {"attachments", "note://tolvarnote/attachments/", "../../", "doc.txt", "x%5Cy.txt"},
        {"store", "note://tolvarnote/<root>/", "../", "attachments/doc.txt", "x%5Cy.txt"},
        {"archive", "note://tolvarnote/<root>/notes/<uid>.znf/", "../../../", "a.png", "x%5Cy.png"},
    };
    for (const Branch& b : branches) {
        QString encodedUp = b.up;
        // Both cases of the hex digit are used: "../../" becomes "%2e%2E/%2e%2E/".
        encodedUp.replace(QLatin1String(".."), QLatin1String("%2e%2E"));
        QString slashUp = b.up;
        // Gives "..%2F..%2Fsecret.txt", a single segment when the path is split before it is
        // decoded; a check that compares whole segments with ".." would not notice it.
        slashUp.replace(QLatin1Char('/'), QLatin1String("%2F"));
        QString backslashUp = b.up;
        backslashUp.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The row names are printf formats, so %% in the rows below stands for one percent sign.
        QTest::addRow("%s: ..", b.name) << b.base + b.up + QStringLiteral("secret.txt");
        QTest::addRow("%s: %%2e%%2e", b.name) << b.base + encodedUp + QStringLiteral("secret.txt");
        // The file behind the dot segment exists and lies inside the folder, as in
        // emoticon/./smile.gif, yet the URL is refused: dot segments are not resolved, whether
        // they climb or not.
        QTest::addRow("%s: .", b.name) << b.base + QStringLiteral("./") + b.inside;
        QTest::addRow("%s: %%2F", b.name) << b.base + slashUp + QStringLiteral("secret.txt");
        QTest::addRow("%s: backslash", b.name) << b.base + backslashUp + QStringLiteral("secret.txt");
        QTest::addRow("%s: %%5C", b.name) << b.base + b.backslashName;
    }
    // Encoded slashes and backslashes end the answer even where the file exists.
    QTest::newRow("emoticon: %2F to an existing file") << "note://tolvarnote/emoticon/sub%2Fin.gif";
    QTest::newRow("emoticon: backslash name") << "note://tolvarnote/emoticon/x%5Cy.gif";
    QTest::newRow("attachments: %2F to an existing file") << "note://tolvarnote/attachments/sub%2Fdeep.txt";
    QTest::newRow("store: %2F to an existing file") << "note://tolvarnote/<root>/attachments%2Fdoc.txt";
    QTest::newRow("store: backslash name") << "note://tolvarnote/<root>/x%5Cy.txt";
    // The target stays inside the store and is still refused, as is the next row's, which returns
    // to a file that is served under its plain path.
    QTest::newRow("attachments: .. inside the store") << "note://tolvarnote/attachments/../index.zns";
    QTest::newRow("store: .. back into the store") << "note://tolvarnote/<root>/notes/../attachments/doc.txt";
    QTest::newRow("attachments: file link out") << "note://tolvarnote/attachments/link.txt";
    QTest::newRow("store: file link out") << "note://tolvarnote/<root>/attachments/link.txt";
    // Here the link is a folder in the middle of the path, so looking at the last name alone would
    // not find it.
    QTest::newRow("store: folder link out") << "note://tolvarnote/<root>/outside/secret.txt";
    QTest::newRow("emoticon: file link out") << "note://tolvarnote/emoticon/link.gif";
    QTest::newRow("archive: archive link out") << "note://tolvarnote/<root>/notes/<linked>.znf/secret.png";
}

void TestZNetworkAccessManager::traversal()
{
    QFETCH(QString, url);

    // Without a current store the attachments rows would be empty for that reason and would say
    // nothing about their paths.
    ZNoteSession::getInstance()->setCurrCategory(m_files.store->getRootCategory());
    url.replace(QLatin1String("<root>"), m_files.rootId).replace(QLatin1String("<uid>"), m_files.noteUid);
    url.replace(QLatin1String("<linked>"), kLinkedUid);
    Fetch fetch(*m_manager, QUrl(url));
    QVERIFY(qobject_cast<ZNoteReply*>(fetch.reply));
    // On a failure the message shows the first 40 bytes that came back, which tells which file was
    // reached.
    QVERIFY2(fetch.body.isEmpty(), fetch.body.left(40).constData());
    QCOMPARE(fetch.reply->error(), QNetworkReply::NoError);
    // An absent length shows that the URL was refused; a length of 0 would mean that the path was
    // taken and looked up, as in failures().
    QVERIFY(!fetch.reply->header(QNetworkRequest::ContentLengthHeader).isValid());
    QCOMPARE(fetch.signalsSeen, (QStringList{"metaDataChanged", "readyRead", "finished"}));
}

// What counts is the content and the size, not the name: a PNG named .txt is served, while text
// named .png and a script named .gif are not.
void TestZNetworkAccessManager::linkedLocalPictures_data()
{
    QTest::addColumn<QString>("file");   // below the application folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");    // grown to this size when above 0
    QTest::addColumn<bool>("served");

    const QByteArray png("\x89PNG\r\n\x1a\n-linked-", 17);
    // The length has to be given, since the data holds zero bytes: taken as a C string it would
    // end after the first 4 of its 19 bytes.
    const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00-linked-", 19);
    QTest::newRow("png") << "pics/linked.png" << png << qint64(0) << true;
    QTest::newRow("jpeg with a blank") << "pics/my photo.jpg" << jpeg << qint64(0) << true;
    QTest::newRow("png named .txt") << "pics/picture.txt" << png << qint64(0) << true;
    QTest::newRow("text named .png") << "pics/notes.png" << QByteArray("plain words") << qint64(0) << false;
    QTest::newRow("script named .gif") << "pics/run.gif" << QByteArray("<script>x()</script>") << qint64(0)
                                       << false;
    QTest::newRow("empty file") << "pics/empty.png" << QByteArray() << qint64(0) << false;
    // One byte over the limit is refused, and the row of exactly kMaxLinkedPictureBytes is served,
    // so the limit itself is still allowed.
    QTest::newRow("picture too large") << "pics/huge.png" << png << ZNoteReply::kMaxLinkedPictureBytes + 1
                                       << false;
    QTest::newRow("largest picture") << "pics/large.png" << png << ZNoteReply::kMaxLinkedPictureBytes << true;
    // The folder was made by the rows before this one, which write their files into it; they share
    // the application folder.
    QTest::newRow("a folder") << "pics" << QByteArray() << qint64(0) << false;
}

// A picture a note links by its absolute path reaches the page (the page
// turns "/path/pic.png" into note://<host>/path/pic.png); no other file does.
void TestZNetworkAccessManager::linkedLocalPictures()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(bool, served);

    const QString path = appDir() + QStringLiteral("/linked/") + file;
    if (file != QLatin1String("pics")) {
        QVERIFY(writeFile(path, bytes));
        // Growing the file fills it with zeros after the picture's first bytes, so its beginning
        // still looks like a PNG and its size alone decides.
        if (size > 0)
            QVERIFY(QFile::resize(path, size));
    }
    const QString url = QStringLiteral("note://tolvarnote") + QUrl::fromLocalFile(path).path(QUrl::FullyEncoded);
    Fetch fetch(*m_manager, QUrl(url), 1 << 20);
    QVERIFY(qobject_cast<ZNoteReply*>(fetch.reply));
    QCOMPARE(fetch.reply->error(), QNetworkReply::NoError);
    if (!served) {
        QVERIFY(fetch.body.isEmpty());
        // A file that is no acceptable picture is answered like a URL that names nothing, without
        // a length of 0 that would tell that a file is there.
        QVERIFY(!fetch.reply->header(QNetworkRequest::ContentLengthHeader).isValid());
        return;
    }
    QCOMPARE(fetch.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
             size > 0 ? size : qint64(bytes.size()));
    // For a grown file just the start is compared with the row's bytes, and the size check below
    // covers the rest.
    QVERIFY(fetch.body.startsWith(bytes));
    QCOMPARE(qint64(fetch.body.size()), size > 0 ? size : qint64(bytes.size()));
}

// The manager answers GET requests for note: URLs itself and leaves the rest to Qt. The type of
// the reply shows who answered, and the emoticon used exists, so the errors come from the
// operation and not from the file.
void TestZNetworkAccessManager::otherSchemesAndOperations()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

    // Other schemes are Qt's: a local file is read by Qt's own reply.
    const QString plain = appDir() + QStringLiteral("/assets/emoticon/smile.gif");
    Fetch file(*m_manager, QUrl::fromLocalFile(plain));
    QVERIFY(!qobject_cast<ZNoteReply*>(file.reply));
    QCOMPARE(file.body, QByteArray("GIF89a-smile"));

    // Other operations on note: URLs are Qt's too, which knows no such scheme.
    Fetch head(*m_manager, QUrl(QStringLiteral("note://tolvarnote/emoticon/smile.gif")), 4096,
               QNetworkAccessManager::HeadOperation);
    QVERIFY(!qobject_cast<ZNoteReply*>(head.reply));
    QCOMPARE(head.reply->error(), QNetworkReply::ProtocolUnknownError);

    QNetworkReply* post = m_manager->post(QNetworkRequest(QUrl(QStringLiteral("note://tolvarnote/emoticon/smile.gif"))),
                                          QByteArray("data"));
    QVERIFY(!qobject_cast<ZNoteReply*>(post));
    QSignalSpy finished(post, &QNetworkReply::finished);
    // The reply may have finished before the spy was connected, and waiting for a signal already
    // sent would run into the timeout, so the state is asked first.
    QVERIFY(post->isFinished() || finished.wait(5000));
    QCOMPARE(post->error(), QNetworkReply::ProtocolUnknownError);
    // The reply belongs to the caller; without this it would stay until m_manager is deleted.
    delete post;
}

// The new manager takes the cookie jar, the cache and the proxy settings of the one it replaces.
// No request is sent, so the proxy address need not answer.
void TestZNetworkAccessManager::takesOverOldManager()
{
    QNetworkAccessManager old;
    auto* jar = new QNetworkCookieJar;
    old.setCookieJar(jar);
    auto* cache = new QNetworkDiskCache;
    cache->setCacheDirectory(appDir() + QStringLiteral("/cache"));
    old.setCache(cache);
    old.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 3128));

    {
        // The inner block makes the new manager go before the old one, and the jar, being its
        // child, goes with it.
        ZNetworkAccessManager manager(&old);
        QCOMPARE(manager.cookieJar(), jar);
        QCOMPARE(manager.cache(), cache);
        QCOMPARE(manager.proxy().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(manager.proxy().port(), quint16(3128));
        // The jar and the cache now belong to the new manager.
        QCOMPARE(jar->parent(), &manager);
        // The old manager still points to the jar that is about to be deleted, so it gets another
        // one while the first is alive. Qt deletes a replaced jar just when it is the manager's
        // own child, so this does not take the jar from the new manager.
        old.setCookieJar(new QNetworkCookieJar(&old));
    }
    // With no manager to take over from, Qt's defaults hold: a cookie jar is made when first asked
    // for, and there is no cache.
    ZNetworkAccessManager alone;
    QVERIFY(alone.cookieJar());
    QCOMPARE(alone.cache(), nullptr);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestZNetworkAccessManager)
#include "tst_znetworkaccessmanager.moc"

/*
 * Checks two things: keyword search over a small store, and the preview text that bodyDigest makes
 * from a page. initTestCase creates the store in a temporary directory and fills it with
 * categories and notes by SQL and with tags through the store; the search tests then compare what
 * queryByKeyword returns with those rows. QtTest runs the slots in the order they are declared,
 * and later search tests add rows of their own. The digest tests use none of these rows: they take
 * Qt's own reading of the whole page as the reference, and some watch through observers how much
 * work ZPageDigest does.
 */
#include "storefixture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotetag.h"
#include "zpagedigest.h"
#include "zpinyin.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocumentFragment>

using StoreFixture::Db;

// Keyword search of categories and tags by name and pinyin initials, and of
// notes by title and text; typed text is matched literally and never changes
// a statement.
class TestZKeyword : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void search_data();
    void search();
    void prefixLimitCountsRows();
    void notesNewestFirstAndBounded();
    void digestOfLongPages_data();
    void digestOfLongPages();
    void digestOfRandomPages();
    void digestOfHostilePages_data();
    void digestOfHostilePages();
    void digestOfScannedPages_data();
    void digestOfScannedPages();

private:
    void addCategory(const QString& name, bool withAbbr = true);
    void addNote(const QString& title, const QString& digest, int contentType = ZNOTE_TYPE_ZNF,
                 const QString& content = QString(), int noteflag = 0,
                 const QString& modified = QStringLiteral("2026-01-01 10:00:00"));
    void addTag(const QString& name);
    QStringList found(const QString& keyword, int things);

    // Holds the store file and is removed with the test object, after cleanupTestCase has deleted
    // m_db and m_store.
    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    Db* m_db = nullptr;
    // Counts the categories and notes added together and is raised before each use, which keeps
    // every uid different: the eleven categories of initTestCase take c1 to c11, so its first note
    // is n12.
    int m_rows = 0;
};

void TestZKeyword::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/S")));
    const QString file = m_dir.path() + QStringLiteral("/S/index.zns");
    m_store = new ZNoteStore;
    QVERIFY(StoreFixture::createStore(*m_store, file));
    QVERIFY(m_store->loadDb());
    // The file must exist before m_db opens it. The categories and notes are written after loadDb,
    // so a search that finds them cannot be answering from what loadDb read.
    m_db = new Db(file, QStringLiteral("keyword-check"));

    // Some names are pairs: "100% done" with "1000 done", "a_b" with "axb". If % or _ in a keyword
    // worked as a wildcard, the second name of the pair would be found as well.
    for (const char* name : {"Work", "Homework", "工作笔记", "Bob's notes", "100% done", "1000 done", "a_b", "axb",
                             "c\\d", "cxd"})
        addCategory(QString::fromUtf8(name));
    // Stored without initials, so that a search has to find it by its name.
    addCategory(QStringLiteral("Unindexed"), false);
    addTag(QString::fromUtf8("读书"));
    addTag(QStringLiteral("Workout"));
    addTag(QStringLiteral("it's"));

    addNote(QStringLiteral("Shopping list"), QStringLiteral("Milk and Bread for the weekend"));
    // The digest is empty and the word sits in the content, so the search for "tent" has to look
    // at the body of a plain text note.
    addNote(QStringLiteral("Trip"), QString(), ZNOTE_TYPE_TEXT, QStringLiteral("pack the TENT and boots"));
    // Has "bread" in both title and digest but noteflag 1. The search for "BREAD" expects
    // "Shopping list" alone, so a note with this flag must stay out of the results.
    addNote(QStringLiteral("Old bread"), QStringLiteral("bread"), ZNOTE_TYPE_ZNF, QString(), 1);
    addNote(QString::fromUtf8("读书笔记"), QString::fromUtf8("今天读了一本书"));
    // Here "span" occurs in the content as a tag but not in the digest, and searching for it must
    // find nothing.
    addNote(QStringLiteral("Markup"), QStringLiteral("plain words"), 0, QStringLiteral("<span>plain words</span>"));
    addNote(QStringLiteral("Workplan"), QStringLiteral("monday"));
}

void TestZKeyword::addNote(const QString& title, const QString& digest, int contentType, const QString& content,
                           int noteflag, const QString& modified)
{
    QSqlQuery query(m_db->db());
    query.prepare(QStringLiteral("insert into note (uid,contenttype,content,title,categoryId,digest,style,noteflag,"
                                 "modifytime) values(?,?,?,?,?,?,'{}',?,?)"));
    query.addBindValue(QStringLiteral("n%1").arg(++m_rows));
    query.addBindValue(contentType);
    // A null QString would be bound as SQL NULL. The default content and the QString() given as a
    // digest are null, so both are turned into empty text.
    query.addBindValue(content.isNull() ? QStringLiteral("") : content);
    query.addBindValue(title);
    query.addBindValue(m_store->getRootCategory()->getUid());
    query.addBindValue(digest.isNull() ? QStringLiteral("") : digest);
    query.addBindValue(noteflag);
    query.addBindValue(modified);
    // A failed QVERIFY returns from this helper and not from its caller, which goes on with its
    // next row while the test is already marked as failed.
    QVERIFY(query.exec());
}

void TestZKeyword::cleanupTestCase()
{
    // Both pointers start as null and deleting null does nothing, so this also works when
    // initTestCase stopped before setting them.
    delete m_db;
    delete m_store;
}

void TestZKeyword::addCategory(const QString& name, bool withAbbr)
{
    QSqlQuery query(m_db->db());
    query.prepare(QStringLiteral("insert into category (uid,parentUid,name,seq,flag,nameabbr) values(?,?,?,?,0,?)"));
    query.addBindValue(QStringLiteral("c%1").arg(++m_rows));
    query.addBindValue(m_store->getRootCategory()->getUid());
    query.addBindValue(name);
    query.addBindValue(m_rows);
    // A null string variant is bound as SQL NULL, which leaves the row without initials. Otherwise
    // the initials come from getPinyin, as for "gzbj" in the search rows.
    query.addBindValue(withAbbr ? QVariant(getPinyin(name)) : QVariant(QVariant::String));
    QVERIFY(query.exec());
}

void TestZKeyword::addTag(const QString& name)
{
    // Unlike categories and notes, tags go in through the store and not by SQL, and they do not
    // advance m_rows.
    ZNoteTag* tag = new ZNoteTag;
    tag->setName(name);
    tag->setStore(m_store);
    QVERIFY(m_store->insertTag(tag));
}

// "c:" or "t:" and the name of each result, in result order.
QStringList TestZKeyword::found(const QString& keyword, int things)
{
    QStringList names;
    // The prefix comes from the real class of each result. An object of another class becomes "?",
    // which no expected list holds, so it makes the comparison fail.
    for (ZThing* thing : m_store->queryByKeyword(keyword, things)) {
        if (qobject_cast<ZNoteCategory*>(thing))
            names << QStringLiteral("c:") + thing->getName();
        else if (qobject_cast<ZNoteTag*>(thing))
            names << QStringLiteral("t:") + thing->getName();
        else if (qobject_cast<ZNote*>(thing))
            names << QStringLiteral("n:") + thing->getName();
        else
            names << QStringLiteral("?");
    }
    return names;
}

void TestZKeyword::search_data()
{
    QTest::addColumn<QString>("keyword");
    // A sum of bits that selects what is searched: 1 for notes, 2 for categories, 4 for tags. So 6
    // means categories and tags, 7 all three, and 8 none of them.
    QTest::addColumn<int>("things");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("wo: both, once each") << "wo" << 2 << QStringList{"c:Work", "c:Homework"};
    QTest::newRow("ome: substring step adds nothing twice") << "ome" << 2 << QStringList{"c:Homework"};
    QTest::newRow("case of ASCII letters ignored") << "WORK" << 2 << QStringList{"c:Work", "c:Homework"};
    QTest::newRow("categories then tags") << "work" << 6 << QStringList{"c:Work", "c:Homework", "t:Workout"};
    QTest::newRow("tags only") << "work" << 4 << QStringList{"t:Workout"};
    QTest::newRow("notes only") << "work" << 1 << QStringList{"n:Workplan"};
    QTest::newRow("categories, tags, notes") << "work" << 7
                                             << QStringList{"c:Work", "c:Homework", "t:Workout", "n:Workplan"};
    QTest::newRow("note by its text, any case") << "BREAD" << 1 << QStringList{"n:Shopping list"};
    QTest::newRow("note by title") << "shop" << 15 << QStringList{"n:Shopping list"};
    QTest::newRow("plain text note by its body") << "tent" << 1 << QStringList{"n:Trip"};
    QTest::newRow("markup is not text") << "span" << 1 << QStringList();
    QTest::newRow("note by Chinese characters") << QString::fromUtf8("读了") << 1
                                                << QStringList{QString::fromUtf8("n:读书笔记")};
    // These letters are the pinyin initials of the note titled 读书笔记. Initials find categories and
    // tags, but must not find a note.
    QTest::newRow("note not by initials") << "dsbj" << 1 << QStringList();
    QTest::newRow("notes not searched without bit 1") << "bread" << 6 << QStringList();
    // Put into a statement unquoted, this text would make its condition true for every row. As
    // literal text it occurs in no note, so nothing is expected.
    QTest::newRow("quote in notes") << "' or '1'='1" << 1 << QStringList();
    QTest::newRow("percent literal in notes") << "%" << 1 << QStringList();
    QTest::newRow("no selected kind, 8") << "work" << 8 << QStringList();
    QTest::newRow("category by initials") << "gzbj" << 2 << QStringList{QString::fromUtf8("c:工作笔记")};
    QTest::newRow("category by characters") << QString::fromUtf8("工作") << 2 << QStringList{QString::fromUtf8("c:工作笔记")};
    QTest::newRow("tag by initials") << "ds" << 4 << QStringList{QString::fromUtf8("t:读书")};
    QTest::newRow("tag not by characters") << QString::fromUtf8("读书") << 4 << QStringList();
    QTest::newRow("row without initials by name") << "unind" << 2 << QStringList{"c:Unindexed"};
    QTest::newRow("quote") << "b's" << 6 << QStringList{"c:Bob's notes"};
    QTest::newRow("quote in a tag") << "'" << 4 << QStringList{"t:it's"};
    QTest::newRow("statement text") << "' or '1'='1" << 6 << QStringList();
    // As a wildcard, "0%" would also match "1000 done", which has a 0 followed by more text.
    QTest::newRow("percent literal") << "0%" << 2 << QStringList{"c:100% done"};
    QTest::newRow("percent alone") << "%" << 2 << QStringList{"c:100% done"};
    QTest::newRow("underscore literal") << "a_b" << 2 << QStringList{"c:a_b"};
    QTest::newRow("escape character literal") << "c\\d" << 2 << QStringList{"c:c\\d"};
    QTest::newRow("no match") << "zzz" << 6 << QStringList();
}

void TestZKeyword::search()
{
    QFETCH(QString, keyword);
    QFETCH(int, things);
    QFETCH(QStringList, expected);

    QStringList result = found(keyword, things);
    // Within a statement the database decides the order; categories always
    // come before tags, tags before notes.
    const QString kinds = QStringLiteral("ctn");
    for (int i = 1; i < result.size(); ++i)
        QVERIFY2(kinds.indexOf(result.at(i - 1).at(0)) <= kinds.indexOf(result.at(i).at(0)), qPrintable(result.join(',')));
    // Sorting must wait until the order of kinds has been checked, since it groups the names by
    // their prefix and would hide a wrong order. After it the lists still differ if a result is
    // missing, extra or listed twice.
    std::sort(result.begin(), result.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(result, expected);
}

void TestZKeyword::prefixLimitCountsRows()
{
    // An empty keyword: every category with initials, up to ten rows of the
    // name step (rows without initials among them), then every tag.
    const QStringList all = found(QString(), 6);
    const QStringList categories = all.filter(QRegularExpression(QStringLiteral("^c:")));
    for (const char* name : {"Work", "Homework", "工作笔记", "Bob's notes", "100% done", "1000 done", "a_b", "axb",
                             "c\\d", "cxd"})
        QVERIFY2(categories.contains(QStringLiteral("c:") + QString::fromUtf8(name)), name);
    // Ten of the added categories have initials and "Unindexed" has none. The lower bound allows
    // for the name step stopping before it reaches "Unindexed"; the upper one leaves room for one
    // category this test did not add.
    QVERIFY(categories.size() >= 10 && categories.size() <= 12);
    QCOMPARE(all.mid(0, categories.size()), categories);
    // Exactly the three tags of initTestCase, so a tag added there or in an earlier test changes
    // this number.
    QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^t:"))).size(), 3);
    // A set drops repeats, so equal sizes mean that no result was listed twice, although a
    // category can be met by its initials and again by its name.
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), all.size());

    // Twelve more names with the same beginning: all found by initials,
    // while the name step stops after ten rows.
    for (int i = 0; i < 12; ++i)
        addCategory(QStringLiteral("Same %1").arg(i));
    QCOMPARE(found(QStringLiteral("same"), 2).size(), 12);
}

// Notes come most recently changed first, at most kKeywordNoteLimit of them.
void TestZKeyword::notesNewestFirstAndBounded()
{
    // Five more than the limit, so that the five oldest notes have to drop out.
    const int count = ZNoteStore::kKeywordNoteLimit + 5;
    const QDateTime start(QDate(2026, 2, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        // Note i is changed i minutes after 08:00, so "Diary 3" gets 08:03:00. The fields have a
        // fixed width and run from year to second, so sorting them as text also sorts them by
        // time.
        addNote(QStringLiteral("Diary %1").arg(i), QStringLiteral("a day"), ZNOTE_TYPE_ZNF, QString(), 0,
                start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    const QStringList diary = found(QStringLiteral("diary"), 1);
    QCOMPARE(diary.size(), ZNoteStore::kKeywordNoteLimit);
    QCOMPARE(diary.first(), QStringLiteral("n:Diary %1").arg(count - 1));
    QCOMPARE(diary.at(1), QStringLiteral("n:Diary %1").arg(count - 2));
    // count minus the limit is 5, so the last note kept is "Diary 5", and "Diary 0" to "Diary 4"
    // are cut off.
    QCOMPARE(diary.last(), QStringLiteral("n:Diary %1").arg(count - ZNoteStore::kKeywordNoteLimit));
}

void TestZKeyword::digestOfLongPages_data()
{
    QTest::addColumn<QString>("body");
    QString words;
    // Numbered paragraphs show where a preview starts and stops, and each also holds an inline
    // tag, a named reference and a numeric one.
    for (int i = 0; i < 3000; ++i)
        words += QStringLiteral("<p>word %1 <b>bold</b> &amp; &#x263A;</p>").arg(i);
    QTest::newRow("short page") << QStringLiteral("<p>few words</p>");
    QTest::newRow("long page of words") << words;
    QString styled;
    // Each span is 33 characters long and holds one blank, so 3000 of them put about 99,000
    // characters of markup ahead of the first word.
    for (int i = 0; i < 3000; ++i)
        styled += QStringLiteral("<span style=\"color: red\"> </span>");
    QTest::newRow("long markup before the words") << styled + words;
    // The <b> belongs to the content of the style sheet and is no element of the page.
    QTest::newRow("a style sheet longer than a piece")
        << QStringLiteral("<style>") + QString(20000, QLatin1Char('a')) + QStringLiteral("<b></style>") + words;
    // The paragraph inside the comment looks like markup with text, but "hidden" is no part of the
    // page's text.
    QTest::newRow("a comment holding tags across a piece")
        << QStringLiteral("<p>start</p><!--") + QString(5000, QLatin1Char('x')) + QStringLiteral("<p>hidden</p>-->")
               + words;
    QTest::newRow("a picture given in its page")
        << QStringLiteral("<img src=\"data:image/png;base64,") + QString(50000, QLatin1Char('A'))
               + QStringLiteral("\">") + words;
    // The long run has no tag inside it, so there is no element border at which it could be
    // divided. It also mixes references, a tab and hard blanks, which have to come out as they do
    // from the whole page.
    QTest::newRow("long text in one element")
        << QStringLiteral("<div>") + QStringLiteral("word &amp; &#x263A;\tw\u00f6rd&nbsp;").repeated(2000)
               + QStringLiteral("</div>");
    QTest::newRow("no tags at all") << QString(30000, QLatin1Char('t'));
    // A page without a single word: the preview must still equal the start of what Qt gives for
    // it.
    QTest::newRow("only markup") << QString(styled + styled);
}

// The preview text a page is searched by: the start of its text, as the
// whole page gives it, however long the page and wherever its markup ends.
void TestZKeyword::digestOfLongPages()
{
    QFETCH(QString, body);
    // The reference is slow but simple: parse everything, then keep 500 characters. The comparison
    // is exact, so blanks and line breaks must agree as well as words.
    const QString whole = QTextDocumentFragment::fromHtml(body).toPlainText().left(500);
    QCOMPARE(ZNoteStore::bodyDigest(body, ZNOTE_TYPE_ZNF), whole);
    // As plain text the same body comes back unchanged: its tags stay, and it is not cut at 500
    // characters.
    QCOMPARE(ZNoteStore::bodyDigest(body, ZNOTE_TYPE_TEXT), body);
}

// Pages of random markup: the preview text is the start of the whole
// page's text, whatever tables or stray table parts come after it.
void TestZKeyword::digestOfRandomPages()
{
    // Table parts appear without a table, and <b> and </b> in no matching order, so most of what
    // is built is badly formed.
    const QStringList parts{QStringLiteral("<td>"), QStringLiteral("</td>"), QStringLiteral("<tr>"),
                            QStringLiteral("<th>"), QStringLiteral("<b>"),   QStringLiteral("</b>"),
                            QStringLiteral("<p>"),  QStringLiteral("<br>"),  QStringLiteral("&amp;"),
                            QStringLiteral(" ")};
    // The fixed seed gives the same 300 pages on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int page = 0; page < 300; ++page) {
        QString body;
        const int size = 2000 + random.bounded(20000);
        while (body.size() < size) {
            // About one step in three adds a word; the others add a random part. The loop stops
            // once the drawn size is reached, so a page may run over it by part of one piece.
            if (random.bounded(3) == 0)
                body += QStringLiteral(" word%1 ").arg(random.bounded(100000));
            else
                body += parts.at(random.bounded(parts.size()));
        }
        const QString whole = QTextDocumentFragment::fromHtml(body).toPlainText().left(500);
        // QVERIFY2 is used in place of QCOMPARE so that a failure prints the start of the page
        // that caused it.
        QVERIFY2(ZNoteStore::bodyDigest(body, ZNOTE_TYPE_ZNF) == whole, qPrintable(body.left(2000)));
    }
}

void TestZKeyword::digestOfHostilePages_data()
{
    // The test puts its 300 words between these two, so "before" is what has to be passed to reach
    // the words and "after" is what follows them.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // 200,000 repeats of seven characters make 1.4 million characters without a word.
    QTest::newRow("empty elements") << QStringLiteral("<b></b>").repeated(200000) << QString();
    QTest::newRow("empty paragraphs") << QStringLiteral("<p></p>").repeated(200000) << QString();
    // The end tags come after the words, so the words themselves lie 20,000 elements deep.
    QTest::newRow("deep nesting") << QStringLiteral("<div>").repeated(20000) << QStringLiteral("</div>").repeated(20000);
    QTest::newRow("deep inline nesting") << QStringLiteral("<b><i>").repeated(10000) << QString();
    // The cell is never closed, and the text after the words is twice kMaxPiece long, so the cell
    // cannot fit into one piece.
    QTest::newRow("a long stray cell") << QStringLiteral("<td>") << QStringLiteral("x ").repeated(ZPageDigest::kMaxPiece);
    // No </i> has an open element to close, so each <b> stays open and the nesting grows to 20,000
    // although the page has as many end tags as start tags.
    QTest::newRow("stray end tags") << QStringLiteral("<b></i>").repeated(20000) << QString();
    QTest::newRow("repeated page and empty elements")
        << QStringLiteral("<body><col><input><option>").repeated(3000) << QString();
    QTest::newRow("many pictures") << QStringLiteral("<img src=\"a.png\">").repeated(20000) << QString();
    // Elements whose content is no text, each read to its end tag outside
    // comments.
    QTest::newRow("empty style sheets") << QStringLiteral("<style></style>").repeated(64000) << QString();
    QTest::newRow("empty scripts") << QStringLiteral("<script></script>").repeated(64000) << QString();
    QTest::newRow("empty titles") << QStringLiteral("<title></title>").repeated(64000) << QString();
    // The single comment stands at the very end. A scan that looked for the next comment afresh at
    // each script would run through the rest of the page 30,000 times.
    QTest::newRow("empty scripts, a comment at the end")
        << QStringLiteral("<script></script>").repeated(30000) << QStringLiteral("<!-- c -->");
    QTest::newRow("scripts among comments")
        << QStringLiteral("<script></script><!-- c --><title></title>").repeated(30000) << QString();
    // The first half has a comment in every style sheet and the second half has none, so the scan
    // meets both cases in one page.
    QTest::newRow("comments in style sheets") << QStringLiteral("<style><!-- c --></style>").repeated(30000)
                                              << QStringLiteral("<style></style>").repeated(30000);
}

namespace {

// How deep the parser nests the elements of a page of plain tags: an end
// tag closes the nearest open element of its name and those inside it; one
// of no open element is ignored.
int parsedNesting(const QString& page)
{
    // The first capture is "/" for an end tag and the second is the name. Only lower-case names
    // match, as the pages built here use; a comment is skipped because "!" is no letter.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)[^>]*>"));
    QStringList open;
    int deepest = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(2);
        // These four are left out of the count, so a run of them does not raise the result, closed
        // or not.
        if (name == QLatin1String("br") || name == QLatin1String("p") || name == QLatin1String("td")
            || name == QLatin1String("img"))
            continue;
        if (match.captured(1).isEmpty())
            open.append(name);
        else if (open.contains(name))
            open.erase(open.begin() + open.lastIndexOf(name), open.end());
        deepest = qMax(deepest, open.size());
    }
    return deepest;
}

} // namespace

// Markup that would cost the page parser far more than the page's size, or
// time growing with the square of its nesting: the parser is never handed
// more than a bounded piece, the scans of the markup read the page a few
// times at most, and the preview still holds the page's words.
void TestZKeyword::digestOfHostilePages()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QString words;
    // Each round gives at least 13 characters of text ("word0 bold & "), so 300 of them go far
    // beyond 500 and the preview ends before it reaches "after".
    for (int i = 0; i < 300; ++i)
        words += QStringLiteral("word%1 <b>bold</b> &amp; ").arg(i);
    int tags = 0;
    int depth = 0;
    int length = 0;
    int nesting = 0;
    int pictures = 0;
    const QString page = before + words + after;
    // The parser may be handed more than one piece for a page, so the largest value of each
    // measure is kept. The lambda refers to local variables, so the observer must be taken off
    // before this function returns.
    ZPageDigest::setParseObserver([&](int t, int d, int l) {
        tags = qMax(tags, t);
        depth = qMax(depth, d);
        length = qMax(length, l);
        // A piece handed to the parser is the start of the page.
        nesting = qMax(nesting, parsedNesting(page.left(l)));
        pictures = qMax(pictures, page.left(l).count(QLatin1String("<img")));
    });
    // Stays at -1 if the scan observer is never called, and the check for read >= 0 then fails.
    qint64 read = -1;
    ZPageDigest::setScanObserver([&](qint64 r) { read = r; });
    const QString digest = ZNoteStore::bodyDigest(page, ZNOTE_TYPE_ZNF);
    // Both observers go before the first check, because a failing QVERIFY2 returns at once and
    // would leave them pointing at variables that no longer exist.
    ZPageDigest::setParseObserver(nullptr);
    ZPageDigest::setScanObserver(nullptr);
    // The bound grows with the page: 1.4 million characters allow a little over 11.2 million read.
    // A scan that starts again for each element would soon exceed it. The product is taken in 64
    // bits.
    QVERIFY2(read >= 0 && read <= 8 * qint64(page.size()),
             qPrintable(QStringLiteral("%1 read of %2").arg(read).arg(page.size())));
    // These measures stay 0 when the parser is not called at all, so a page read without it passes
    // here and is judged by its words further down.
    QVERIFY2(tags <= ZPageDigest::kMaxTags, qPrintable(QString::number(tags)));
    QVERIFY2(depth <= ZPageDigest::kMaxDepth, qPrintable(QString::number(depth)));
    // This is the test's own count over the same text, so a depth that ZPageDigest reports too low
    // is still noticed.
    QVERIFY2(nesting <= ZPageDigest::kMaxDepth, qPrintable(QString::number(nesting)));
    QVERIFY2(pictures <= ZPageDigest::kMaxPictures, qPrintable(QString::number(pictures)));
    QVERIFY2(length <= ZPageDigest::kMaxPiece, qPrintable(QString::number(length)));
    QVERIFY2(digest.size() > 400 && digest.size() <= 500, qPrintable(digest));
    // Its words are the words the page starts with (the last may be cut).
    QStringList found = digest.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The cut at 500 characters can fall inside a word, so the last one cannot be compared.
    found.removeLast();
    const QStringList expected = QTextDocumentFragment::fromHtml(words).toPlainText().split(
        QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Compares as many leading words as the preview holds. Blanks are left out of it, unlike in
    // digestOfLongPages, where the text has to match exactly.
    QCOMPARE(found, expected.mid(0, found.size()));
}

void TestZKeyword::digestOfScannedPages_data()
{
    // Rows carry no expected text: the test takes it from Qt's reading of the same page.
    QTest::addColumn<QString>("markup");
    QTest::newRow("references") << QStringLiteral("<p>a &amp; b &lt;i&gt; caf&eacute; &#x263A; &quot;q&quot;</p>");
    QTest::newRow("comments") << QStringLiteral("<p>one<!-- c -- > <b>x</b> -->two</p>three");
    // The script holds its end tag in two halves, which must not end it, and the style tags are in
    // capitals, so names have to match in any case.
    QTest::newRow("script and style") << QStringLiteral("<p>one<script>a = '</scr' + 'ipt>';</script>two"
                                                        "<STYLE>p { }</STYLE>three</p>");
    QTest::newRow("declaration") << QStringLiteral("<p>one<![CDATA[ x ]]>two<!DOCTYPE html>three</p>");
    QTest::newRow("self-closed script") << QStringLiteral("<p>one<script src='a.js'/>two three</p>");
    QTest::newRow("self-closed style") << QStringLiteral("<p>one<style />two three</p>");
    QTest::newRow("self-closed title") << QStringLiteral("<p>one<title/>two three</p>");
    QTest::newRow("end tag of a longer name") << QStringLiteral("<p>one<script>x</scripts>hidden</script>two"
                                                                "<style>y</style-x>unseen</style>three</p>");
    QTest::newRow("end tag inside a comment") << QStringLiteral("<p>one<script>a<!-- </script> --></script>two"
                                                                "<style>b<!-- </style> -->c</style>three</p>");
    QTest::newRow("comment left open in a script") << QStringLiteral("<p>one<script>if (a<!--b) x();</script>two</p>");
}

// A page the parser is never handed (nested too deep): its plain scan
// holds the words the whole page's text holds, no more and no fewer.
void TestZKeyword::digestOfScannedPages()
{
    QFETCH(QString, markup);
    // The spans are never closed, so the page is past the allowed depth before the markup under
    // test begins.
    const QString page = QStringLiteral("<span>").repeated(ZPageDigest::kMaxDepth + 1) + markup;
    bool parsed = false;
    ZPageDigest::setParseObserver([&](int, int, int) { parsed = true; });
    const QString digest = ZNoteStore::bodyDigest(page, ZNOTE_TYPE_ZNF);
    ZPageDigest::setParseObserver(nullptr);
    // Without this check a row could pass through the parser and say nothing about the plain scan.
    QVERIFY(!parsed);
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Whole word lists are compared, not just their start. That works because the text of each row
    // is far shorter than the 500 characters a preview keeps.
    QCOMPARE(digest.split(blanks, Qt::SkipEmptyParts),
             QTextDocumentFragment::fromHtml(page).toPlainText().split(blanks, Qt::SkipEmptyParts));
}

QTEST_GUILESS_MAIN(TestZKeyword)
#include "tst_zkeyword.moc"

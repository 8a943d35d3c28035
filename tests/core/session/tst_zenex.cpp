/*
 * Feeds made-up export files to ZNoteImporter::importEverNoteFile and checks what reaches the
 * store: note and tag rows, archive entries, log lines and the signals sent. The enexImported
 * report has four values: notes imported, notes left out, the reasons as text, and whether the
 * file was cut. A few slots call the body converter, ZEnMediaRewriter or ZEnexFeed directly. The
 * text and note bounds are static in the importer, so a test that sets one has to put it back to 0
 * before the next test runs.
 */
#include "zenexfeed.h"
#include "zenmediarewriter.h"
#include "importfixture.h"

#include "znotetag.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QXmlStreamReader>

#include <cstring>
#include <utility>

// ENEX import: notes, bodies, tags and pictures of an exported notebook,
// and files that try to read elsewhere or to blow up.
class TestZEnex : public ImportTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once, before the first slot. The archive handler made here is static and is kept
        // for the whole run; it is what later lets readFile open a path that goes on inside a .znf
        // archive.
        setUpImport();
        // The stores live in a temporary folder and nothing here looks at
        // syncs: thousands of them would only wait on a busy disk.
        ZNoteStoreWriter::setDiskSyncs(false);
    }
    // Qt Test calls init and cleanup around each data row, not just around each slot, so a row
    // never sees the log lines or notes of the row before it. A slot that imports several times
    // works on one store throughout.
    void init() { startImportTest(QStringLiteral("enex-own")); }
    void cleanup() { endImportTest(); }

    void convertEnmedia2Img_data();
    void convertEnmedia2Img();
    void bodiesWrittenWithoutTree_data();
    void bodiesWrittenWithoutTree();
    void entityAtPieceEdge();
    void convertKeepsDocumentText_data();
    void convertKeepsDocumentText();
    void notebook();
    void refused();
    void notXml();
    void externalEntity();
    void entityBomb();
    void entitySum();
    void nestedTitles();
    void deepBody_data();
    void deepBody();
    void errorsReported_data();
    void errorsReported();
    void deepParts_data();
    void deepParts();
    void undeclaredEntityDeep_data();
    void undeclaredEntityDeep();
    void deepBodyNotIndented();
    void manyTags();
    void resourceBytes_data();
    void resourceBytes();
    void refusedNoteLeavesNoTags();
    void textBound_data();
    void textBound();
    void longTextsLetGo_data();
    void longTextsLetGo();
    void longMarkupEndsReading_data();
    void longSectionWhole_data();
    void carriageReturnBytesKept();
    void longSectionWhole();
    void longMarkupEndsReading();
    void longTextWhole_data();
    void longTextWhole();
    void cutFile_data();
    void cutFile();
    void readError();
    void plainContent_data();
    void plainContent();
    void surrogateAtPieceEdge_data();
    void surrogateAtPieceEdge();
    void partsAroundTheTitle_data();
    void partsAroundTheTitle();
    void resourcesTogetherBounded();
    void bodyWordsFound_data();
    void bodyWordsFound();
    void notesInNotesLeftOut_data();
    void notesInNotesLeftOut();
    void leftOutNotesNamed_data();
    void leftOutNotesNamed();
    void cutFirstNote_data();
    void cutFirstNote();
    void tasksAndResourcesShown_data();
    void tasksAndResourcesShown();
    void noNotes_data();
    void noNotes();

private:
    QString writeEnex(const QByteArray& text)
    {
        // folder() numbers its folders, so several imports in one slot get a file each. The bytes
        // go to disk as given, which lets callers pass UTF-16 text or broken UTF-8.
        const QString path = folder(QStringLiteral("enex")) + QStringLiteral("/export.enex");
        writeFile(path, text);
        return path;
    }
    // The notes of the store's root category, by title.
    QMap<QString, ZNote*> importedNotes()
    {
        // The map sorts its keys, so expected title lists are written in alphabetical order
        // (After, Before, Middle), not in the order of the file. Two notes of one title would fall
        // together here; the counts in the report tell them apart.
        QMap<QString, ZNote*> notes;
        for (ZNote* note : m_store->fetchNoteList(m_store->getRootCategory()))
            notes.insert(note->getName(), note);
        return notes;
    }
    // A file of three notes, "Before", the note of middle and "After",
    // behind a document type whose internal subset holds what could be
    // taken for markup or a quote.
    static QByteArray threeNotes(const QByteArray& middle)
    {
        // The comment in the document type holds "]>", a CDATA opener and a lone apostrophe, the
        // attribute default holds "]]>" and an apostrophe, and the instruction holds "]]>" and a
        // double quote. A scanner that takes one of these for the end, or for an open quote, is
        // out of step before the first note. Before and After share the tag t, so importing both
        // adds one tag row.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE en-export [<!-- ]> <![CDATA[ ' --><!ATTLIST note kind CDATA \"]]> '\"><?pi ]]> \" ?>]>\n"
               "<en-export><note><title>Before</title><content><![CDATA[<en-note><p>before</p></en-note>]]></content>"
               "<tag>t</tag></note>\n<note>" + middle + "</note>\n"
               "<note><title>After</title><content><![CDATA[<en-note><p>after</p></en-note>]]></content>"
               "<tag>t</tag></note></en-export>\n";
    }
    // Imports file with one text bound; the report's figures.
    QList<QVariant> importBounded(const QString& path, qint64 bound)
    {
        // The bound is static and would reach into later tests, so it goes back to 0 before either
        // return. The empty list stands for an import that failed or did not report exactly once;
        // callers check for four values, or read with value(), before they rely on an index.
        ZNoteImporter::setEnexTextBound(bound);
        ZNoteImporter importer;
        QSignalSpy report(&importer, &ZNoteImporter::enexImported);
        const int result = importer.importEverNoteFile(path, m_store->getRootCategory());
        ZNoteImporter::setEnexTextBound(0);
        if (result != 0 || report.count() != 1)
            return {};
        return report.first();
    }
    QStringList tagNames(ZNote* note)
    {
        QStringList names;
        for (ZNoteTag* tag : m_store->getNoteTagList(note))
            names << tag->getName();
        // Sorted, so that a comparison does not depend on the order in which the store hands out a
        // note's tags.
        names.sort();
        return names;
    }
};

void TestZEnex::convertEnmedia2Img_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("present"); // empty: the text comes back unchanged
    QTest::addColumn<QStringList>("absent");

    // These texts must be gone after a conversion: the old tag name and the two attributes that do
    // not carry over. Rows with empty lists take the other branch of the test, where the text has
    // to come back unchanged.
    const QStringList gone{"en-media", "hash=", "type="};
    // One element shows the whole rewriting: en-media becomes img, the hash ab12 becomes
    // src="ab12.jpg", and type is dropped. The suffix is .jpg even though the type says image/png.
    // The output is indented by one blank per level and ends in a line break.
    QTest::newRow("picture") << "<en-note><en-media hash=\"ab12\" type=\"image/png\"/></en-note>"
                             << QStringList{"<en-note>\n <img src=\"ab12.jpg\"/>\n</en-note>\n"} << gone;
    // Attributes other than hash and type stay. The width and the src are looked for as separate
    // pieces, so this row does not fix their order within the tag.
    QTest::newRow("width kept, two pictures")
        << "<div><en-media type=\"image/jpeg\" width=\"100\" hash=\"ff\"/><p><en-media hash=\"ee\"/></p></div>"
        << QStringList{"<div>\n <img ", "width=\"100\"", "src=\"ff.jpg\"", "<p>\n  <img src=\"ee.jpg\"/>\n </p>"}
        << gone;
    // XML itself knows just amp, lt, gt, quot and apos, so nbsp needs help from the converter: it
    // has to arrive as the character U+00A0, while &amp; stays escaped in the output.
    QTest::newRow("html entity") << QStringLiteral("<p>a&nbsp;b&amp;c<en-media hash=\"01\"/></p>")
                                 << QStringList{QStringLiteral("<p>a\u00a0b&amp;c<img src=\"01.jpg\"/>")}
                                 << gone + QStringList{"nbsp"};
    // Of "../../ab" just "ab" is left. The dots and slashes have to go because the value becomes
    // the name of an archive entry and a src, and must not lead to another folder.
    QTest::newRow("hash that is not hex") << "<p><en-media hash=\"../../ab\"/></p>"
                                          << QStringList{"<img src=\"ab.jpg\"/>"} << gone + QStringList{".."};
    // A document type that merely names an outside DTD is accepted and dropped from the output.
    // One that declares entities of its own, as in the next row, makes the converter give the
    // whole text back as it was.
    QTest::newRow("external DTD named only")
        << "<!DOCTYPE en-note SYSTEM \"http://example.invalid/enml2.dtd\"><en-note><en-media hash=\"aa\"/></en-note>"
        << QStringList{"<img src=\"aa.jpg\"/>"} << gone + QStringList{"DOCTYPE"};
    QTest::newRow("own declarations") << "<!DOCTYPE x [<!ENTITY e \"E\">]><x>&e;<en-media hash=\"aa\"/></x>"
                                      << QStringList() << QStringList();
    QTest::newRow("not xml") << "<p><en-media hash=\"aa\"></p>" << QStringList() << QStringList();
}

void TestZEnex::convertEnmedia2Img()
{
    QFETCH(QString, html);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The argument is compared with this copy after the call, so a converter that edits its input
    // in place is caught. It also makes the "unchanged" comparison below mean the text as it was
    // before the call.
    const QString before = html;
    ZNoteImporter importer;
    const QString result = importer.convertEnmedia2Img(html);
    QCOMPARE(html, before);
    if (present.isEmpty()) {
        QCOMPARE(result, html);
        return;
    }
    for (const QString& text : present)
        QVERIFY2(result.contains(text), qPrintable(result));
    for (const QString& text : absent)
        QVERIFY2(!result.contains(text), qPrintable(result));
}

void TestZEnex::bodiesWrittenWithoutTree_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("result");
    // The enumerators are copied into ints because the column is an int, and QFETCH insists on the
    // type the column was declared with.
    const int rewritten = ZEnMediaRewriter::Rewritten;
    const int unsupported = ZEnMediaRewriter::Unsupported;
    QTest::newRow("page of an export") << "<en-note><div>a <b>b</b><en-media hash=\"ab\" type=\"image/png\"/></div>"
                                          "<!--c--><![CDATA[d]]></en-note>" << rewritten;
    QTest::newRow("tag with line breaks, no blank in values")
        << "<en-note><div\n class=\"x\">a</div></en-note>" << rewritten;
    // This row and the one before it differ in the blank inside the attribute value. A line break
    // within the tag is accepted alone, but together with such a blank the text is handed back as
    // unsupported. convertKeepsDocumentText has a tag of this kind as well, and there the finished
    // conversion still has to be right.
    QTest::newRow("value with a blank in a tag with line breaks")
        << "<en-note><div\n class=\"x y\">a</div></en-note>" << unsupported;
    QTest::newRow("XML declaration") << "<?xml version=\"1.0\"?><en-note/>" << unsupported;
    QTest::newRow("processing instruction") << "<en-note><?pi x?></en-note>" << unsupported;
    QTest::newRow("undeclared entity") << "<en-note>&bogus;</en-note>" << unsupported;
    QTest::newRow("not closed") << "<en-note><div></en-note>" << unsupported;
    QTest::newRow("cut short") << "<en-note><div>" << unsupported;
    QTest::newRow("one letter, no element") << "x" << unsupported;
    // After the last element, blanks may follow but text may not: "trailing" makes the body
    // unsupported here, while the line break and blank of the next row pass.
    QTest::newRow("text after the last element") << "<en-note>a</en-note>trailing" << unsupported;
    QTest::newRow("blanks after the last element") << "<en-note>a</en-note>\n " << rewritten;
    // 600 levels exceed the limit of 512 that the test passes in. The result has its own value,
    // apart from Unsupported, so a caller can tell a body that is nested too deeply from one that
    // the document tree may still manage.
    QTest::newRow("deeper than allowed") << QStringLiteral("<a>").repeated(600) + QStringLiteral("</a>").repeated(600)
                                         << int(ZEnMediaRewriter::TooDeep);
}

// Bodies of what an export holds are written while they are read, without
// a document tree; anything else is left to the tree and nothing written.
void TestZEnex::bodiesWrittenWithoutTree()
{
    QFETCH(QString, html);
    QFETCH(int, result);
    // The marker text shows whether a refused rewrite wrote anything: out may change when the
    // result is Rewritten, and in the other cases it must still read "untouched".
    QString out = QStringLiteral("untouched");
    QCOMPARE(int(ZEnMediaRewriter::rewrite(html, 32, 512, &out)), result);
    if (result != ZEnMediaRewriter::Rewritten)
        QCOMPARE(out, QStringLiteral("untouched"));
}

// A body is read in pieces of a megabyte: an entity where one piece ends
// and the next begins comes out whole, without the document tree.
void TestZEnex::entityAtPieceEdge()
{
    const int piece = 1 << 20;
    const QString head = QStringLiteral("<en-note><p>");
    // The head is 12 characters long, so the entity begins at character 1,048,576 + shift. At
    // shift -3 the edge falls between "&nb" and "sp;", at 0 the entity opens the second piece, and
    // at -12 the edge lies inside the en-media tag behind it. The range thus cuts both the entity
    // and the start of the tag.
    for (int shift = -12; shift <= 2; ++shift) {
        const QString filler(piece - head.size() + shift, QLatin1Char('x'));
        QString html = head + filler + QStringLiteral("&nbsp;y<en-media hash=\"ab\" type=\"t\"/></p></en-note>");
        QString result;
        // Asking for Rewritten matters as much as the text: if the rewriter gave up at the edge,
        // the tree could still produce the right body and hide the failure.
        QCOMPARE(int(ZEnMediaRewriter::rewrite(html, 32, 512, &result)), int(ZEnMediaRewriter::Rewritten));
        // No line break stands before img because text comes right in front of it; the closing
        // </p> follows an element and so gets a line of its own. This is the layout QDomDocument
        // writes for mixed content.
        QCOMPARE(result, QStringLiteral("<en-note>\n <p>") + filler
                             + QStringLiteral("\u00a0y<img src=\"ab.jpg\"/>\n </p>\n</en-note>\n"));
    }
}

// The converted body is the document as QDomDocument::toString(1) writes
// it, character for character, whatever else the body holds.
void TestZEnex::convertKeepsDocumentText_data()
{
    // Each text has to parse in QDomDocument as it stands, because the test derives the expected
    // result from that tree. The references used here are therefore the predefined and the numeric
    // ones.
    QTest::addColumn<QString>("html");
    QTest::newRow("nested, mixed text")
        << "<en-note><div>one <b>two</b> three<en-media hash=\"ab\" type=\"image/png\" width=\"10\" "
           "style=\"a:b\" alt=\"x\" height=\"2\"/></div><div><br/></div>tail</en-note>";
    // A tab or line break written as a reference inside an attribute is a real character of the
    // value. A raw one is turned into a blank by XML's attribute rules; the row "attribute blanks
    // and many attributes" holds that kind. The two must not come out alike.
    QTest::newRow("escapes") << "<p title=\"a&quot;b&#9;c&#10;d&#13;e&lt;&gt;&amp;\">x &lt; y ]]&gt; &amp; \"q\" &#13;</p>";
    QTest::newRow("cdata, comments, instructions")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--top--><a><![CDATA[<raw> & ]]><!--in-->"
           "<!-- spaced -->x<?pi data?><b/><!--last--></a>";
    QTest::newRow("characters beyond the basic plane")
        << QStringLiteral("<p>caf\u00e9 \u4e2d ") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("<en-media hash=\"01\"/></p>");
    QTest::newRow("comments, CDATA and blanks between elements, no declaration")
        << "<en-note>\n  <!--top-->\n  <div> <![CDATA[ raw <b> ]]> <!--in-text--> x </div>\n  <p/>  <p></p>"
           "<![CDATA[  ]]><!-- spaced -->\n</en-note>";
    // Two edge cases of the renaming are in here. An en-media that already has src="old" gets it
    // replaced by "cd.jpg", and an en-media without any attribute ends up with src=".jpg", since
    // an absent hash reads as an empty string.
    QTest::newRow("attribute blanks and many attributes")
        << "<en-note><p a=\"1\" b=\"line\nbreak\ttab\r\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\">t</p>"
           "<en-media src=\"old\" hash=\"cd\" a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" type=\"x\"/>"
           "<en-media/><p\n class=\"a b\"\tid=\"x\">split tag</p></en-note>";
    QTest::newRow("text beside elements at every place")
        << "<en-note>lead<div>a<b>b</b>c</div><div><i>only</i></div>mid<br/><br/>tail</en-note>";
    // The text is already a decoded QString, so the declared encoding must not be applied to it
    // again: U+4E2D does not exist in ISO-8859-1 and would be lost.
    QTest::newRow("other declared encoding")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>\u4e2d\u00e9<en-media hash=\"01\"/></p>");
}

void TestZEnex::convertKeepsDocumentText()
{
    QFETCH(QString, html);
    QDomDocument document;
    QVERIFY(document.setContent(html));
    const QDomNodeList found = document.elementsByTagName(QStringLiteral("en-media"));
    // elementsByTagName returns a live list. Renaming an element to img would take it out of that
    // list and move the others up, so the elements are gathered first and changed afterwards.
    QList<QDomElement> media;
    for (int i = 0; i < found.size(); ++i)
        media << found.at(i).toElement();
    for (QDomElement& element : media) {
        element.setTagName(QStringLiteral("img"));
        // The hash has to be read before the attribute is removed. Setting src last also replaces
        // a src the element already had, which is the behaviour the importer is held to.
        const QString hash = element.attribute(QStringLiteral("hash"));
        element.removeAttribute(QStringLiteral("type"));
        element.removeAttribute(QStringLiteral("hash"));
        element.setAttribute(QStringLiteral("src"), hash + QStringLiteral(".jpg"));
    }
    ZNoteImporter importer;
    // The whole text is compared, not pieces of it, so line breaks, indentation, escapes and the
    // order of attributes all have to match what toString(1) writes.
    QCOMPARE(importer.convertEnmedia2Img(html), document.toString(1));
}

void TestZEnex::notebook()
{
    const QByteArray picture = QByteArray("\x89PNG picture bytes ") + QByteArray(3000, 'x');
    const QByteArray other = "%PDF other resource";
    const QString pictureMd5 = QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex());
    const QString otherMd5 = QString::fromLatin1(QCryptographicHash::hash(other, QCryptographicHash::Md5).toHex());
    QByteArray wrapped;
    const QByteArray base64 = picture.toBase64();
    // Breaks the Base64 text into lines of 76 characters, which is 19 whole groups of four. The
    // 3,019 picture bytes give 4,028 characters, so 53 full lines. The importer has to skip the
    // line breaks when decoding; the second copy of the picture further down is one unbroken line.
    for (int i = 0; i < base64.size(); i += 76)
        wrapped += base64.mid(i, 76) + "\n";

    // The first note covers several things at once: a tag and a resource ahead of its title, a
    // body with blanks in front of its XML declaration, where XML allows nothing, and one picture
    // that is shown twice and also delivered twice. The second note has a resource that its body
    // does not mention. The file then ends inside the third note's CDATA section.
    const QByteArray enex =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE en-export SYSTEM \"http://xml.evernote.com/pub/evernote-export3.dtd\">\n"
        "<en-export export-date=\"20240101T000000Z\" application=\"Evernote\" version=\"10\">\n"
        "<note>\n"
        "  <resource><data encoding=\"base64\">" + QByteArray("before any title").toBase64() + "</data></resource>\n"
        "  <tag>before any title</tag>\n"
        "  <title>First &amp; one</title>\n"
        "  <created>20240101T000000Z</created>\n"
        "  <content><![CDATA[  \n  <?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n"
        "<en-note style=\"word-wrap: break-word;\"><div>Hello&nbsp;world<en-media hash=\"" + pictureMd5.toLatin1() +
        "\" type=\"image/png\" width=\"100\"/><en-media hash=\"" + pictureMd5.toLatin1() +
        "\" type=\"image/png\"/></div></en-note>]]></content>\n"
        "  <tag>shared</tag>\n"
        "  <tag>first</tag>\n"
        "  <resource><data encoding=\"base64\">\n" + wrapped + "</data><mime>image/png</mime>"
        "<resource-attributes><file-name>p.png</file-name></resource-attributes></resource>\n"
        "  <resource><data encoding=\"base64\">" + base64 + "</data><mime>image/png</mime></resource>\n"
        "</note>\n"
        "<note>\n"
        "  <title>Second</title>\n"
        "  <content><![CDATA[<en-note><p>two</p></en-note>]]></content>\n"
        "  <tag>shared</tag>\n"
        "  <resource><data encoding=\"base64\">" + other.toBase64() + "</data><mime>application/pdf</mime></resource>\n"
        "</note>\n"
        "<note>\n"
        "  <title>Cut short</title>\n"
        "  <content><![CDATA[<en-note>never clos";

    const int tagsBefore = rowCount(QStringLiteral("tag"));
    ZNoteImporter importer;
    QSignalSpy spy(&importer, &ZNoteImporter::noteImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    // noteImported stays silent during this kind of import. The call still returns 0 although the
    // file ends in the middle of a note: the damage is told through the log line checked next, not
    // through the return value.
    QCOMPARE(spy.count(), 0);
    QVERIFY(logged(QStringLiteral("WARN"), QStringLiteral("enex read error:")));

    const QMap<QString, ZNote*> notes = importedNotes();
    // The note whose content was cut is not stored as if whole.
    QCOMPARE(notes.keys(), (QStringList{"First & one", "Second"}));

    ZNote* first = notes.value(QStringLiteral("First & one"));
    const QString body = first->getContent(true);
    QCOMPARE(body.count(QStringLiteral("src=\"") + pictureMd5 + QStringLiteral(".jpg\"")), 2);
    QVERIFY(body.contains(QStringLiteral("width=\"100\"")));
    QVERIFY(body.contains(QStringLiteral("Hello\u00a0world")));
    QVERIFY(!body.contains(QStringLiteral("en-media")));
    // The en-note element is a wrapper of the export format. Its start and end tags are taken off,
    // so the stored body begins with the div inside it.
    QVERIFY(!body.contains(QStringLiteral("en-note")));
    QVERIFY(body.trimmed().startsWith(QStringLiteral("<div>")));
    // What the note element holds before its title is the note's too.
    const QString earlyMd5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray("before any title"), QCryptographicHash::Md5).toHex());
    QStringList entries = ZZipEngine::getFileList(archiveOf(first));
    entries.sort();
    // Three entries are expected for three resource elements plus the page: the picture came
    // twice, but entries are named by the MD5 of their bytes, so both copies share one name and
    // are stored once.
    QStringList expected{"index.htm", pictureMd5 + QStringLiteral(".jpg"), earlyMd5 + QStringLiteral(".jpg")};
    expected.sort();
    QCOMPARE(entries, expected);
    // The path goes on past the archive's own name. QFile can open it because of the archive
    // handler from setUpImport, and the bytes have to equal the picture before it was encoded.
    QCOMPARE(readFile(archiveOf(first) + QLatin1Char('/') + pictureMd5 + QStringLiteral(".jpg")), picture);
    QCOMPARE(tagNames(first), (QStringList{"before any title", "first", "shared"}));

    ZNote* second = notes.value(QStringLiteral("Second"));
    // The re-serialisation's line break and indentation stay in front; the
    // resource the body does not show is shown after it.
    QCOMPARE(second->getContent(true),
             QStringLiteral("\n <p>two</p>\n<div><img src=\"%1.jpg\"/></div>").arg(otherMd5));
    entries = ZZipEngine::getFileList(archiveOf(second));
    entries.sort();
    expected = QStringList{"index.htm", otherMd5 + QStringLiteral(".jpg")};
    expected.sort();
    QCOMPARE(entries, expected);
    QCOMPARE(tagNames(second), QStringList{"shared"});


    // One "shared" tag for both notes.
    QCOMPARE(rowCount(QStringLiteral("tag")) - tagsBefore, 3);
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM tag WHERE name = 'before any title'")).toInt(), 1);

    // The tags' note counts, counted once when the import commits, agree
    // with their links in the row and in the objects.
    const QMap<QString, int> counts{
        {QStringLiteral("shared"), 2}, {QStringLiteral("first"), 1}, {QStringLiteral("before any title"), 1}};
    for (ZNoteTag* tag : m_store->getNoteTagList(first)) {
        QCOMPARE(tag->getNoteNum(), counts.value(tag->getName()));
        QCOMPARE(m_db->value(QStringLiteral("SELECT noteNum FROM tag WHERE uid = '%1'").arg(tag->getUid())).toInt(),
                 counts.value(tag->getName()));
    }
}

void TestZEnex::refused()
{
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(m_dir.path() + QStringLiteral("/none.enex"), m_store->getRootCategory()), -1);
    QVERIFY(logged(QStringLiteral("WARN"), QStringLiteral("import error:")));
    // This category was never inserted into the store. Together with the path that does not exist
    // and the null category, it makes up the cases that return -1: those where the import cannot
    // begin. Damage inside a file gives 0 and goes to the log and the report.
    ZNoteCategory loose;
    const QString path = writeEnex("<en-export><note><title>t</title></note></en-export>");
    QCOMPARE(importer.importEverNoteFile(path, &loose), -1);
    QCOMPARE(importer.importEverNoteFile(path, nullptr), -1);
}

void TestZEnex::notXml()
{
    // The count is taken before the import and compared afterwards, so the check does not depend
    // on which notes a new store already holds. What the caller is told about such a file is
    // checked in noNotes.
    const int notes = rowCount(QStringLiteral("note"));
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex("just some text, { no markup"), m_store->getRootCategory()), 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
}

void TestZEnex::externalEntity()
{
    // The file really exists and holds a recognisable text. If the entity were loaded, that text
    // would turn up in a title, a body or a tag; with a path leading nowhere the test would pass
    // without proving anything.
    const QString secret = folder(QStringLiteral("secret")) + QStringLiteral("/secret.txt");
    QVERIFY(writeFile(secret, "TOP-SECRET"));
    const QByteArray url = QUrl::fromLocalFile(secret).toEncoded();
    // Two separate parses are tried. The entity xxe is declared by the export itself and used in a
    // title, a tag and a content, while the entity "in" is declared inside the CDATA section and
    // matters when the body is converted on its own.
    const QByteArray enex =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE en-export [ <!ENTITY xxe SYSTEM \"" + url + "\"> ]>\n"
        "<en-export><note><title>T &xxe;</title>"
        "<content><![CDATA[<!DOCTYPE en-note [<!ENTITY in SYSTEM \"" + url + "\">]><en-note>&in;</en-note>]]></content>"
        "<tag>&xxe;</tag></note>"
        "<note><title>U</title><content>&xxe;</content></note></en-export>";

    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    // Whether these notes arrive at all is left open. Whatever did arrive is searched by name,
    // body and entry names; the two queries after the loop cover the tag and note tables whole,
    // also outside the root category.
    for (ZNote* note : importedNotes()) {
        QVERIFY(!note->getName().contains(QStringLiteral("SECRET")));
        QVERIFY(!note->getContent(true).contains(QStringLiteral("SECRET")));
        QVERIFY(!ZZipEngine::getFileList(archiveOf(note)).join(QString()).contains(QStringLiteral("SECRET")));
    }
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM tag WHERE name LIKE '%SECRET%'")).toInt(), 0);
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note WHERE title LIKE '%SECRET%'")).toInt(), 0);

    // The converter is also called directly with such a body. As it declares an entity of its own,
    // it has to come back character for character, with the reference still unresolved.
    QString html = QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"") + QString::fromLatin1(url)
                   + QStringLiteral("\">]><x>&e;</x>");
    QCOMPARE(importer.convertEnmedia2Img(html), html);
}

void TestZEnex::entityBomb()
{
    QByteArray enex = "<?xml version=\"1.0\"?>\n<!DOCTYPE en-export [\n <!ENTITY lol0 \"lol\">\n";
    // lol0 is 3 characters long and each further entity is ten times the one before, so lol9
    // stands for 3,000,000,000 characters, out of less than a kilobyte of declarations. It is used
    // in a content, in a tag and in a second note's title.
    for (int i = 1; i < 10; ++i) {
        enex += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            enex += "&lol" + QByteArray::number(i - 1) + ";";
        enex += "\">\n";
    }
    enex += "]>\n<en-export><note><title>bomb</title><content>&lol9;</content><tag>&lol9;</tag></note>"
            "<note><title>&lol9;</title></note></en-export>";

    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    QVERIFY(logged(QStringLiteral("WARN"), QStringLiteral("enex read error:")));
    for (ZNote* note : importedNotes()) {
        // The limit of 10,000 characters is an upper bound for whatever survives: an expansion as
        // far as lol4 alone would already give 30,000. The notes may also be left out altogether,
        // in which case the loop has nothing to check.
        QVERIFY(note->getName().size() < 10000);
        QVERIFY(note->getContent(true).size() < 10000);
    }
    // In a table without tags max() gives NULL, which toInt turns into 0, so the check also holds
    // when no tag was stored.
    QVERIFY(m_db->value(QStringLiteral("SELECT max(length(name)) FROM tag")).toInt() < 10000);
}

// One entity of 4,000 characters used 60,000 times: each expansion is
// within the limit of one entity, their sum is not. The file is refused at
// its declarations, quickly, and the caller is told.
void TestZEnex::entitySum()
{
    QByteArray enex = "<?xml version=\"1.0\"?>\n<!DOCTYPE en-export [<!ENTITY big \"" + QByteArray(4000, 'x')
                      + "\">]>\n<en-export><note><title>";
    // The references take 5 bytes each, about 300 kB in all, but would expand to 4,000 times
    // 60,000, which is 240 million characters. A limit on a single entity would let this through.
    for (int i = 0; i < 60000; ++i)
        enex += "&big;";
    enex += "</title></note><note><title>after</title></note></en-export>";
    const int notes = rowCount(QStringLiteral("note"));
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(0).toInt(), 0);
    // Both notes count as left out, also "after", which uses no entity: the file is given up at
    // its declarations, yet the notes behind them are still counted for the report.
    QCOMPARE(report.first().at(1).toInt(), 2);
    QVERIFY(report.first().at(2).toString().contains(QStringLiteral("entities")));
}

// Tasks and resources carry titles of their own; only the note's title
// starts a note, and only the note's content, tags and resource data count.
void TestZEnex::nestedTitles()
{
    const QByteArray picture = "picture bytes";
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex());
    // The names the importer looks for appear again in the wrong places: title, tag, content and
    // data inside tasks, title and content inside note-attributes, title and data inside
    // resource-attributes. Matching by element name alone would start extra notes or take foreign
    // text, so the parent element has to decide.
    const QByteArray enex =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export><note><title>Plan</title>"
        "<content><![CDATA[<en-note><p>the plan</p></en-note>]]></content>"
        "<tag>work</tag>"
        "<task><title>Task one</title><tag>task tag</tag><content>task body</content></task>"
        "<task><title>Task two</title><data>" + QByteArray("task data").toBase64() + "</data></task>"
        "<note-attributes><title>attribute title</title><content>attribute body</content></note-attributes>"
        "<resource><data encoding=\"base64\">" + picture.toBase64() + "</data>"
        "<resource-attributes><title>Picture title</title><file-name>p.png</file-name>"
        "<data>" + QByteArray("attribute data").toBase64() + "</data></resource-attributes></resource>"
        "</note><note><title>Second</title></note></en-export>";
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), (QStringList{"Plan", "Second"}));
    ZNote* plan = notes.value(QStringLiteral("Plan"));
    // The tasks' titles and the resource the body does not show come after
    // the body; nothing else of the tasks, attributes or resource does.
    QCOMPARE(plan->getContent(true),
             QStringLiteral("\n <p>the plan</p>\n<div>\u2610 Task one</div>\n<div>\u2610 Task two</div>"
                            "\n<div><img src=\"%1.jpg\"/></div>")
                 .arg(md5));
    QCOMPARE(tagNames(plan), QStringList{"work"});
    QStringList entries = ZZipEngine::getFileList(archiveOf(plan));
    entries.sort();
    // One picture entry beside the page: neither the data element inside a task nor the one inside
    // resource-attributes may become a resource.
    QCOMPARE(entries, (QStringList{md5 + QStringLiteral(".jpg"), QStringLiteral("index.htm")}));
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(0).toInt(), 2);
    QCOMPARE(report.first().at(1).toInt(), 0);
    QCOMPARE(report.first().at(2).toString(), QString());
}

void TestZEnex::deepBody_data()
{
    // 100 levels are converted as usual. With 20,000 or 50,000 levels, building or freeing a tree
    // by recursion would need a stack frame for each of them, so these bodies take the fallback to
    // plain text.
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("converted");
    QTest::newRow("100") << 100 << true;
    QTest::newRow("20,000") << 20000 << false;
    QTest::newRow("50,000") << 50000 << false;
}

// A body nested deeper than a page needs is imported as text, never built
// into a tree whose depth would take the stack.
void TestZEnex::deepBody()
{
    QFETCH(int, depth);
    QFETCH(bool, converted);
    QByteArray body = "<en-note>";
    for (int i = 0; i < depth; ++i)
        body += "<div>";
    body += "<en-media hash=\"ab\" type=\"image/png\"/>deep";
    for (int i = 0; i < depth; ++i)
        body += "</div>";
    body += "</en-note>";
    // Inside the CDATA section the tags are plain characters to the reader of the export; the
    // depth is met when the body is read as a document of its own. deepParts covers the same
    // nesting outside CDATA, where the export's reader meets it directly.
    const QByteArray enex = "<en-export><note><title>Deep</title><content><![CDATA[" + body
                            + "]]></content></note><note><title>After</title>"
                              "<content><![CDATA[<en-note><p>fine</p></en-note>]]></content></note></en-export>";
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), (QStringList{"After", "Deep"}));
    const QString deep = notes.value(QStringLiteral("Deep"))->getContent(true);
    QVERIFY(deep.contains(QStringLiteral("deep")));
    if (converted) {
        QVERIFY(deep.contains(QStringLiteral("<img src=\"ab.jpg\"/>")));
    } else {
        // In the fallback the markup is escaped, so <div> is stored as &lt;div&gt;. The word
        // "deep" remains readable, and the stored page has no nesting left that an editor would
        // have to follow.
        QVERIFY(!deep.contains(QStringLiteral("<div")));
        QVERIFY(deep.contains(QStringLiteral("&lt;div&gt;")));
        QVERIFY(logged(QStringLiteral("WARN"), QStringLiteral("kept as text")));
    }
    QCOMPARE(notes.value(QStringLiteral("After"))->getContent(true), QStringLiteral("\n <p>fine</p>"));
}

void TestZEnex::errorsReported_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("error");

    // The reader stops at the encoding error: nothing of the file is
    // stored, and the caller learns that both notes were left out.
    QTest::newRow("bad UTF-8 before a valid note")
        << QByteArray("<note><title>Bad</title><content>a\xC3\x28z</content></note>"
                      "<note><title>Valid</title></note>")
        << QStringList{} << 2 << true;
    // XML does not allow the character 0, not even as a reference, so the reader stops here just
    // as it does at the broken bytes of the row before. The well-formed second note lies behind
    // the error and counts as left out too.
    QTest::newRow("NUL in a title")
        << QByteArray("<note><title>a&#0;b</title></note><note><title>Next</title></note>")
        << QStringList{} << 2 << true;
    // The outer blanks are trimmed, and the line break, the tab and the carriage return inside
    // turn into one blank each, which gives "a b c d". This is tidying, not an error, so nothing
    // is reported.
    QTest::newRow("line breaks and tabs in a title")
        << QByteArray("<note><title> a\nb&#9;c&#13;d </title></note><note><title>Next</title></note>")
        << QStringList{"Next", "a b c d"} << 0 << false;
    // 10,000 letters are cut to 512. The note is kept and the report stays without an error, so a
    // title cut this way is not counted as a loss.
    QTest::newRow("long title") << QByteArray("<note><title>" + QByteArray(10000, 'T') + "</title></note>")
                                << QStringList{QString(512, QLatin1Char('T'))} << 0 << false;
    // The test appends </en-export>, so the reader does not meet the end of the file here but a
    // broken tag, "</conte</en-export>". The first note was complete before that point and is
    // kept.
    QTest::newRow("cut in the second note")
        << QByteArray("<note><title>One</title></note><note><title>Two</title><content>x</conte")
        << QStringList{"One"} << 1 << true;
    // The second note holds the broken tag and the third lies behind it. Although the third is
    // well-formed it is not read, which makes two notes left out.
    QTest::newRow("cut before the third note")
        << QByteArray("<note><title>One</title></note><note><tit</note><note><title>Three</title></note>")
        << QStringList{"One"} << 2 << true;
}

// What was imported and what was left out reaches the caller; a NUL never
// reaches a title.
void TestZEnex::errorsReported()
{
    QFETCH(QByteArray, notes);
    QFETCH(QStringList, titles);
    QFETCH(int, skipped);
    QFETCH(bool, error);
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>" + notes
                                                   + "</en-export>"),
                                         m_store->getRootCategory()),
             0);
    const QStringList imported = importedNotes().keys();
    // On a mismatch the titles are printed as hex, because control characters or a broken encoding
    // would not be visible in the plain message.
    QVERIFY2(imported == titles, qPrintable(QString::number(imported.size()) + QLatin1Char(' ') + imported.join(QLatin1Char('|')).toUtf8().toHex()));
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(0).toInt(), titles.size());
    QCOMPARE(report.first().at(1).toInt(), skipped);
    QCOMPARE(!report.first().at(2).toString().isEmpty(), error);
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note WHERE instr(title, char(0)) > 0")).toInt(), 0);
}

void TestZEnex::deepParts_data()
{
    // before and after are the markup on either side of the nested elements, so each row puts the
    // depth into another part of the note. The tag t in after matters for refused rows: it belongs
    // to a note that is left out and must not be stored on its account.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("refused");

    QTest::newRow("title") << QByteArray("<title>") << QByteArray("</title><content>x</content><tag>t</tag>")
                           << 100000 << true;
    QTest::newRow("content, outside CDATA")
        << QByteArray("<title>Deep</title><content>") << QByteArray("</content><tag>t</tag>") << 100000 << true;
    QTest::newRow("tag") << QByteArray("<title>Deep</title><tag>") << QByteArray("</tag><tag>t</tag>") << 100000
                         << true;
    QTest::newRow("resource data") << QByteArray("<title>Deep</title><resource><data>")
                                   << QByteArray("</data></resource><tag>t</tag>") << 100000 << true;
    // The one row that is kept: 100 levels of elements directly in the content, where the reader
    // of the export meets them as real elements and not as CDATA text.
    QTest::newRow("content a page may have")
        << QByteArray("<title>Deep</title><content>") << QByteArray("</content><tag>t</tag>") << 100 << false;
}

// Elements nested inside a note's parts are read without a stack frame per
// level; a part nested deeper than a page may be leaves its note out, and
// the notes after it arrive.
void TestZEnex::deepParts()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, depth);
    QFETCH(bool, refused);
    QByteArray deep;
    // A level costs 7 bytes, 3 for <b> and 4 for </b>. The extra 16 bytes leave room for the four
    // letters in the middle.
    deep.reserve(depth * 7 + 16);
    for (int i = 0; i < depth; ++i)
        deep += "<b>";
    // Four letters form one complete Base64 group, so the same text suits the row that puts it
    // into resource data and the rows that read it as words.
    deep += "QUJD";
    for (int i = 0; i < depth; ++i)
        deep += "</b>";
    const QByteArray enex = "<en-export><note>" + before + deep + after + "</note>"
                            "<note><title>After</title><content><![CDATA[<en-note><p>fine</p></en-note>]]></content>"
                            "<tag>t</tag></note></en-export>";
    const int tagsBefore = rowCount(QStringLiteral("tag"));
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), refused ? QStringList{"After"} : (QStringList{"After", "Deep"}));
    QCOMPARE(notes.value(QStringLiteral("After"))->getContent(true), QStringLiteral("\n <p>fine</p>"));
    QCOMPARE(tagNames(notes.value(QStringLiteral("After"))), QStringList{"t"});
    // One new tag row in both cases: if the deep note is refused, the tag t comes from After
    // alone, and if it is kept, both notes share it.
    QCOMPARE(rowCount(QStringLiteral("tag")) - tagsBefore, 1);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(0).toInt(), refused ? 1 : 2);
    QCOMPARE(report.first().at(1).toInt(), refused ? 1 : 0);
    QCOMPARE(report.first().at(2).toString().contains(QStringLiteral("deeper")), refused);
    // The <b> elements do not survive: a content written outside CDATA gives its text, and the
    // markup around that text is dropped.
    if (!refused)
        QCOMPARE(notes.value(QStringLiteral("Deep"))->getContent(true), QStringLiteral("QUJD"));
}

void TestZEnex::undeclaredEntityDeep_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("5,000") << 5000;
    QTest::newRow("20,000") << 20000;
}

// A reference to an entity nothing declares does not hide the nesting
// behind it: the body is kept as text, its size bounded by what was read.
void TestZEnex::undeclaredEntityDeep()
{
    QFETCH(int, depth);
    // The undeclared entity stands ahead of the nesting. A depth check that stops at the first
    // thing it cannot resolve would never see the levels behind it and would pass the body on to
    // the tree.
    QByteArray body = "<en-note>&bogus;";
    for (int i = 0; i < depth; ++i)
        body += "<div>";
    body += "deep";
    for (int i = 0; i < depth; ++i)
        body += "</div>";
    body += "</en-note>";
    const QByteArray enex = "<en-export><note><title>Deep</title><content><![CDATA[" + body
                            + "]]></content></note><note><title>After</title>"
                              "<content><![CDATA[<en-note><p>fine</p></en-note>]]></content></note></en-export>";
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), (QStringList{"After", "Deep"}));
    const QString deep = notes.value(QStringLiteral("Deep"))->getContent(true);
    QVERIFY(deep.contains(QStringLiteral("deep")));
    QVERIFY(!deep.contains(QStringLiteral("<div")));
    // Escaping makes a level grow from 11 characters, <div> and </div>, to 23, a little over
    // twice. Three times the input therefore leaves room for the rest while ruling out growth with
    // the square of the depth.
    QVERIFY2(deep.size() < 3 * body.size(), qPrintable(QString::number(deep.size())));
    QCOMPARE(notes.value(QStringLiteral("After"))->getContent(true), QStringLiteral("\n <p>fine</p>"));
}

// A body nested deeper than a few levels is written without indentation:
// its text does not grow with the square of its depth.
void TestZEnex::deepBodyNotIndented()
{
    // The empty string lets the body be written while it is read. With &bogus; the rewriter
    // reports Unsupported, as bodiesWrittenWithoutTree has it, and the conversion goes through the
    // tree. Both ways of writing thus have to leave out the indentation.
    for (const char* entity : {"", "&bogus;"}) {
        QString html = QStringLiteral("<en-note>") + QLatin1String(entity);
        for (int i = 0; i < 300; ++i)
            html += QStringLiteral("<div>");
        html += QStringLiteral("<en-media hash=\"ab\"/>");
        for (int i = 0; i < 300; ++i)
            html += QStringLiteral("</div>");
        html += QStringLiteral("</en-note>");
        ZNoteImporter importer;
        const QString result = importer.convertEnmedia2Img(html);
        QVERIFY2(result.contains(QStringLiteral("<img src=\"ab.jpg\"/>")), entity);
        // One blank per level would add about 45,000 blanks in front of the 300 opening tags and
        // as many in front of the closing ones, to a text of some 3,340 characters. Twice the
        // input size is far below that.
        QVERIFY2(result.size() < 2 * html.size(), qPrintable(QString::number(result.size())));
    }
    // A shallow body keeps its indentation of one blank per level.
    QString shallow = QStringLiteral("<en-note><div><p><en-media hash=\"ab\"/></p></div></en-note>");
    ZNoteImporter importer;
    QCOMPARE(importer.convertEnmedia2Img(shallow),
             QStringLiteral("<en-note>\n <div>\n  <p>\n   <img src=\"ab.jpg\"/>\n  </p>\n </div>\n</en-note>\n"));
}

// Many new tags on one note: each gets its own place after the store's
// tags, and a tag made after the import goes after them.
void TestZEnex::manyTags()
{
    const int count = 500;
    QByteArray enex = "<en-export><note><title>Tagged</title>";
    for (int i = 0; i < count; ++i)
        enex += "<tag>tag " + QByteArray::number(i) + "</tag>";
    enex += "</note></en-export>";
    // coalesce turns the NULL of an empty table into 0, so the positions can be counted from
    // maxBefore either way.
    const int maxBefore = m_db->value(QStringLiteral("SELECT coalesce(max(seq), 0) FROM tag")).toInt();
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    ZNote* note = importedNotes().value(QStringLiteral("Tagged"));
    QVERIFY(note);
    QCOMPARE(tagNames(note).size(), count);
    // Counting distinct positions shows that no two of the 500 tags share one. Together with the
    // two checks below the order is fixed: starting from 0, "tag 0" gets 1, "tag 499" gets 500,
    // and the tag made after the import gets 501.
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(DISTINCT seq) FROM tag WHERE seq > %1").arg(maxBefore)).toInt(),
             count);
    QCOMPARE(m_db->value(QStringLiteral("SELECT seq FROM tag WHERE name = 'tag 0'")).toInt(), maxBefore + 1);
    QCOMPARE(m_db->value(QStringLiteral("SELECT seq FROM tag WHERE name = 'tag %1'").arg(count - 1)).toInt(),
             maxBefore + count);
    ZNoteTag* later = new ZNoteTag;
    later->setStore(m_store);
    later->setName(QStringLiteral("later"));
    QVERIFY(m_store->insertTag(later));
    QCOMPARE(m_db->value(QStringLiteral("SELECT seq FROM tag WHERE name = 'later'")).toInt(), maxBefore + count + 1);
}

void TestZEnex::resourceBytes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("wrapped");
    // The sizes run through the ways Base64 can end: 1 byte takes two padding characters, 2 bytes
    // take one, and 3 bytes fill a group. 299, 300 and 301 repeat this past one line: 300 bytes
    // give 400 characters, which are five lines of 76 and a rest of 20.
    for (int size : {1, 2, 3, 4, 5, 6, 299, 300, 301}) {
        for (bool wrapped : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes%2").arg(size).arg(wrapped ? ", wrapped" : "")))
                << size << wrapped;
    }
}

// A resource comes back byte for byte and is shown by its note, whatever
// its length (a whole number of base64 groups or a padded one) and however
// its text is broken into lines.
void TestZEnex::resourceBytes()
{
    QFETCH(int, size);
    QFETCH(bool, wrapped);
    QByteArray data(size, '\0');
    // 37 is odd, so 256 steps in a row go through all 256 byte values. The sizes from 299 on
    // therefore contain each value, including 0 and those above 127, that a treatment as text
    // would damage.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 37 + 11) & 0xff);
    QByteArray text = data.toBase64();
    if (wrapped) {
        QByteArray lines;
        for (int i = 0; i < text.size(); i += 76)
            lines += text.mid(i, 76) + "\n";
        text = lines;
    }
    // The digest is worked out from the raw bytes before the import. It serves as the hash in the
    // body and as the entry name to look for, so a wrongly decoded byte shows both in the name and
    // in the data.
    const QByteArray md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    const QByteArray enex = "<en-export><note><title>Pictured</title>"
                            "<content><![CDATA[<en-note><en-media hash=\"" + md5 + "\" type=\"image/png\"/></en-note>]]>"
                            "</content><resource><data encoding=\"base64\">" + text + "</data><mime>image/png</mime>"
                            "</resource></note></en-export>";
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    ZNote* note = importedNotes().value(QStringLiteral("Pictured"));
    QVERIFY(note);
    const QString entry = QString::fromLatin1(md5) + QStringLiteral(".jpg");
    QCOMPARE(readFile(archiveOf(note) + QLatin1Char('/') + entry), data);
    QVERIFY(note->getContent(true).contains(QStringLiteral("src=\"") + entry + QLatin1Char('"')));
}

// A note the store refuses is reported as left out and leaves no tag
// behind: no tag made for it alone, no link to a note that is not there,
// no count for it on a tag it shares with an imported note.
void TestZEnex::refusedNoteLeavesNoTags()
{
    // The trigger makes the database refuse one note by its title, with no change to the store's
    // code. In SQLite, ABORT undoes the failing statement but leaves the transaction and its
    // earlier changes in place, so the tags and links of that note do not vanish by themselves.
    QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE INSERT ON note WHEN new.title = 'Refused' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const QByteArray enex = "<en-export>"
                            "<note><title>Refused</title><content><![CDATA[<en-note><p>r</p></en-note>]]></content>"
                            "<tag>lonely</tag><tag>shared</tag></note>"
                            "<note><title>Kept</title><content><![CDATA[<en-note><p>k</p></en-note>]]></content>"
                            "<tag>shared</tag></note>"
                            "</en-export>";
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(0).toInt(), 1);
    QCOMPARE(report.first().at(1).toInt(), 1);

    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), QStringList{"Kept"});
    QCOMPARE(tagNames(notes.value(QStringLiteral("Kept"))), QStringList{"shared"});
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM tag WHERE name = 'lonely'")).toInt(), 0);
    // Looks for links whose start is a tag but whose end names no note. A link written for the
    // refused note would be such a row.
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM metadata WHERE endUid NOT IN (SELECT uid FROM note) "
                                        "AND startuid IN (SELECT uid FROM tag)")).toInt(),
             0);
    // Both notes name the tag "shared", but just one of them was stored, so the count has to be 1
    // and not 2.
    QCOMPARE(m_db->value(QStringLiteral("SELECT noteNum FROM tag WHERE name = 'shared'")).toInt(), 1);
}

namespace {

// The Base64 text of count bytes in lines of 76 characters.
QByteArray base64Lines(int count, QByteArray* bytes)
{
    *bytes = QByteArray(count, '\x9c');
    // Changes every seventh byte to a running value so that the data is not one repeated
    // character. The raw bytes go back through the pointer, which must not be null, for the caller
    // to take their digest.
    for (int i = 0; i < count; i += 7)
        (*bytes)[i] = char(i);
    const QByteArray text = bytes->toBase64();
    // The lines end in carriage return and line feed. Neither belongs to the data, so both must be
    // skipped in decoding and must not count against a bound.
    QByteArray lines;
    for (int i = 0; i < text.size(); i += 76)
        lines += text.mid(i, 76) + "\r\n";
    return lines;
}

// The resident peak of this process starts over at its current size;
// false where the system cannot do it.
bool resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to this file sets the peak resident size (VmHWM) back to the current
    // size. Elsewhere the file does not open, and the caller skips its test.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmRSS:    1234 kB": behind the prefix the blanks are trimmed and the
    // first word, 1234, is taken. The colon belongs to the prefix so that a longer key with the
    // same beginning does not match.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void TestZEnex::textBound_data()
{
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QByteArray>("middle"); // the middle note, over or at the bound
    QTest::addColumn<bool>("utf16");        // the file in UTF-16, as its declaration says
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("entry");     // a resource entry the kept note holds
    QTest::addColumn<QString>("body");      // a text its body holds

    // One piece of the file, and a bound past the piece the file is read in.
    for (const qint64 bound : {qint64(1000), qint64((1 << 20) + 300)}) {
        // The two bounds are 1,000 and 1,048,876. With the second one the text has to be counted
        // across several reads of the file, not within a single one.
        const int b = int(bound);
        const QString name = bound > 1000 ? QStringLiteral(", bound past a piece") : QString();
        for (const int chars : {b, b + 1}) {
            // The limit itself is allowed: a text of exactly b bytes keeps its note, and one byte
            // more leaves the note out. Both sides of the edge are tested for each kind of text.
            const bool at = chars == b;
            const QString row = (at ? QStringLiteral(", at the bound") : QStringLiteral(", over the bound")) + name;
            // A resource of chars bytes, its Base64 text in lines: counted
            // in the bytes it decodes to, not in its characters.
            QByteArray bytes;
            // At the bound of 1,000 the resource has 1,000 bytes, but its Base64 text has 1,336
            // characters plus 36 for the breaks of 18 lines. Counting characters of the file would
            // refuse it; counting decoded bytes keeps it.
            const QByteArray data = base64Lines(chars, &bytes);
            const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
            const QByteArray middle = "<title>Middle</title><content><![CDATA[<en-note><p>m</p></en-note>]]></content>"
                                      "<resource><data encoding=\"base64\">" + data + "</data><mime>image/png</mime>"
                                      "</resource><tag>t</tag>";
            // In UTF-16 the same text takes twice the bytes in the file. The outcome must not
            // change, so the bound cannot be measured in bytes of the file.
            for (const bool utf16 : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("resource data") + row + (utf16 ? ", UTF-16" : "")))
                    << bound << middle << utf16 << at << (md5 + QStringLiteral(".jpg")) << QString();
            }

            // A body of chars bytes, in a CDATA section or as text.
            const QByteArray words(chars - 26, 'w');
            // words is 26 bytes shorter than chars because the markup counts as well: <en-note><p>
            // has 12 characters and </p></en-note> has 14. The whole section is therefore exactly
            // chars bytes long.
            QTest::newRow(qPrintable(QStringLiteral("content in CDATA") + row))
                << bound << QByteArray("<title>Middle</title><content><![CDATA[<en-note><p>" + words + "</p></en-note>]]>"
                                       "</content>")
                << false << at << QString() << QString::fromLatin1(words);
            // Its last characters are brackets, as the section's end has them.
            const QByteArray bracketed = QByteArray(chars - 2, 'w') + "]]";
            // The section ends in "]]]]>", where the first two brackets are text and the rest
            // closes it. A scanner that takes the first pair for the end would lose two characters
            // or count wrongly right at the bound.
            QTest::newRow(qPrintable(QStringLiteral("content in CDATA ending in brackets") + row))
                << bound << QByteArray("<title>Middle</title><content><![CDATA[" + bracketed + "]]></content>") << false
                << at << QString() << QString::fromLatin1(bracketed);
            const QByteArray text(chars, 'x');
            QTest::newRow(qPrintable(QStringLiteral("content as text") + row))
                << bound << QByteArray("<title>Middle</title><content>" + text + "</content>") << false << at
                << QString() << QString::fromLatin1(text);
            QTest::newRow(qPrintable(QStringLiteral("tag") + row))
                << bound << QByteArray("<title>Middle</title><tag>" + QByteArray(chars, 'g') + "</tag>") << false
                << at << QString() << QString();
        }
        // Over the bound, a title leaves its note out. That differs from a title which is merely
        // long: errorsReported has one of 10,000 characters that is cut to 512 and kept.
        QTest::newRow(qPrintable(QStringLiteral("title, over the bound") + name))
            << bound << QByteArray("<title>" + QByteArray(b + 1, 'T') + "</title><content>x</content>") << false
            << false << QString() << QString();
        // A text the import does not read is let go; its note stays.
        QTest::newRow(qPrintable(QStringLiteral("attribute text, over the bound") + name))
            << bound << QByteArray("<title>Middle</title><note-attributes><source-url>" + QByteArray(b + 1, 'u')
                                   + "</source-url></note-attributes><content>kept</content>")
            << false << true << QString() << QStringLiteral("kept");
    }
}

// No text of one element passes the bound: a longer one leaves its note
// out, the notes before and after it arrive; one at the bound is kept.
void TestZEnex::textBound()
{
    QFETCH(qint64, bound);
    QFETCH(QByteArray, middle);
    QFETCH(bool, utf16);
    QFETCH(bool, kept);
    QFETCH(QString, entry);
    QFETCH(QString, body);
    QByteArray enex = threeNotes(middle);
    // The declaration has to name UTF-16 too, or it would contradict the bytes. The mark ff fe
    // says little-endian, which is the order utf16() gives on a little-endian machine.
    if (utf16) {
        const QString text = QString::fromUtf8(enex).replace(QStringLiteral("encoding=\"UTF-8\""),
                                                              QStringLiteral("encoding=\"UTF-16\""));
        enex = QByteArray("\xff\xfe", 2)
               + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    const QList<QVariant> report = importBounded(writeEnex(enex), bound);
    QCOMPARE(report.size(), 4);
    const QMap<QString, ZNote*> notes = importedNotes();
    QStringList titles{"After", "Before"};
    if (kept)
        titles << QStringLiteral("Middle");
    QCOMPARE(notes.keys(), titles);
    QCOMPARE(report.at(0).toInt(), titles.size());
    QCOMPARE(report.at(1).toInt(), kept ? 0 : 1);
    // The reason is checked along with the count, so a note left out for some other cause does not
    // pass as one that was over the bound.
    QCOMPARE(report.at(2).toString().contains(QStringLiteral("larger")), !kept);
    QCOMPARE(notes.value(QStringLiteral("After"))->getContent(true), QStringLiteral("\n <p>after</p>"));
    QCOMPARE(tagNames(notes.value(QStringLiteral("After"))), QStringList{"t"});
    if (!kept)
        return;
    // Two kinds of proof that the kept note is whole: rows with a resource name the entry its
    // archive must hold, and rows with a body give the text to find. The tag row has neither and
    // relies on the title and the counts.
    if (!entry.isEmpty())
        QVERIFY(ZZipEngine::getFileList(archiveOf(notes.value(QStringLiteral("Middle")))).contains(entry));
    if (!body.isEmpty())
        QVERIFY(notes.value(QStringLiteral("Middle"))->getContent(true).contains(body));
}

void TestZEnex::longTextsLetGo_data()
{
    // before and after enclose the long text, which the test writes itself from the filler
    // character. 'A' is a valid Base64 letter, so the resource row fails for its length and not
    // for its content.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<char>("filler");
    QTest::newRow("resource data") << QByteArray("<title>Middle</title><resource><data encoding=\"base64\">")
                                   << QByteArray("</data></resource>") << false << 'A';
    QTest::newRow("content in CDATA") << QByteArray("<title>Middle</title><content><![CDATA[<en-note><p>")
                                      << QByteArray("</p></en-note>]]></content>") << false << 'w';
    QTest::newRow("text the import does not read")
        << QByteArray("<title>Middle</title><note-attributes><source-url>")
        << QByteArray("</source-url></note-attributes><content>kept</content>") << true << 'u';
}

// A text far longer than the bound costs no more memory than the bound:
// it is let go as it is read, never held whole, and the reading goes on.
void TestZEnex::longTextsLetGo()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, kept);
    QFETCH(char, filler);
    // 40 MB of text against a bound of 1 MB, so that a text held whole stands out clearly from the
    // normal noise of a process's memory use.
    const int length = 40 << 20;
    const QString path = folder(QStringLiteral("enex")) + QStringLiteral("/long.enex");
    {
        // The @ marks where the long text goes; it occurs nowhere else in these notes. The file is
        // then written around it one megabyte at a time, so the test itself never holds the 40 MB,
        // and the end of the block frees the buffers before memory is measured.
        const QByteArray enex = threeNotes(before + "@" + after);
        const int at = enex.indexOf('@');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(enex.left(at)) == at);
        const QByteArray piece(1 << 20, filler);
        for (int written = 0; written < length; written += piece.size())
            QVERIFY(file.write(piece) == piece.size());
        QVERIFY(file.write(enex.mid(at + 1)) == enex.size() - at - 1);
    }
    // The reset has to stand right before the import. Otherwise the peak could date from writing
    // the file or from an earlier test, and the difference below would say nothing about the
    // import.
    if (!resetResidentPeak())
        QSKIP("the resident peak cannot be started over here");
    const qint64 resident = statusKb("VmRSS");
    const QList<QVariant> report = importBounded(path, 1 << 20);
    // Both values are in kB, so the result is in MB: the highest resident size during the import,
    // less the size just before it. Keeping the 40 MB text even once would pass the limit of 20.
    const qint64 grown = (statusKb("VmHWM") - resident) / 1024;
    QFile::remove(path);
    QVERIFY2(grown < 20, qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grown)));
    QCOMPARE(report.size(), 4);
    QCOMPARE(report.at(1).toInt(), kept ? 0 : 1);
    QStringList titles{"After", "Before"};
    if (kept)
        titles << QStringLiteral("Middle");
    QCOMPARE(importedNotes().keys(), titles);
}

void TestZEnex::longMarkupEndsReading_data()
{
    // Each markup runs to more than 2,000 characters against the bound of 1,000 that the test
    // sets. The last row is a reference without a semicolon, which could otherwise be gathered
    // without end while waiting for one.
    QTest::addColumn<QByteArray>("markup");
    QTest::newRow("comment") << QByteArray("<!--" + QByteArray(2000, 'c') + "-->");
    QTest::newRow("attribute") << QByteArray("<resource kind=\"" + QByteArray(2000, 'a') + "\"/>");
    QTest::newRow("instruction") << QByteArray("<?pi " + QByteArray(2000, 'p') + "?>");
    QTest::newRow("reference without an end") << QByteArray("<content>&" + QByteArray(2000, 'a') + "</content>");
}

// Markup longer than the bound ends the reading after what came before it,
// as a read error does (the note it stands in is not read whole, so it is
// left out); the notes it leaves unread are told as left out.
void TestZEnex::longMarkupEndsReading()
{
    QFETCH(QByteArray, markup);
    const QList<QVariant> report = importBounded(writeEnex(threeNotes("<title>Middle</title>" + markup)), 1000);
    QCOMPARE(report.size(), 4);
    QCOMPARE(importedNotes().keys(), QStringList{"Before"});
    QCOMPARE(report.at(0).toInt(), 1);
    // Two notes are told as left out: Middle, which holds the long markup, and After, which is no
    // longer read. They are counted all the same, and the next check makes sure that the file is
    // not reported as cut.
    QCOMPARE(report.at(1).toInt(), 2);
    QCOMPARE(report.at(3).toBool(), false);
    QVERIFY2(report.at(2).toString().contains(QStringLiteral("markup")), qPrintable(report.at(2).toString()));
}

void TestZEnex::longSectionWhole_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("two and three bytes a character") << QByteArray("caf\xC3\xA9 \xE4\xB8\xAD");
    QTest::newRow("four bytes a character") << QByteArray("a\xF0\x9F\x98\x80");
    // If a piece ends between the carriage return and the line feed, treating the halves apart
    // would give two line breaks where XML makes one.
    QTest::newRow("line breaks of two characters") << QByteArray("line\r\n");
    QTest::newRow("brackets") << QByteArray("a]]b]>c]");
}

// A CDATA section longer than the pieces the file is read in comes back
// character for character, whatever stands where a piece ends.
void TestZEnex::longSectionWhole()
{
    QFETCH(QByteArray, pattern);
    // Shifting by one byte at a time moves the pattern past the places where the reading is
    // parted. With its digit, a repetition is pattern.size() + 1 bytes long, and there are as many
    // shifts, so each byte of a repetition falls on a given edge once.
    for (int shift = 0; shift <= pattern.size(); ++shift) {
        QByteArray text(shift, 'x');
        // The digit, the current length modulo 7, makes neighbouring repetitions differ, so one
        // that is lost or doubled changes the text. At 600,000 bytes the section spans several
        // pieces of the file.
        while (text.size() < 600000)
            text += pattern + QByteArray::number(text.size() % 7);
        text += "end";
        // The imports of all shifts go into the same store, so the title carries the shift;
        // without it importedNotes could hand back the note of an earlier round.
        const QString path = writeEnex(threeNotes("<title>Middle" + QByteArray::number(shift)
                                                  + "</title><content><![CDATA[" + text + "]]></content>"));
        ZNoteImporter importer;
        QCOMPARE(importer.importEverNoteFile(path, m_store->getRootCategory()), 0);
        ZNote* note = importedNotes().value(QStringLiteral("Middle%1").arg(shift));
        QVERIFY(note);
        // An XML reader turns a carriage return with its line feed into one line feed, inside
        // CDATA as well. The replacement matters for the one pattern with such breaks and leaves
        // the others as they are.
        const QString expected = QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY2(note->getContent(true) == expected, qPrintable(QStringLiteral("shifted by %1").arg(shift)));
    }
}

// A UTF-16 file holds 0x0D bytes inside characters (U+010D is 0D 01): they
// reach the reader untouched, as does a carriage return of the text itself,
// which the reader makes a line break.
void TestZEnex::carriageReturnBytesKept()
{
    // The title begins with U+010D twice and ends with U+0D4D. In little-endian UTF-16 these are
    // the bytes 0D 01 and 4D 0D, so the value 0x0D occurs in the first and in the second half of a
    // code unit. Handling line ends on bytes would destroy both.
    const QString title = QString::fromUtf8("\xC4\x8D\xC4\x8Dtitle \xE0\xB4\x8D");
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<en-export><note><title>")
                         + title
                         + QStringLiteral("</title><content><![CDATA[<en-note><p>one\rtwo</p></en-note>]]></content>"
                                          "</note></en-export>\n");
    const QByteArray enex = QByteArray("\xff\xfe", 2)
                            + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), QStringList{title});
    QVERIFY(notes.first()->getContent(true).contains(QStringLiteral("<p>one\ntwo</p>")));
}

void TestZEnex::longTextWhole_data()
{
    // pattern is what the file holds and decoded is what the reader should return for it. They
    // differ for the line breaks, where two characters become one, and for the references, each of
    // which becomes a single character.
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("two and three bytes a character")
        << QByteArray("caf\xC3\xA9 \xE4\xB8\xAD") << QString::fromUtf8("caf\xC3\xA9 \xE4\xB8\xAD");
    QTest::newRow("four bytes a character") << QByteArray("a\xF0\x9F\x98\x80") << QString::fromUtf8("a\xF0\x9F\x98\x80");
    QTest::newRow("line breaks of two characters") << QByteArray("line\r\n") << QStringLiteral("line\n");
    QTest::newRow("brackets") << QByteArray("a]]b]>c]") << QStringLiteral("a]]b]>c]");
    // This pattern holds named, decimal and hexadecimal references. If the text were parted inside
    // one of them, for example after "&#x1F", the reader would see an unfinished reference and
    // stop with an error.
    QTest::newRow("references") << QByteArray("x&amp;y&#233;&#x1F600;&lt;")
                                << QStringLiteral("x&y\u00e9") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("<");
}

// A text (no CDATA section) longer than the pieces the file is read in is
// handed to the reader in parts: it comes back character for character,
// whatever stands where it is parted.
void TestZEnex::longTextWhole()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QString, decoded);
    for (int shift = 0; shift <= pattern.size(); ++shift) {
        QByteArray text(shift, 'x');
        QString expected(shift, QLatin1Char('x'));
        while (text.size() < 600000) {
            // The digit is worked out once, from the encoded text, and appended to both sides. The
            // decoded text has another length, so working it out separately would make the two
            // drift apart.
            const QByteArray digit = QByteArray::number(text.size() % 7);
            text += pattern + digit;
            expected += decoded + QString::fromLatin1(digit);
        }
        const QString path = writeEnex(threeNotes("<title>Middle" + QByteArray::number(shift)
                                                  + "</title><content>" + text + "end</content>"));
        ZNoteImporter importer;
        QSignalSpy report(&importer, &ZNoteImporter::enexImported);
        QCOMPARE(importer.importEverNoteFile(path, m_store->getRootCategory()), 0);
        QCOMPARE(report.count(), 1);
        QCOMPARE(report.first().at(1).toInt(), 0);
        ZNote* note = importedNotes().value(QStringLiteral("Middle%1").arg(shift));
        QVERIFY(note);
        QVERIFY2(note->getContent(true) == expected + QStringLiteral("end"), qPrintable(QStringLiteral("shifted by %1").arg(shift)));
    }
}

void TestZEnex::cutFile_data()
{
    // The test cuts the file at the first occurrence of the mark, so a mark has to occur first at
    // the place its row names. "<tag>second</tag>", for example, stands in the second note alone.
    QTest::addColumn<QByteArray>("mark");     // the file ends right before it
    QTest::addColumn<QStringList>("titles");  // the notes stored, whole
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("utf16");

    const QStringList one{"One"};
    const QStringList two{"One", "Two"};
    for (const bool utf16 : {false, true}) {
        const QString encoding = utf16 ? QStringLiteral(", UTF-16") : QString();
        QTest::newRow(qPrintable(QStringLiteral("inside a picture's data") + encoding))
            << QByteArray("+two-picture-middle+") << one << 1 << utf16;
        QTest::newRow(qPrintable(QStringLiteral("inside the tag list") + encoding))
            << QByteArray("<tag>second</tag>") << one << 1 << utf16;
        QTest::newRow(qPrintable(QStringLiteral("inside a tag") + encoding)) << QByteArray("cond</tag>") << one << 1
                                                                            << utf16;
        QTest::newRow(qPrintable(QStringLiteral("inside content") + encoding))
            << QByteArray("+three-content-middle+") << two << 1 << utf16;
        QTest::newRow(qPrintable(QStringLiteral("inside a title") + encoding)) << QByteArray("hree</title>") << two
                                                                              << 1 << utf16;
        // The cut falls after the end of the second note, so nothing is left half read. The third
        // note is no longer in the file and cannot be counted, which gives 0 left out although the
        // file is still reported as cut.
        QTest::newRow(qPrintable(QStringLiteral("between notes") + encoding))
            << QByteArray("\n<note><title>Three") << two << 0 << utf16;
        // All three notes are complete and are kept; just the closing tag of the export is gone.
        // That alone is enough for the file to count as cut.
        QTest::newRow(qPrintable(QStringLiteral("after the last note") + encoding)) << QByteArray("</en-export>")
                                                                                   << QStringList{"One", "Three", "Two"}
                                                                                   << 0 << utf16;
    }
}

// A file cut anywhere imports the notes before the cut whole and leaves
// out the note the cut falls in; the caller learns that the file was cut,
// how many notes came in and how many were left out.
void TestZEnex::cutFile()
{
    QFETCH(QByteArray, mark);
    QFETCH(QStringList, titles);
    QFETCH(int, skipped);
    QFETCH(bool, utf16);
    QByteArray picture(5000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 13);
    const QByteArray md5 = QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex();
    // With its line break a line takes 77 bytes, so the offset 77 * 30 used below lies between the
    // 30th and the 31st line. The comment inserted there does not split a Base64 group, and the
    // uncut picture decodes as before.
    QByteArray wrapped;
    const QByteArray base64 = picture.toBase64();
    for (int i = 0; i < base64.size(); i += 76)
        wrapped += base64.mid(i, 76) + "\n";
    // The middle of the second picture's text is marked by a comment the
    // reader passes over.
    const QByteArray marked = QByteArray(wrapped).insert(77 * 30, "<!--+two-picture-middle+-->");
    const QByteArray note = "<content><![CDATA[<en-note><p>words</p><en-media hash=\"" + md5
                            + "\" type=\"image/png\"/></en-note>]]></content>";
    const QByteArray whole =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>\n"
        "<note><title>One</title>" + note + "<tag>first</tag><tag>both</tag>"
        "<resource><data encoding=\"base64\">" + wrapped + "</data></resource></note>\n"
        "<note><title>Two</title>" + note + "<tag>both</tag><tag>second</tag><tag>last</tag>"
        "<resource><data encoding=\"base64\">" + marked + "</data></resource></note>\n"
        "<note><title>Three</title><content><![CDATA[<en-note><p>three +three-content-middle+ words</p></en-note>]]>"
        "</content><tag>both</tag></note>\n</en-export>\n";
    // The mark itself does not go into the file. For the picture row this leaves an unfinished
    // comment at the very end, since the mark stands inside one.
    const int at = whole.indexOf(mark);
    QVERIFY(at > 0);
    QByteArray enex = whole.left(at);
    // Converted after the cut, so the mark can be looked for in the UTF-8 text and the UTF-16 file
    // ends on a whole code unit.
    if (utf16) {
        const QString text = QString::fromUtf8(enex).replace(QStringLiteral("encoding=\"UTF-8\""),
                                                              QStringLiteral("encoding=\"UTF-16\""));
        enex = QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    QCOMPARE(report.count(), 1);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), titles);
    QCOMPARE(report.first().at(0).toInt(), titles.size());
    QCOMPARE(report.first().at(1).toInt(), skipped);
    QVERIFY(!report.first().at(2).toString().isEmpty());
    QCOMPARE(report.first().at(3).toBool(), true);
    // What was stored is whole: body, tags and picture.
    const QString entry = QString::fromLatin1(md5) + QStringLiteral(".jpg");
    for (const QString& title : {QStringLiteral("One"), QStringLiteral("Two")}) {
        ZNote* stored = notes.value(title);
        // The second note is not there in the rows that cut it. Which titles have to be present
        // was settled by the comparison above; this loop checks the content of those that are.
        if (!stored)
            continue;
        QVERIFY(stored->getContent(true).contains(QStringLiteral("<img src=\"") + entry));
        QCOMPARE(readFile(archiveOf(stored) + QLatin1Char('/') + entry), picture);
        QCOMPARE(tagNames(stored), title == QLatin1String("One") ? (QStringList{"both", "first"})
                                                                 : (QStringList{"both", "last", "second"}));
    }
    if (ZNote* three = notes.value(QStringLiteral("Three"))) {
        QVERIFY(three->getContent(true).contains(QStringLiteral("three +three-content-middle+ words")));
        QCOMPARE(tagNames(three), QStringList{"both"});
    }
}

namespace {

// A file that cannot be read past a point, as a failing disk or a network
// share gone away leaves it.
class FailingDevice : public QIODevice
{
public:
    // bytes is the whole file, and readable is how many of its bytes can be read before the device
    // fails.
    FailingDevice(const QByteArray& bytes, qint64 readable) : m_bytes(bytes), m_readable(readable) {}
    // A sequential device cannot be sought in, so m_at alone decides what comes next and the
    // reader cannot jump past the failing point.
    bool isSequential() const override { return true; }
    // At the failing point m_at stays below the size of the file, so this keeps returning false.
    // That is what sets a read error apart from an end: there is more, but it cannot be had.
    bool atEnd() const override { return m_at >= m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        // -1 is how a QIODevice reports an error. Before that, a request reaching past the point
        // gets what is left: with 400,000 readable bytes and 390,000 read, a request for 16,384
        // gets 10,000, and the next one gets -1.
        if (m_at >= m_readable)
            return -1;
        const qint64 count = qMin(size, m_readable - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_readable;
    qint64 m_at = 0;
};

} // namespace

// A read error ends the reading as a cut does: what came before is read,
// and the reading is told as failed, not as a whole document.
void TestZEnex::readError()
{
    const QByteArray enex = "<en-export><note><title>One</title></note><note><title>Two</title><content>"
                            + QByteArray(600000, 'w') + "</content></note></en-export>";
    // The failure at byte 400,000 falls inside the 600,000 letters of the second note's content.
    // The bound given to the feed below, 1,048,576, is larger than that content, so the reading
    // cannot end for its length instead.
    FailingDevice device(enex, 400000);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QXmlStreamReader reader;
    ZEnexFeed feed(&device, &reader, 1 << 20);
    QStringList titles;
    while (!reader.atEnd()) {
        if (feed.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("title"))
            titles << reader.readElementText();
    }
    // The title of the second note was read before the device failed, so it appears here. Whether
    // its note is whole is not decided at this level; the feed just has to say that the reading
    // failed, which the last check asks for.
    QCOMPARE(titles, (QStringList{"One", "Two"}));
    QVERIFY(reader.hasError());
    QVERIFY(feed.readFailed());
}

void TestZEnex::plainContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("body");
    QTest::newRow("text") << QByteArray("Just plain words, &amp; more\non two lines")
                          << QStringLiteral("Just plain words, & more\non two lines");
    QTest::newRow("CDATA") << QByteArray("<![CDATA[Just plain words]]>") << QStringLiteral("Just plain words");
    QTest::newRow("one letter") << QByteArray("x") << QStringLiteral("x");
    QTest::newRow("one word") << QByteArray("word") << QStringLiteral("word");
    // Text behind the last element makes the body no proper document, so it is not written anew:
    // the en-note tags are taken off, but the line break and blank that a conversion puts before
    // <p> are absent from the expected body.
    QTest::newRow("text after the body") << QByteArray("<![CDATA[<en-note><p>a</p></en-note>trailing]]>")
                                         << QStringLiteral("<p>a</p>trailing");
    QTest::newRow("text and markup") << QByteArray("<![CDATA[Hello <b>world</b>]]>")
                                     << QStringLiteral("Hello <b>world</b>");
    // Inside CDATA the & and < are plain characters. As the text does not parse as markup, it has
    // to be stored as it stands, without being escaped or cut at the <.
    QTest::newRow("not XML") << QByteArray("<![CDATA[plain & text a < b]]>") << QStringLiteral("plain & text a < b");
    // An instruction with this name may occur in the file's own text. It must neither end the
    // content nor show in it, so the words on both sides are joined.
    QTest::newRow("an instruction of the file's own in it")
        << QByteArray("before <?tolvarnote-cut?>after") << QStringLiteral("before after");
}

// A body that is plain text, without an en-note element, keeps its text.
void TestZEnex::plainContent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, body);
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QCOMPARE(importer.importEverNoteFile(writeEnex("<en-export><note><title>Plain</title><content>" + content
                                                   + "</content><tag>t</tag></note></en-export>"),
                                         m_store->getRootCategory()),
             0);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(1).toInt(), 0);
    ZNote* note = importedNotes().value(QStringLiteral("Plain"));
    QVERIFY(note);
    QCOMPARE(note->getContent(true), body);
    QCOMPARE(tagNames(note), QStringList{"t"});
}

void TestZEnex::surrogateAtPieceEdge_data()
{
    QTest::addColumn<int>("shift");       // code units from the edge
    QTest::addColumn<bool>("bigEndian");
    for (const bool bigEndian : {false, true}) {
        // At shift 0 the pair is split between the two pieces. At -1 it just fits into the first
        // piece, at 1 it opens the second, and -2 leaves one more code unit behind it.
        for (const int shift : {-2, -1, 0, 1}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(bigEndian ? "UTF-16BE" : "UTF-16LE").arg(shift)))
                << shift << bigEndian;
        }
    }
}

// In a UTF-16 file, a character of two code units whose halves lie in two
// pieces of the reading comes back whole.
void TestZEnex::surrogateAtPieceEdge()
{
    QFETCH(int, shift);
    QFETCH(bool, bigEndian);
    const int piece = 1 << 18;
    const QString wide = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><en-export><note><title>Edge</title>"
                                        "<content><![CDATA[");
    // After the byte order mark, code unit i takes bytes 2 + 2i and 3 + 2i:
    // at shift 0 the first half of the pair ends the first piece.
    const int before = piece / 2 - 2 + shift - head.size();
    const QString filler(before, QLatin1Char('x'));
    const QString text = head + filler + wide + QStringLiteral("]]></content></note></en-export>");
    QByteArray enex = QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (bigEndian) {
        // Swaps the two bytes of each code unit. The mark at the front is swapped along with the
        // rest, from ff fe to fe ff, and so announces big-endian text without further change.
        for (int i = 0; i + 1 < enex.size(); i += 2) {
            const char first = enex.at(i);
            enex[i] = enex.at(i + 1);
            enex[i + 1] = first;
        }
    }
    ZNoteImporter importer;
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    ZNote* note = importedNotes().value(QStringLiteral("Edge"));
    QVERIFY(note);
    QCOMPARE(note->getContent(true), filler + wide);
}

void TestZEnex::partsAroundTheTitle_data()
{
    QTest::addColumn<QByteArray>("middle"); // the middle note element's content
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("body");   // a text its body holds
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("picture");   // whether it holds the resource "early"

    const QByteArray content = "<content><![CDATA[<en-note><p>middle words</p></en-note>]]></content>";
    const QByteArray resource = "<resource><data encoding=\"base64\">" + QByteArray("early").toBase64() + "</data></resource>";
    // The title comes last but one here, so the body cannot be tied to a title at the moment it is
    // read; the note can be put together when its element ends.
    QTest::newRow("content before the title") << QByteArray(content + "<title>Middle</title><tag>t</tag>") << true
                                              << "middle words" << QStringList{"t"} << false;
    QTest::newRow("tag and resource before the title")
        << QByteArray("<tag>early</tag>" + resource + "<title>Middle</title>" + content) << true << "middle words"
        << QStringList{"early"} << true;
    QTest::newRow("title between the parts")
        << QByteArray(content + "<title>Middle</title>" + resource) << true << "middle words" << QStringList{} << true;
    QTest::newRow("no title") << QByteArray(content + "<tag>t</tag>" + resource) << false << QString() << QStringList{}
                              << false;
    QTest::newRow("nothing at all") << QByteArray() << false << QString() << QStringList{} << false;
    // The title of a task must not stand in for the note's own. The note counts as having none and
    // is left out, although its content is complete.
    QTest::newRow("only a task's title")
        << QByteArray("<task><title>Task</title></task>" + content) << false << QString() << QStringList{} << false;
}

// Every part of a note element is the note's, wherever its title stands;
// a note without a title is left out, counted and told.
void TestZEnex::partsAroundTheTitle()
{
    QFETCH(QByteArray, middle);
    QFETCH(bool, kept);
    QFETCH(QString, body);
    QFETCH(QStringList, tags);
    QFETCH(bool, picture);
    const QList<QVariant> report = importBounded(writeEnex(threeNotes(middle)), 0);
    QCOMPARE(report.size(), 4);
    const QMap<QString, ZNote*> notes = importedNotes();
    QStringList titles{"After", "Before"};
    if (kept)
        titles << QStringLiteral("Middle");
    QCOMPARE(notes.keys(), titles);
    QCOMPARE(report.at(0).toInt(), titles.size());
    QCOMPARE(report.at(1).toInt(), kept ? 0 : 1);
    // The title is required, so the reason has to say that it is what the note lacks; a row that
    // is kept must not mention it.
    QCOMPARE(report.at(2).toString().contains(QStringLiteral("no title")), !kept);
    QCOMPARE(notes.value(QStringLiteral("After"))->getContent(true), QStringLiteral("\n <p>after</p>"));
    QCOMPARE(tagNames(notes.value(QStringLiteral("After"))), QStringList{"t"});
    if (!kept)
        return;
    ZNote* note = notes.value(QStringLiteral("Middle"));
    QVERIFY2(note->getContent(true).contains(body), qPrintable(note->getContent(true)));
    QCOMPARE(tagNames(note), tags);
    const QString early =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray("early"), QCryptographicHash::Md5).toHex());
    QCOMPARE(ZZipEngine::getFileList(archiveOf(note)).contains(early + QStringLiteral(".jpg")), picture);
}

// A note's body and resources count together against its bound: a note of
// resources each under the bound, together over it, is left out.
void TestZEnex::resourcesTogetherBounded()
{
    QByteArray middle = "<title>Middle</title>";
    // The resources have 900, 901 and 902 bytes, each below the text bound of 1,000. Together they
    // make 2,703, which passes the note bound of 2,500, while two of them would not. The differing
    // lengths also keep the three from being one and the same resource.
    for (int i = 0; i < 3; ++i) {
        QByteArray bytes;
        const QByteArray data = base64Lines(900 + i, &bytes);
        middle += "<resource><data encoding=\"base64\">" + data + "</data></resource>";
    }
    ZNoteImporter::setEnexNoteBound(2500);
    const QList<QVariant> report = importBounded(writeEnex(threeNotes(middle)), 1000);
    // importBounded puts the text bound back by itself, but not this one. It has to return to 0
    // before the checks, since a failing QCOMPARE leaves the function at once.
    ZNoteImporter::setEnexNoteBound(0);
    QCOMPARE(report.size(), 4);
    QCOMPARE(importedNotes().keys(), (QStringList{"After", "Before"}));
    QCOMPARE(report.at(0).toInt(), 2);
    QCOMPARE(report.at(1).toInt(), 1);
    QVERIFY2(report.at(2).toString().contains(QStringLiteral("larger")), qPrintable(report.at(2).toString()));
}

void TestZEnex::bodyWordsFound_data()
{
    QTest::addColumn<QByteArray>("body"); // the content of the middle note's en-note
    QTest::addColumn<QString>("word");    // a word of its text that search finds
    QTest::newRow("short page") << QByteArray("<div>The <b>quokkaberry</b> harvest</div>") << "quokkaberry";
    // The 400 spans are over 26,000 characters of markup holding nothing but blanks. A digest
    // taken from the start of the HTML, and not from its text, would contain none of the words
    // that follow.
    QByteArray styled;
    for (int i = 0; i < 400; ++i)
        styled += "<span style=\"font-family: Helvetica; color: rgb(0, 0, 0);\"> </span>";
    QTest::newRow("much markup before the words")
        << QByteArray(styled + "<div>Notes on the quokkaberry</div>") << "quokkaberry";
    QTest::newRow("long text")
        << QByteArray("<div>quokkaberry " + QByteArray(20000, 'w') + "</div>") << "quokkaberry";
    // The word is written with &amp; in the body but searched with a plain &, so the digest has to
    // hold the decoded text, and the picture in front of it must not get in the way.
    QTest::newRow("picture before the words")
        << QByteArray("<div><en-media hash=\"00112233445566778899aabbccddeeff\" type=\"image/png\"/>"
                      "quokka&amp;berry</div>")
        << "quokka&berry";
}

// An imported note is found by the words of its body, and its card shows
// them, as soon as it is stored: no editor and no preview pass has to
// open it first, also after the store is opened again.
void TestZEnex::bodyWordsFound()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, word);
    const QByteArray middle = "<title>Middle</title><content><![CDATA[<en-note>" + body + "</en-note>]]></content>";
    // value(0) gives an invalid entry for an empty report, which toInt reads as 0, so a failed
    // import shows here as 0 instead of 3.
    QCOMPARE(importBounded(writeEnex(threeNotes(middle)), 0).value(0).toInt(), 3);
    for (const bool reopened : {false, true}) {
        if (reopened) {
            // As after a restart: only the rows tell.
            m_store->closeDb();
            QVERIFY(m_store->initDb(m_file));
            QVERIFY(m_store->loadDb());
        }
        const QString uid = m_db->value(QStringLiteral("SELECT uid FROM note WHERE title = 'Middle'")).toString();
        const QString digest = m_db->value(QStringLiteral("SELECT digest FROM note WHERE uid = '%1'").arg(uid)).toString();
        QVERIFY2(digest.contains(word), qPrintable(digest));
        // The digest has an upper length of 500 characters. In the row with the long text it has
        // to be cut, yet must still contain the word at its beginning.
        QVERIFY(digest.size() <= 500);
        QStringList found;
        for (ZThing* thing : m_store->queryByKeyword(word, 1))
            found << thing->getUid();
        // Exactly one hit is expected: the notes before and after must not match, and the middle
        // note must not be listed twice.
        QCOMPARE(found, QStringList{uid});
        QVERIFY(m_db->value(QStringLiteral("SELECT digest FROM note WHERE title = 'After'")).toString().contains(
            QStringLiteral("after")));
    }
}

void TestZEnex::notesInNotesLeftOut_data()
{
    QTest::addColumn<QByteArray>("middle"); // the middle note element's content
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<QString>("told");
    const QByteArray outer = "<title>Outer</title><content><![CDATA[<en-note><p>outer words</p></en-note>]]></content>"
                             "<tag>outer tag</tag>";
    const QByteArray inner = "<note><title>Inner</title><content><![CDATA[<en-note><p>inner words</p></en-note>]]>"
                             "</content><tag>inner tag</tag></note>";
    // leftOut counts note elements, not titles: the outer and the inner note make 2. The row with
    // one more level inside makes 3, and the rows with two titles in a single element make 1.
    QTest::newRow("a note after the parts") << QByteArray(outer + inner) << 2 << "holds another note";
    QTest::newRow("a note before the title") << QByteArray(inner + outer) << 2 << "holds another note";
    QTest::newRow("a note without a title of its own")
        << QByteArray(outer + "<note><content>inner words</content></note>") << 2 << "holds another note";
    // The inner note does not stand directly in the outer one here but inside a resource. It still
    // makes the outer note ambiguous, so the search for notes has to go through all levels.
    QTest::newRow("a note inside a resource")
        << QByteArray(outer + "<resource>" + inner + "</resource>") << 2 << "holds another note";
    QTest::newRow("two notes inside, one deeper")
        << QByteArray(outer + "<note><title>Inner</title>" + inner + "</note>") << 3 << "holds another note";
    QTest::newRow("two titles, the body between")
        << QByteArray("<title>One</title><content><![CDATA[<en-note><p>outer words</p></en-note>]]></content>"
                      "<title>Two</title><tag>outer tag</tag>")
        << 1 << "more than one title";
    QTest::newRow("two titles, the body after")
        << QByteArray("<title>One</title><title>Two</title>"
                      "<content><![CDATA[<en-note><p>outer words</p></en-note>]]></content>")
        << 1 << "more than one title";
}

// A note element holding another note's, or two titles, cannot tell which
// text belongs to which title: it is left out whole, counted and told, and
// the notes around it come in whole.
void TestZEnex::notesInNotesLeftOut()
{
    QFETCH(QByteArray, middle);
    QFETCH(int, leftOut);
    QFETCH(QString, told);
    // Counted before the import, so that the comparison at the end shows the new tags alone: t
    // from the notes around, but neither "outer tag" nor "inner tag".
    const int tagsBefore = rowCount(QStringLiteral("tag"));
    const QList<QVariant> report = importBounded(writeEnex(threeNotes(middle)), 0);
    QCOMPARE(report.size(), 4);
    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), (QStringList{"After", "Before"}));
    QCOMPARE(report.at(0).toInt(), 2);
    QCOMPARE(report.at(1).toInt(), leftOut);
    QVERIFY2(report.at(2).toString().contains(told), qPrintable(report.at(2).toString()));
    QCOMPARE(report.at(3).toBool(), false);
    QCOMPARE(notes.value(QStringLiteral("Before"))->getContent(true), QStringLiteral("\n <p>before</p>"));
    QCOMPARE(notes.value(QStringLiteral("After"))->getContent(true), QStringLiteral("\n <p>after</p>"));
    QCOMPARE(tagNames(notes.value(QStringLiteral("After"))), QStringList{"t"});
    // Nothing of the note left out stays behind: no tag of its own.
    QCOMPARE(rowCount(QStringLiteral("tag")) - tagsBefore, 1);
}

void TestZEnex::leftOutNotesNamed_data()
{
    QTest::addColumn<int>("deep");      // notes nested deeper than a note may be
    QTest::addColumn<QStringList>("told"); // the report's lines
    const auto deepLine = [](int i) {
        return QStringLiteral("The note \"Deep %1\" nests its elements deeper than 512 levels.").arg(i);
    };
    QStringList three{QStringLiteral("The note \"Twice\" has more than one title."), deepLine(1),
                      QStringLiteral("The note \"Outer\" holds another note."),
                      QStringLiteral("... and 1 more")}; // the note inside "Outer"
    // With one deep note, four are left out: Twice, Deep 1, Outer and the note inside Outer. Three
    // of them get a line, and the inner one is merely counted.
    QTest::newRow("three notes, three reasons") << 1 << three;
    QStringList many{QStringLiteral("The note \"Twice\" has more than one title.")};
    for (int i = 1; i <= 9; ++i)
        many << deepLine(i);
    // With twelve deep notes, 15 are left out and ten are named: Twice and Deep 1 to Deep 9. The
    // other five are Deep 10 to 12, Outer and the note inside it.
    many << QStringLiteral("... and 5 more");
    QTest::newRow("past the bound, counted") << 12 << many;
}

// Every note left out is named with its reason, in the file's order, up to
// a bound; past it and for notes inside others the rest are counted.
void TestZEnex::leftOutNotesNamed()
{
    QFETCH(int, deep);
    QFETCH(QStringList, told);
    QByteArray notes = "<note><title>Twice</title><title>Other</title></note><note><title>Fine</title></note>";
    // Replacing each x by a tag gives 600 opening and 600 closing tags, which is past the 512
    // levels named in the expected line.
    const QByteArray nested = QByteArray(600, 'x').replace("x", "<b>") + QByteArray(600, 'x').replace("x", "</b>");
    for (int i = 1; i <= deep; ++i)
        notes += "<note><title>Deep " + QByteArray::number(i) + "</title><tag>" + nested + "</tag></note>";
    notes += "<note><title>Outer</title><note><title>Inner</title></note></note>";
    const QList<QVariant> report = importBounded(
        writeEnex("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>" + notes + "</en-export>"), 0);
    QCOMPARE(report.size(), 4);
    QCOMPARE(importedNotes().keys(), QStringList{"Fine"});
    QCOMPARE(report.at(0).toInt(), 1);
    // Beside the deep notes three more are left out: Twice, Outer and Inner. Fine stands between
    // them in the file and shows that reading goes on after a note is left out.
    QCOMPARE(report.at(1).toInt(), deep + 3);
    QCOMPARE(report.at(2).toString().split(QLatin1Char('\n')), told);
    QCOMPARE(report.at(3).toBool(), false);
}

void TestZEnex::cutFirstNote_data()
{
    QTest::addColumn<QByteArray>("mark"); // the file ends right before it
    QTest::addColumn<QString>("told");    // the line naming the cut note
    // The title itself is cut, so there is no name to give and the line speaks of "A note". In the
    // other rows the title was complete, and the note is named by it.
    QTest::newRow("inside the title") << QByteArray("rst</title>") << "A note is cut short: the file ends before it does.";
    QTest::newRow("inside the content") << QByteArray("go on") << "The note \"First\" is cut short: the file ends before it does.";
    // Just the closing tag is gone, and title and content are whole. The note is left out all the
    // same, because nothing shows that no further part would have followed.
    QTest::newRow("before its end") << QByteArray("</note>") << "The note \"First\" is cut short: the file ends before it does.";
}

// A file cut in its first note imports nothing and says so: that it was
// cut, the line it was read to, and the note it cut.
void TestZEnex::cutFirstNote()
{
    QFETCH(QByteArray, mark);
    QFETCH(QString, told);
    const QByteArray whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>\n"
                             "<note><title>First</title>\n<content><![CDATA[<en-note><div>words that go on</div></en-note>]]>"
                             "</content></note>\n<note><title>Second</title></note>\n</en-export>\n";
    const QList<QVariant> report = importBounded(writeEnex(whole.left(whole.indexOf(mark))), 0);
    QCOMPARE(report.size(), 4);
    QCOMPARE(importedNotes().keys(), QStringList());
    QCOMPARE(report.at(0).toInt(), 0);
    QCOMPARE(report.at(1).toInt(), 1);
    QCOMPARE(report.at(2).toString().split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("It was read to line %1, where it ends.")
                              .arg(mark == "rst</title>" ? 3 : 4),
                          told}));
    QCOMPARE(report.at(3).toBool(), true);
}

namespace {

QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A resource element of bytes, with a file name when one is given.
QByteArray resource(const QByteArray& bytes, const QByteArray& fileName = QByteArray())
{
    QByteArray element = "<resource><data encoding=\"base64\">" + bytes.toBase64() + "</data><mime>image/png</mime>";
    // isNull and not isEmpty: without an argument no attributes are written, while an empty but
    // given name would still produce a file-name element.
    if (!fileName.isNull())
        element += "<resource-attributes><file-name>" + fileName + "</file-name></resource-attributes>";
    return element + "</resource>";
}

// A task element as an export writes it, with its dates, flag and reminder.
QByteArray task(const QByteArray& title, const QByteArray& status)
{
    // Title and status go into the markup as they are, so a caller has to escape them first, as
    // the row with "Fish &amp; &lt;chips&gt;" does.
    return "<task><title>" + title + "</title><created>20240101T000000Z</created><updated>20240101T000000Z</updated>"
           "<taskStatus>" + status + "</taskStatus><inNote>true</inNote><taskFlag>false</taskFlag>"
           "<sortWeight>A</sortWeight><noteLevelID>n1</noteLevelID><taskGroupNoteLevelID>g1</taskGroupNoteLevelID>"
           "<dueDate>20240201T000000Z</dueDate><reminder><reminderDate>20240131T000000Z</reminderDate></reminder>"
           "</task>";
}

QString imageLine(const QString& md5)
{
    return QStringLiteral("\n<div><img src=\"%1.jpg\"/></div>").arg(md5);
}

} // namespace

void TestZEnex::tasksAndResourcesShown_data()
{
    QTest::addColumn<QByteArray>("note");    // inside the note element "Note"
    QTest::addColumn<QString>("body");       // the body stored
    QTest::addColumn<int>("resources");      // entries beside index.htm
    QTest::addColumn<int>("kept");           // tasks kept as lines
    QTest::addColumn<int>("leftOut");        // tasks left out

    const QByteArray shown = "shown picture";
    const QByteArray colon = "scanned at 12:30";
    const QByteArray slash = "a report from a folder";
    const QByteArray bare = "no attributes at all";
    // The digest of no bytes at all. A resource with an empty data element is still a resource and
    // is stored under this name.
    const QString empty = md5Of(QByteArray());
    const QByteArray title = "<title>Note</title>";
    const QByteArray placing = "<content><![CDATA[<en-note><div>see <en-media hash=\"" + md5Of(shown).toLatin1()
                               + "\" type=\"image/png\"/></div></en-note>]]></content>";
    const QString placed = QStringLiteral("\n <div>see <img src=\"%1.jpg\"/>\n </div>").arg(md5Of(shown));

    // Six tasks give four lines. " Completed " counts as completed despite its blanks and its
    // capital, the line break and tab in "Call\n\tBob" become a blank each, and two titles in one
    // task are joined by a blank. A task without a title, or with a blank one, is neither kept nor
    // counted as left out.
    QTest::newRow("tasks: open, completed, escaped, status first, two titles, untitled")
        << title + "<content><![CDATA[<en-note><div>list</div></en-note>]]></content>"
                   + task("Buy milk", "open") + task("Fish &amp; &lt;chips&gt;", "completed")
                   + "<task><taskStatus> Completed </taskStatus><title>Call\n\tBob</title></task>"
                   + "<task><title>Part one</title><title>part two</title></task>"
                   + "<task><taskStatus>completed</taskStatus></task><task><title> </title></task>"
        << QStringLiteral("\n <div>list</div>\n<div>\u2610 Buy milk</div>\n<div>\u2611 Fish &amp; &lt;chips&gt;</div>"
                          "\n<div>\u2611 Call  Bob</div>\n<div>\u2610 Part one part two</div>")
        << 0 << 4 << 0;
    // Seven resource elements give five entries, because the shown picture and the empty resource
    // come twice. Four lines follow the body, since the picture is already placed in it. Names
    // such as "folder/sub/report.pdf" have no influence: entries are named by their digest.
    QTest::newRow("resources no en-media names: file names with ':' and '/', empty, none")
        << title + placing + resource(shown, "shown.png") + resource(colon, "Scan 2024-01-01 12:30:00.png")
                   + resource(slash, "folder/sub/report.pdf") + "<resource><data encoding=\"base64\"></data>"
                   "<resource-attributes><file-name>C:\\empty.txt</file-name></resource-attributes></resource>"
                   + resource(bare) + resource(shown, "again.png") + "<resource><data/></resource>"
        << placed + imageLine(md5Of(colon)) + imageLine(md5Of(slash)) + imageLine(empty) + imageLine(md5Of(bare))
        << 5 << 0 << 0;
    // In the file the resources and the task come before the content, but in the stored note the
    // order is fixed: the body, then the tasks, then the resources it does not show. The importer
    // has to hold them back until the note is complete.
    QTest::newRow("resources before the content, tasks after the body's end")
        << title + resource(bare) + resource(shown) + task("Later", "completed") + placing
        << placed + QStringLiteral("\n<div>\u2611 Later</div>") + imageLine(md5Of(bare)) << 2 << 1 << 0;
    // A body taken by the document tree (here for its instruction) places
    // its pictures just as well.
    QTest::newRow("body read as a document")
        << title + "<content><![CDATA[<en-note><?editor keep?><div><en-media hash=\"" + md5Of(shown).toLatin1()
                   + "\" type=\"image/png\"/></div></en-note>]]></content>" + resource(shown) + resource(colon)
        << QStringLiteral("\n<?editor keep?>\n <div>\n  <img src=\"%1.jpg\"/>\n </div>").arg(md5Of(shown))
               + imageLine(md5Of(colon))
        << 2 << 0 << 0;
    // What the editor does not know shows nothing: its resource comes after.
    QTest::newRow("body that does not parse keeps its en-media")
        << title + "<content><![CDATA[<en-note><div>open <en-media hash=\"" + md5Of(shown).toLatin1()
                   + "\"/></en-note>]]></content>" + resource(shown)
        << QStringLiteral("<div>open <en-media hash=\"%1\"/>").arg(md5Of(shown)) + imageLine(md5Of(shown)) << 1 << 0
        << 0;
    // Without a content there is no body to add to, so the lines go into the empty page, in front
    // of </body>, to stay part of that document.
    QTest::newRow("no content: the empty page holds them")
        << title + task("Only task", "open") + resource(bare)
        << QString(ZNote::emptyNotePage())
               .replace(QStringLiteral("</body>"),
                        QStringLiteral("\n<div>\u2610 Only task</div>") + imageLine(md5Of(bare)) + QStringLiteral("</body>"))
        << 1 << 1 << 0;
    // Bounded: a title past the longest, and the tasks past the most a note
    // keeps, are left out and counted.
    QByteArray many = title + "<content><![CDATA[<en-note><div>many</div></en-note>]]></content>"
                      + task(QByteArray(ZNoteImporter::kMaxEnexTaskTitle + 1, 'x'), "open")
                      + task(QByteArray(ZNoteImporter::kMaxEnexTaskTitle, 'y'), "open");
    // The task with the title one character too long is left out, and the one exactly at the limit
    // is kept and takes the first place.
    QString lines = QStringLiteral("\n <div>many</div>\n<div>\u2610 ") + QString(ZNoteImporter::kMaxEnexTaskTitle, 'y')
                    + QStringLiteral("</div>");
    for (int i = 1; i <= ZNoteImporter::kMaxEnexTasks; ++i) {
        many += task("t" + QByteArray::number(i), "completed");
        // One place is already taken, so of the kMaxEnexTasks numbered tasks the last does not fit
        // and gets no line. With the overlong title this makes 2 left out and kMaxEnexTasks kept.
        if (i < ZNoteImporter::kMaxEnexTasks)
            lines += QStringLiteral("\n<div>\u2611 t%1</div>").arg(i);
    }
    QTest::newRow("tasks past the bounds") << many << lines << 0 << ZNoteImporter::kMaxEnexTasks << 2;
}

// Whatever a note of an export holds besides its body comes in where the
// note shows it: the tasks' titles as lines after the body, then each
// resource the body does not show, as the body shows its own; what of the
// tasks is left out is counted.
void TestZEnex::tasksAndResourcesShown()
{
    QFETCH(QByteArray, note);
    QFETCH(QString, body);
    QFETCH(int, resources);
    QFETCH(int, kept);
    QFETCH(int, leftOut);
    // The note after it starts afresh.
    const QByteArray enex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export><note>" + note
                            + "</note><note><title>After</title></note></en-export>";
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QSignalSpy tasks(&importer, &ZNoteImporter::enexTasks);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first(), (QList<QVariant>{2, 0, QString(), false}));
    // enexTasks is sent once for the file, and not at all when no task was kept or left out, so a
    // window need not deal with a report of nothing.
    QCOMPARE(tasks.count(), kept || leftOut ? 1 : 0);
    if (tasks.count())
        QCOMPARE(tasks.first(), (QList<QVariant>{kept, leftOut}));

    const QMap<QString, ZNote*> notes = importedNotes();
    QCOMPARE(notes.keys(), (QStringList{"After", "Note"}));
    ZNote* imported = notes.value(QStringLiteral("Note"));
    QCOMPARE(imported->getContent(true), body);
    // Every resource is shown, once.
    const QStringList entries = ZZipEngine::getFileList(archiveOf(imported));
    // One more than the resources, for index.htm. Together with the loop this rules out both an
    // entry that no line shows and one that is shown twice.
    QCOMPARE(entries.size(), resources + 1);
    for (const QString& entry : entries) {
        if (entry != QLatin1String("index.htm"))
            QVERIFY2(body.count(QStringLiteral("src=\"%1\"").arg(entry)) == 1, qPrintable(entry));
    }
    // The tasks' words are found as the body's are.
    if (body.contains(QStringLiteral("Buy milk")))
        QVERIFY(imported->getDigest().contains(QStringLiteral("Buy milk")));
    ZNote* after = notes.value(QStringLiteral("After"));
    // Tasks and resources are collected while a note is read. The empty page here shows that
    // nothing gathered for the first note is carried over into the second.
    QCOMPARE(after->getContent(true), ZNote::emptyNotePage());
    QCOMPARE(ZZipEngine::getFileList(archiveOf(after)), QStringList{"index.htm"});
}

void TestZEnex::noNotes_data()
{
    QTest::addColumn<QByteArray>("enex");
    QTest::addColumn<QString>("reasons");
    QTest::newRow("empty export") << QByteArray("<?xml version=\"1.0\"?>\n<en-export/>") << QString();
    // Title, task, resource and content stand directly in the export element. Without a note
    // element around them they make no note, so nothing counts as left out either.
    QTest::newRow("tasks and resources outside notes")
        << QByteArray("<?xml version=\"1.0\"?>\n<en-export><title>Export</title>") + task("Loose", "open")
               + resource("loose") + "<content>loose</content></en-export>"
        << QString();
    QTest::newRow("no XML") << QByteArray("just some words\n") << QStringLiteral("Line 1: Start tag expected.");
}

// A file without a note stores nothing and reports nothing imported and
// nothing left out, which the window tells as a file without notes.
void TestZEnex::noNotes()
{
    QFETCH(QByteArray, enex);
    QFETCH(QString, reasons);
    const int notes = rowCount(QStringLiteral("note"));
    ZNoteImporter importer;
    QSignalSpy report(&importer, &ZNoteImporter::enexImported);
    QSignalSpy tasks(&importer, &ZNoteImporter::enexTasks);
    QCOMPARE(importer.importEverNoteFile(writeEnex(enex), m_store->getRootCategory()), 0);
    QCOMPARE(rowCount(QStringLiteral("note")), notes);
    QCOMPARE(report.count(), 1);
    // The last value is false also for the text that is no XML: the reading ended in an error, but
    // the file is not reported as cut. Just that row has a reason to tell.
    QCOMPARE(report.first(), (QList<QVariant>{0, 0, reasons, false}));
    QCOMPARE(tasks.count(), 0);
    QVERIFY(logged(QStringLiteral("WARN"), QStringLiteral("enex file holds no notes:")));
}

// Runs with a QCoreApplication, without a display. The import therefore must not come to need
// widgets or pixmaps, or these tests could no longer run this way.
QTEST_GUILESS_MAIN(TestZEnex)

#include "tst_zenex.moc"

/*
 * Runs HTML fragments through ZActiveContentFilter::clean and checks the returned markup as text,
 * without loading it in a page. Qt Test calls the private slots, and a slot ending in _data fills
 * the rows that the slot of the same name fetches one at a time. Two static helpers outside the
 * slots are shared: one converts between QString and UTF-8 around the call, the other searches the
 * output for markup that must not be there. Some tests also clean the output a second time and
 * expect it unchanged. No test leaves state for another, so rows can be added or run alone.
 */
#include "zactivecontentfilter.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

// The cleaner that every note body passes before the editor's page parses
// it: what a note may show stays, what could run or fetch goes, at any depth.
class TestZActiveContentFilter : public QObject
{
    Q_OBJECT

    static QString clean(const QString& html)
    {
        // The filter takes and returns UTF-8 bytes, so the text is encoded on the way in and
        // decoded on the way out. The optional count of removals is not asked for here; tests that
        // need it call the filter directly.
        return QString::fromUtf8(ZActiveContentFilter::clean(html.toUtf8()));
    }

    // Nothing in text that a page would run, load as a document or follow
    // without a click.
    static void verifyInert(const QString& out)
    {
        // Each entry is the start of a tag without its closing bracket, so it matches with or
        // without attributes, and the entry for frame finds frameset too. Case is ignored because
        // a name such as foreignObject may be written in camel case.
        static const QStringList tags{"<script", "<iframe", "<frame", "<object", "<embed", "<applet", "<base",
                                      "<animate", "<set", "<meta http", "<noscript", "<template", "<form",
                                      "<foreignobject", "<video", "<audio", "<source"};
        // A failing QVERIFY2 returns from this helper only. The calling test runs on, but is
        // already recorded as failed.
        for (const QString& tag : tags)
            QVERIFY2(!out.contains(tag, Qt::CaseInsensitive), qPrintable(tag + QStringLiteral(" in ") + out));
        // Looks for a blank, "on", letters and an equals sign before the tag's closing bracket, as
        // in an img with onerror="hit=1". It does not know where a quoted value begins or ends, so
        // the same words inside a title value match as well.
        static const QRegularExpression handler(QStringLiteral("<[^>]*\\son[a-z]+\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!handler.match(out).hasMatch(), qPrintable(out));
        // Relies on attribute values being written in double quotes: the scheme must follow the
        // equals sign and the quote, with nothing but blanks between.
        static const QRegularExpression scriptUrl(QStringLiteral("=\"\\s*(java|vb)script"),
                                                  QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!scriptUrl.match(out).hasMatch(), qPrintable(out));
        // A plain search of the whole output, visible text included: a row whose text held
        // "mapping=" would fail on "ping=". The two rel entries stop before the closing quote, so
        // they also match when further words follow in the value.
        for (const char* attribute : {"formaction=", "srcdoc=", "http-equiv=", "ping=", "rel=\"prefetch",
                                      "rel=\"import"})
            QVERIFY2(!out.contains(QLatin1String(attribute), Qt::CaseInsensitive), qPrintable(out));
    }

private slots:
    void keepsWhatNotesShow_data()
    {
        // The second column lists fragments that are looked for one by one, so neither their order
        // nor what stands between them is checked. Each must be spelled as the filter writes it,
        // which may differ from the input.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("formatting") << "<p><b>bold</b> <i>it</i> <u>u</u> <font color=\"red\" face=\"Arial\">f</font>"
                                       "<span style=\"color: blue\">s</span><br><h1 align=\"center\">T</h1></p>"
                                    << QStringList{"<b>bold</b>", "<i>it</i>", "<font color=\"red\" face=\"Arial\">",
                                                   "<span style=\"color: blue\">", "<br>", "<h1 align=\"center\">"};
        // The table tag and the cell are looked for apart, so a tbody that an HTML parser puts
        // between them does not matter.
        QTest::newRow("table") << "<table border=\"1\" cellpadding=\"2\"><tr><td colspan=\"2\" bgcolor=\"#eee\">c</td>"
                                  "</tr></table>"
                               << QStringList{"<table border=\"1\" cellpadding=\"2\">", "<td colspan=\"2\" bgcolor=\"#eee\">c</td>"};
        // Four kinds of source must survive: a relative path, a note address, an inline data image
        // and a web address. The data scheme is therefore not refused as such; a data link to an
        // HTML document is dropped in the removal rows.
        QTest::newRow("pictures") << "<img src=\"pic.png\" width=\"30\" alt=\"a\"><img src=\"note://h/r/notes/u.znf/b.jpg\">"
                                     "<img src=\"data:image/png;base64,iVBO\"><img src=\"http://example.invalid/c.gif\">"
                                  << QStringList{"<img src=\"pic.png\" width=\"30\" alt=\"a\">",
                                                 "src=\"note://h/r/notes/u.znf/b.jpg\"", "src=\"data:image/png;base64,iVBO\"",
                                                 "src=\"http://example.invalid/c.gif\""};
        // The ampersand in the first address must come out escaped once, as it went in: neither
        // bare nor escaped twice.
        QTest::newRow("links") << "<a href=\"https://example.invalid/x?a=1&amp;b=2\" target=\"_blank\">w</a>"
                                  "<a href=\"note://h/notes/u\">n</a><a href=\"#top\">t</a><a href=\"mailto:a@b.invalid\">m</a>"
                               << QStringList{"<a href=\"https://example.invalid/x?a=1&amp;b=2\" target=\"_blank\">w</a>",
                                              "href=\"note://h/notes/u\"", "href=\"#top\"", "href=\"mailto:a@b.invalid\""};
        // The bracket in "p > b" must stay as it is. HTML reads a style element as raw text, so an
        // escaped bracket would reach the style sheet as the letters of the escape and break the
        // selector.
        QTest::newRow("style sheets") << "<html><head><link rel=\"stylesheet\" href=\"http://example.invalid/s.css\">"
                                         "<style>p > b { color: red }</style></head><body>x</body></html>"
                                      << QStringList{"<link rel=\"stylesheet\" href=\"http://example.invalid/s.css\">",
                                                     "<style>p > b { color: red }</style>"};
        QTest::newRow("lists and quotes") << "<ul><li>a</li></ul><ol start=\"3\"><li>b</li></ol><blockquote>q</blockquote>"
                                             "<pre>  x\n y</pre>"
                                          << QStringList{"<ul><li>a</li></ul>", "<ol start=\"3\">", "<blockquote>q</blockquote>",
                                                         "<pre>  x\n y</pre>"};
        // Only what needs escaping stays escaped: the nbsp entity comes back as the character
        // U+00A0, and quotes in text stay plain.
        QTest::newRow("text and escapes") << QStringLiteral("<p>a &lt;b&gt; &amp; \u4e2d\u6587 &nbsp;\"q\"</p>")
                                          << QStringList{QStringLiteral("<p>a &lt;b&gt; &amp; \u4e2d\u6587 \u00a0\"q\"</p>")};
        // The capitals in viewBox and linearGradient must be kept, and the self-closed circle is
        // expected with an end tag of its own.
        QTest::newRow("drawing") << "<svg viewBox=\"0 0 10 10\" width=\"10\"><linearGradient id=\"g\"><stop offset=\"0\"/>"
                                    "</linearGradient><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"url(#g)\"/>"
                                    "<a xlink:href=\"http://example.invalid/\"><text x=\"1\">t</text></a></svg>"
                                 << QStringList{"<svg viewBox=\"0 0 10 10\" width=\"10\">", "<linearGradient id=\"g\">",
                                                "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"url(#g)\"></circle>",
                                                "<a xlink:href=\"http://example.invalid/\"><text x=\"1\">t</text></a>"};
        QTest::newRow("doctype") << "<!DOCTYPE html><p>x</p>" << QStringList{"<!DOCTYPE html>"};
        // Only the text is asserted here; whether the unknown tags themselves stay is left open.
        QTest::newRow("unknown tags keep their text") << "<en-todo checked=\"true\"></en-todo><o:p>word</o:p>"
                                                      << QStringList{"word"};
    }

    void keepsWhatNotesShow()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, kept);
        const QString out = clean(html);
        for (const QString& text : kept)
            QVERIFY2(out.contains(text), qPrintable(out));
        // Kept content must pass the same search as cleaned payloads, so a row here cannot hold
        // anything the helper forbids.
        verifyInert(out);
    }

    void removesActiveContent_data()
    {
        QTest::addColumn<QString>("html");
        // An empty value is contained in any output, so such a row rests on the other checks of
        // the test alone. Payloads that carry script use the word "hit", which the test searches
        // for afterwards; a new row should do the same.
        QTest::addColumn<QString>("kept"); // text that stays around the payload
        QTest::newRow("script") << "<script>hit=1</script>" << "";
        QTest::newRow("script src") << "<script src=\"http://127.0.0.1/x.js\"></script>" << "";
        QTest::newRow("svg script") << "<svg><script>hit=1</script></svg>" << "";
        QTest::newRow("onerror") << "<img src=\"x\" onerror=\"hit=1\">" << "<img src=\"x\">";
        // The test puts a paragraph in front, so this body tag comes late. An HTML parser opens no
        // second body for it, which is why the expected body encloses both the paragraph and the
        // "b".
        QTest::newRow("onload") << "<body onload=\"hit=1\">b</body>" << "<body><p>keep</p>b</body>";
        QTest::newRow("svg onload") << "<svg onload=\"hit=1\"></svg>" << "<svg></svg>";
        // Covers names in mixed case and a value without quotes, which itself holds an equals
        // sign.
        QTest::newRow("handler with entities") << "<div ONMOUSEOVER=\"hit=1\" oNcLiCk=hit=1>d</div>" << "<div>d</div>";
        // The leading blank, the mixed case and the tab written as a character reference all
        // vanish when a browser reads the address, leaving a javascript URL. The link loses the
        // whole attribute but keeps its text.
        QTest::newRow("javascript href") << "<a href=\" JaVa&#x09;Script:hit=1\">l</a>" << "<a>l</a>";
        QTest::newRow("vbscript href") << "<a href=\"vbscript:hit\">l</a>" << "<a>l</a>";
        QTest::newRow("data document link") << "<a href=\"data:text/html,<script>hit=1</script>\">l</a>" << "<a>l</a>";
        QTest::newRow("javascript picture") << "<img src=\"javascript:hit=1\">" << "<img>";
        QTest::newRow("svg link to script") << "<svg><a xlink:href=\"javascript:hit=1\"><text>t</text></a></svg>"
                                            << "<a><text>t</text></a>";
        QTest::newRow("svg link, plain href") << "<svg><a href=\"javascript:hit=1\"><text>t</text></a></svg>"
                                              << "<a><text>t</text></a>";
        // The use element itself stays; only its reference into another document goes.
        QTest::newRow("svg use elsewhere") << "<svg><use href=\"http://127.0.0.1/x.svg#a\"/></svg>" << "<use></use>";
        // Both elements would write a script address into the link's href once the drawing runs,
        // after any check of the link itself, so they have to go as elements.
        QTest::newRow("svg animation") << "<svg><a><animate attributeName=\"href\" to=\"javascript:hit=1\"/>"
                                          "<set attributeName=\"href\" to=\"javascript:hit=1\"/><text>t</text></a></svg>"
                                       << "<text>t</text>";
        QTest::newRow("math link") << "<math><mi xlink:href=\"javascript:hit=1\">m</mi></math>" << "m";
        QTest::newRow("iframe") << "<iframe src=\"javascript:parent.hit=1\"></iframe>" << "";
        QTest::newRow("iframe srcdoc") << "<iframe srcdoc=\"<script>parent.hit=1</script>\"></iframe>" << "";
        // The empty value does not prove that the fallback text is gone; the object row of
        // removalEndsAtEndTag does.
        QTest::newRow("object") << "<object data=\"x.swf\"><param name=\"a\" value=\"b\">fallback</object>" << "";
        QTest::newRow("embed") << "<embed src=\"x.swf\">" << "";
        // Unlike an object, a form does not take its content along: the button inside stays and
        // loses only its formaction.
        QTest::newRow("form") << "<form action=\"javascript:hit=1\"><button formaction=\"javascript:hit=1\">b</button>"
                                 "<input type=\"image\" src=\"http://127.0.0.1/i.png\"></form>"
                              << "<button>b</button>";
        QTest::newRow("refresh") << "<meta http-equiv=\"refresh\" content=\"0;url=javascript:hit=1\">" << "";
        // A base element changes where relative addresses lead. With it gone, the picture's src is
        // kept as written and resolves as it would without one.
        QTest::newRow("base") << "<base href=\"http://127.0.0.1/\"><img src=\"a.png\">" << "<img src=\"a.png\">";
        QTest::newRow("prefetch") << "<link rel=\"prefetch\" href=\"http://127.0.0.1/p\"><link rel=\"import\" href=\"x\">"
                                  << "";
        // A parser with scripting on reads noscript content as raw text and ends it at the first
        // end tag, here the one inside the title, which sets the img free. With scripting off, the
        // same characters are a harmless attribute value.
        QTest::newRow("noscript break-out") << "<noscript><p title=\"</noscript><img src=x onerror=hit=1>\"></noscript>"
                                            << "";
        // Within svg the content of a style element is parsed as markup, not as the raw text it is
        // in HTML, so this img would become an element.
        QTest::newRow("svg style break-out") << "<svg><style><img src=x onerror=hit=1></style></svg>" << "";
        // A parser moves the mglyph out of the table to stand directly in mtext. Read again from
        // there it is a MathML element, and the style inside it then holds markup instead of raw
        // text. A payload that was text in the first parse would be an img in the second.
        QTest::newRow("math style break-out")
            << "<math><mtext><table><mglyph><style><img src=x onerror=hit=1></style></mglyph></table></mtext></math>"
            << "";
        // Shows that a handler is dropped without its neighbours: the bare open attribute stays
        // and is written with an empty value.
        QTest::newRow("details toggle") << "<details open ontoggle=\"hit=1\"><summary>s</summary></details>"
                                        << "<details open=\"\"><summary>s</summary></details>";
        QTest::newRow("media") << "<video src=\"v.mp4\" poster=\"p.png\"><source onerror=\"hit=1\"></video>" << "";
        // Since every row must report a removal, a dropped comment has to count as one too.
        QTest::newRow("comment") << "<!--<script>hit=1</script>--><p>c</p>" << "<p>c</p>";
    }

    void removesActiveContent()
    {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        // Starts at zero so that the last check can tell that the filter reported something; the
        // exact number is not tested.
        int removed = 0;
        const QString out =
            QString::fromUtf8(ZActiveContentFilter::clean((QStringLiteral("<p>keep</p>") + html).toUtf8(), &removed));
        verifyInert(out);
        // A style sheet may keep the payload's words, as text that holds no markup.
        static const QRegularExpression styleSheet(QStringLiteral("<style>[^<]*</style>"));
        // The style sheets are cut from a copy because remove changes the string it is called on.
        // One with a "<" inside does not match the pattern, so it stays in the copy and its "hit"
        // fails the check.
        QVERIFY2(!QString(out).remove(styleSheet).contains(QStringLiteral("hit")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("<p>keep</p>")), qPrintable(out));
        QVERIFY2(out.contains(kept), qPrintable(out));
        QVERIFY(removed > 0);
    }

    // The cleaned text parsed again gives the same text: nothing in it
    // changes meaning when the page reads it.
    void cleanTwiceIsClean_data() { removesActiveContent_data(); }
    void cleanTwiceIsClean()
    {
        // Only the html column is used, and no paragraph is put in front. A row added for
        // removesActiveContent is run here as well, so its cleaned form must also be stable.
        QFETCH(QString, html);
        const QByteArray once = ZActiveContentFilter::clean(html.toUtf8());
        QCOMPARE(ZActiveContentFilter::clean(once), once);
    }

    void deepNesting_data()
    {
        // A walk that called itself once for each level could exhaust the stack at the larger
        // depths, so these rows guard against recursion as well as against lost text.
        QTest::addColumn<int>("depth");
        QTest::newRow("100") << 100;
        QTest::newRow("10,000") << 10000;
        QTest::newRow("50,000") << 50000;
        QTest::newRow("300,000") << 300000;
    }

    // The attack nested deep inside elements: nothing of it stays, the text
    // does, and the nesting written out is bounded.
    void deepNesting()
    {
        QFETCH(int, depth);
        QByteArray html = "<p>top</p>";
        for (int i = 0; i < depth; ++i)
            html += "<div>";
        html += "<script>hit=1</script><img src=x onerror=hit=1><svg><a xlink:href=\"javascript:hit=1\">"
                "<text>t</text></a></svg><b>deep</b>";
        // As many end tags as start tags, so the last paragraph stands outside the nesting, and
        // its survival shows that the levels were closed correctly.
        for (int i = 0; i < depth; ++i)
            html += "</div>";
        html += "<p>after</p>";
        const QString out = QString::fromUtf8(ZActiveContentFilter::clean(html));
        verifyInert(out);
        QVERIFY(!out.contains(QStringLiteral("hit")));
        QVERIFY(out.contains(QStringLiteral("<p>top</p>")));
        QVERIFY(out.contains(QStringLiteral("deep")));
        QVERIFY(out.contains(QStringLiteral("<p>after</p>")));
        // A shallow document keeps all its divs. A deeper one is cut to MaxDepth less two, so
        // 10,000 and 300,000 levels give the same count once both exceed that bound.
        QCOMPARE(out.count(QStringLiteral("<div>")), qMin(depth, ZActiveContentFilter::MaxDepth - 2));
        QCOMPARE(out.count(QStringLiteral("<div>")), out.count(QStringLiteral("</div>")));
        // Past the bound only the text "deep" is promised, not the element around it, so the b
        // tags are checked in the shallow row alone.
        if (depth <= 100)
            QVERIFY(out.contains(QStringLiteral("<b>deep</b>")));
    }

    // A removed element takes only its own content: an element left open
    // inside it does not carry away what follows its end tag.
    void removalEndsAtEndTag_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("video") << "<video><p>fallback</video><p>IMPORTANT</p>";
        QTest::newRow("audio") << "<audio controls><div>fallback</audio><p>IMPORTANT</p>";
        QTest::newRow("noscript") << "<noscript><p>fallback</noscript><p>IMPORTANT</p>";
        QTest::newRow("dialog") << "<dialog open><p>fallback</dialog><p>IMPORTANT</p>";
        QTest::newRow("slot") << "<slot><p>fallback</slot><p>IMPORTANT</p>";
        QTest::newRow("svg foreignObject") << "<svg><foreignObject><p>fallback</foreignObject></svg><p>IMPORTANT</p>";
        QTest::newRow("object") << "<object data=\"x.swf\"><ul><li>fallback</object><p>IMPORTANT</p>";
        // The first end tag closes the inner video only. A removal that stopped there would leave
        // the second "fallback" in the output.
        QTest::newRow("nested video") << "<video><video><p>fallback</video><p>fallback</video><p>IMPORTANT</p>";
        // The end tag in the script is part of the script's text. If it were taken for a real one,
        // the "fallback" after the script would be kept.
        QTest::newRow("end tag in a script inside")
            << "<video><script>'</video>'</script><p>fallback</video><p>IMPORTANT</p>";
        // The same with a quoted value: the removal must last until the end tag outside the
        // quotes.
        QTest::newRow("end tag in an attribute inside")
            << "<video><p title=\"</video>\">fallback</video><p>IMPORTANT</p>";
    }

    void removalEndsAtEndTag()
    {
        QFETCH(QString, html);
        int removed = 0;
        const QString out = QString::fromUtf8(
            ZActiveContentFilter::clean((QStringLiteral("<p>before</p>") + html).toUtf8(), &removed));
        verifyInert(out);
        QVERIFY2(out.contains(QStringLiteral("<p>before</p>")), qPrintable(out));
        // The tags are part of the search, so the text has to survive as a paragraph of its own,
        // not merged into what was open before the removal.
        QVERIFY2(out.contains(QStringLiteral("<p>IMPORTANT</p>")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("fallback")), qPrintable(out));
        QVERIFY(removed > 0);
        QCOMPARE(clean(out), out);
    }

    // A quote inside an attribute value stays inside it: the value cannot
    // end early and start an attribute of its own.
    void quoteInAttributeStaysText()
    {
        // The input value is in single quotes and holds double ones, while the output uses double
        // quotes, so those inside must become entities. The shared search for handlers is not used
        // here: its pattern would match the harmless " onmouseover=" inside the title.
        const QString out = clean(QStringLiteral("<p title='x\" onmouseover=\"alert(1)'>t</p>"));
        QVERIFY2(out.contains(QStringLiteral("<p title=\"x&quot; onmouseover=&quot;alert(1)\">t</p>")),
                 qPrintable(out));
        QCOMPARE(clean(out), out);
    }

    void scriptUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("script");
        QTest::newRow("plain") << "javascript:x" << true;
        // Blanks are ignored before, inside and before the colon of the scheme. The tab is a real
        // character here, not a character reference as in the link rows.
        QTest::newRow("blanks and case") << " JaVa\tScRiPt :x" << true;
        QTest::newRow("vbscript") << "vbscript:x" << true;
        // In this and the next two rows the word stands after the scheme, a slash or a "#", where
        // it belongs to the path or the fragment and names no scheme.
        QTest::newRow("http") << "http://x/javascript:" << false;
        QTest::newRow("relative") << "a/javascript:x" << false;
        QTest::newRow("fragment") << "#javascript:x" << false;
    }

    void scriptUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, script);
        QCOMPARE(ZActiveContentFilter::isScriptUrl(url), script);
    }
};

// The filter needs no window, so a QCoreApplication without a display is enough. The moc include
// below is required because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestZActiveContentFilter)
#include "tst_zactivecontentfilter.moc"

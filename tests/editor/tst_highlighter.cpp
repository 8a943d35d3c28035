/*
 * Checks how Highlighter colours HTML source and which state it leaves at the end of a line. The
 * colouring tests fill a QTextDocument, call rehighlight() and read the result back from the
 * block's layout: constructs() turns colours into construct keys through hl.color(), and picture()
 * turns the keys into one digit per character. A block's end state is where the next line starts,
 * so the multi-line tests check userState() as well as colours.
 */
#include "highlighter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The colour construct of every character of a block: -1 where no run
// coloured it, else the construct's key.
QVector<int> constructs(const Highlighter& hl, const QTextBlock& block)
{
    // length() counts the block's closing separator, which is not part of the text, hence one
    // less.
    QVector<int> out(block.length() - 1, -1);
    const auto ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange& range : ranges) {
        if (!range.format.hasProperty(QTextFormat::ForegroundBrush))
            continue;
        int key = -1;
        // Keys are told apart by colour alone, so if two constructs shared one, the higher key
        // would win.
        for (int k = 0; k <= 5; ++k)
            if (hl.color(k) == range.format.foreground().color())
                key = k;
        for (int i = range.start; i < range.start + range.length && i < out.size(); ++i)
            out[i] = key;
    }
    return out;
}

// A compact picture of the colouring: one digit per character, '.' for none.
QString picture(const QVector<int>& keys)
{
    QString out;
    for (int k : keys)
        out += k < 0 ? QLatin1Char('.') : QChar('0' + k);
    return out;
}

}

class TestHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<int>("endState");
        // Read against the text: the tag start is 2, href= is 4, the opening quote has no colour,
        // x and the closing quote are 5, and the bracket after them has none.
        QTest::newRow("link")
            << "<a href=\"x\">link</a>" << "22.44444.55.....2222" << int(Highlighter::StateText);
        QTest::newRow("bare attribute")
            << "<input disabled>text" << "222222.444444444" "4444" << int(Highlighter::StateAttributeName);
        QTest::newRow("unquoted value")
            << "<td width=100>" << "222.444444.55." << int(Highlighter::StateText);
        QTest::newRow("doctype lower")
            << "<!doctype html>x" << "000000000000000." << int(Highlighter::StateText);
        QTest::newRow("entity") << "a &amp; b" << "..11111.." << int(Highlighter::StateText);
        // Without a semicolon the entity colour runs to the end of the line, but the end state is
        // text, so it does not carry over.
        QTest::newRow("open entity") << "a & b" << "..111" << int(Highlighter::StateText);
        QTest::newRow("single quoted")
            << "<p class='c'>" << "22.444444.55." << int(Highlighter::StateText);
        QTest::newRow("open tag") << "<div" << "2222" << int(Highlighter::StateTagName);
        QTest::newRow("value start at end")
            << "<p a=" << "22.44" << int(Highlighter::StateAttributeValue);
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, colours);
        QFETCH(int, endState);
        QTextDocument doc;
        Highlighter hl(&doc);
        doc.setPlainText(text);
        hl.rehighlight();
        const QTextBlock block = doc.firstBlock();
        QCOMPARE(picture(constructs(hl, block)), colours);
        QCOMPARE(block.userState(), endState);
    }

    void multiLineComment()
    {
        QTextDocument doc;
        Highlighter hl(&doc);
        doc.setPlainText(QStringLiteral("a <!-- one\ntwo\nend --> <b>"));
        hl.rehighlight();
        QTextBlock block = doc.firstBlock();
        QCOMPARE(picture(constructs(hl, block)), QStringLiteral("..33333333"));
        QCOMPARE(block.userState(), int(Highlighter::StateComment));
        block = block.next();
        QCOMPARE(picture(constructs(hl, block)), QStringLiteral("333"));
        block = block.next();
        // The comment colour covers the closing arrow and stops after 7 characters; the blank is
        // plain and the tag behind it is coloured as usual.
        QCOMPARE(picture(constructs(hl, block)), QStringLiteral("3333333.222"));
        QCOMPARE(block.userState(), int(Highlighter::StateText));
    }

    void quotedValueEndsAtLineEnd()
    {
        QTextDocument doc;
        Highlighter hl(&doc);
        doc.setPlainText(QStringLiteral("<a title=\"one\ntwo\">"));
        hl.rehighlight();
        QTextBlock block = doc.firstBlock();
        QCOMPARE(block.userState(), int(Highlighter::StateInsideTag));
        // The next line starts inside the tag: "two" is an attribute name.
        QCOMPARE(picture(constructs(hl, block.next())), QStringLiteral("44444"));
    }

    void emptyBlockKeepsState()
    {
        QTextDocument doc;
        Highlighter hl(&doc);
        doc.setPlainText(QStringLiteral("<!-- a\n\nb -->"));
        hl.rehighlight();
        QCOMPARE(doc.findBlockByNumber(1).userState(), int(Highlighter::StateComment));
        // Block 1 has no characters, yet must pass the comment state on, or block 2 would not
        // start inside the comment.
        QCOMPARE(picture(constructs(hl, doc.findBlockByNumber(2))), QStringLiteral("33333"));
    }

    void colourTable()
    {
        QTextDocument doc;
        Highlighter hl(&doc);
        // The other tests translate colours back through this same table, so a changed colour
        // could pass them unnoticed; two values are pinned here.
        QCOMPARE(hl.color(Highlighter::Tag), QColor(136, 18, 128));
        QCOMPARE(hl.color(Highlighter::AttributeValue), QColor(36, 36, 170));
    }
};

QTEST_MAIN(TestHighlighter)
#include "tst_highlighter.moc"

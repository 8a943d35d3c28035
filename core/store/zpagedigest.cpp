#include "zpagedigest.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QVector>

namespace {

ZPageDigest::ParseObserver g_observer;
ZPageDigest::ScanObserver g_scanObserver;

// Elements whose content is no text of the page.
bool isRawText(const QString& name)
{
    return name == QLatin1String("style") || name == QLatin1String("script") || name == QLatin1String("title");
}

// The names of a list written with blanks between them.
QSet<QString> nameSet(const char* names)
{
    const QStringList list = QString::fromLatin1(names).split(QLatin1Char(' '));
    return QSet<QString>(list.begin(), list.end());
}

// Elements that never hold others, or whose end the parser supplies
// itself: they add no nesting.
bool addsNoNesting(const QString& name)
{
    static const QSet<QString> names = nameSet("br hr img meta p li dt dd tr td th thead tbody tfoot");
    return names.contains(name);
}

// Parts of a table: outside one the parser makes a table around them
// whose shape depends on what follows.
bool isTablePart(const QString& name)
{
    static const QSet<QString> names = nameSet("td th tr thead tbody tfoot caption col colgroup");
    return names.contains(name);
}

// Elements that stand on lines of their own in the text.
bool isBlock(const QString& name)
{
    static const QSet<QString> names = nameSet("p div li ul ol dl dt dd h1 h2 h3 h4 h5 h6 table tr td th pre "
                                               "blockquote hr address center caption body html");
    return names.contains(name);
}

// One pass over a page's markup, token by token: text characters, tags,
// comments and the content of elements that hold no text.
class MarkupScan
{
public:
    enum Token { End, Text, Tag, Skipped };

    // Every character the scan reads is counted in *read.
    MarkupScan(const QString& page, qint64* read) : m_page(page), m_read(read) {}

    int at() const { return m_at; }
    int tags() const { return m_tags; }
    int pictures() const { return m_pictures; }
    int deepest() const { return m_deepest; }
    // Whether a piece of the page ending here starts with the same text as
    // the whole page: not inside a table, none made around a stray part.
    bool mayCutHere() const { return m_tables == 0 && !m_strayTablePart; }

    // The next token; for a tag its name (lower case) and whether it closes.
    Token next()
    {
        const int size = m_page.size();
        if (m_at >= size)
            return End;
        if (m_page.at(m_at) != QLatin1Char('<') || m_at + 1 >= size) {
            ++m_at;
            ++*m_read;
            return Text;
        }
        if (m_page.midRef(m_at, 4) == QLatin1String("<!--")) {
            const int close = find(QStringLiteral("-->"), m_at + 4);
            m_at = close < 0 ? size : close + 3;
            return Skipped;
        }
        const QChar after = m_page.at(m_at + 1);
        if (!after.isLetter() && after != QLatin1Char('/') && after != QLatin1Char('!') && after != QLatin1Char('?')) {
            ++m_at;
            ++*m_read;
            return Text;
        }
        readTag();
        if (!closing && !m_selfClosing && isRawText(name)) {
            const int close = rawTextEnd();
            const int end = close < 0 ? -1 : find(QStringLiteral(">"), close);
            m_at = end < 0 ? size : end + 1;
        }
        return Tag;
    }

    QString name;
    bool closing = false;

private:
    // Where the end tag of the element name holds, from the current place:
    // "</" and the whole name, not the start of a longer one, and not
    // inside a comment. -1 if none.
    int rawTextEnd()
    {
        const QString end = QLatin1String("</") + name;
        int close = find(end, m_at, Qt::CaseInsensitive);
        int comment = commentFrom(m_at);
        while (close >= 0) {
            if (comment >= 0 && comment < close) {
                const int commentEnd = find(QStringLiteral("-->"), comment + 4);
                if (commentEnd < 0)
                    return -1;
                if (close < commentEnd + 3)
                    close = find(end, commentEnd + 3, Qt::CaseInsensitive);
                comment = commentFrom(commentEnd + 3);
                continue;
            }
            const int after = close + end.size();
            if (after >= m_page.size())
                return close;
            const QChar c = m_page.at(after);
            if (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('<')
                || c == QLatin1Char('='))
                return close;
            close = find(end, close + 1, Qt::CaseInsensitive);
        }
        return -1;
    }

    // The first comment start at or after from, -1 if none. The search
    // that found one (or none) is kept: the elements before it ask again
    // without reading the page up to it once more, and only a place past
    // it reads on, so all the searches together read the page once.
    int commentFrom(int from)
    {
        if (m_commentSearched < 0 || from < m_commentSearched || (m_comment >= 0 && from > m_comment)) {
            m_comment = find(QStringLiteral("<!--"), from);
            m_commentSearched = from;
        }
        return m_comment;
    }

    // indexOf, counting the characters it reads.
    int find(const QString& what, int from, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        const int found = m_page.indexOf(what, from, cs);
        *m_read += (found < 0 ? m_page.size() : found + what.size()) - qMin(from, int(m_page.size()));
        return found;
    }

    void readTag()
    {
        const int size = m_page.size();
        int pos = m_at + 1;
        closing = m_page.at(pos) == QLatin1Char('/');
        if (closing)
            ++pos;
        const int start = pos;
        while (pos < size && m_page.at(pos).isLetterOrNumber())
            ++pos;
        name = m_page.mid(start, pos - start).toLower();
        // To the end of the tag; a quoted value may hold a ">".
        QChar quote;
        m_selfClosing = false;
        while (pos < size) {
            const QChar c = m_page.at(pos);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('>')) {
                break;
            } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && valueStarts(pos)) {
                quote = c;
            }
            m_selfClosing = c == QLatin1Char('/');
            ++pos;
        }
        *m_read += pos - m_at;
        m_at = pos < size ? pos + 1 : size;
        ++m_tags;
        if (name == QLatin1String("img") && !closing)
            ++m_pictures;
        if (name == QLatin1String("table"))
            m_tables = closing ? qMax(0, m_tables - 1) : m_tables + 1;
        else if (!closing && m_tables == 0 && isTablePart(name))
            m_strayTablePart = true;
        if (name.isEmpty() || m_selfClosing || addsNoNesting(name))
            return;
        // As the parser does: an end tag closes the nearest open element of
        // its name and all opened inside it; one of no open element is
        // ignored and lowers no nesting. Past the bound the depth matters no
        // more, and is not kept.
        if (!closing) {
            if (m_open.size() > ZPageDigest::kMaxDepth)
                return;
            m_open.append(name);
            ++m_openCount[name];
        } else if (m_openCount.value(name) > 0) {
            QString closed;
            do {
                closed = m_open.takeLast();
                if (--m_openCount[closed] == 0)
                    m_openCount.remove(closed);
            } while (closed != name);
        }
        m_deepest = qMax(m_deepest, int(m_open.size()));
    }

    // Whether a quote at pos opens an attribute's value (follows "=").
    bool valueStarts(int pos) const
    {
        while (--pos > m_at && m_page.at(pos).isSpace()) {
            ++*m_read;
        }
        return m_page.at(pos) == QLatin1Char('=');
    }

    const QString& m_page;
    qint64* const m_read;
    int m_at = 0;
    // Where the last search for a comment start began, and what it found.
    int m_commentSearched = -1;
    int m_comment = -1;
    int m_tags = 0;
    int m_pictures = 0;
    // The elements open, innermost last, and how many of each name.
    QVector<QString> m_open;
    QHash<QString, int> m_openCount;
    int m_deepest = 0;
    bool m_selfClosing = false;
    int m_tables = 0;
    bool m_strayTablePart = false;
};

QString parsedText(const QString& piece, const MarkupScan& scan)
{
    if (g_observer)
        g_observer(scan.tags(), scan.deepest(), piece.size());
    return QTextDocumentFragment::fromHtml(piece).toPlainText();
}

// The text of a character reference ("&amp;", "&#x263A;"), as the parser
// reads it; the reference itself when it is none.
QString referenceText(const QString& page, int at, int* length, qint64* read)
{
    int semicolon = at + 1;
    while (semicolon < page.size() && semicolon - at <= 32
           && (page.at(semicolon).isLetterOrNumber() || page.at(semicolon) == QLatin1Char('#')))
        ++semicolon;
    *read += semicolon - at;
    if (semicolon >= page.size() || page.at(semicolon) != QLatin1Char(';')) {
        *length = 1;
        return QStringLiteral("&");
    }
    *length = semicolon - at + 1;
    return QTextDocumentFragment::fromHtml(page.mid(at, *length)).toPlainText();
}

// The start of the page's text read by a plain scan of its markup: blocks
// and line breaks on lines of their own, runs of blanks as one, pictures as
// the object character the parser gives them.
QString scannedText(const QString& page, int kept, qint64* read)
{
    QString text;
    bool blank = false;
    const auto append = [&](QChar c) {
        if (c.isSpace() && c != QChar::Nbsp) {
            blank = true;
            return;
        }
        if (blank && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char(' ');
        blank = false;
        text += c == QChar::Nbsp ? QChar(QLatin1Char(' ')) : c;
    };
    const auto breakLine = [&](bool always) {
        if (always || (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))))
            text += QLatin1Char('\n');
        blank = false;
    };
    MarkupScan scan(page, read);
    while (text.size() < kept + 64) {
        const int at = scan.at();
        const MarkupScan::Token token = scan.next();
        if (token == MarkupScan::End)
            break;
        if (token == MarkupScan::Text) {
            if (page.at(at) != QLatin1Char('&')) {
                append(page.at(at));
                continue;
            }
            int length = 1;
            for (const QChar c : referenceText(page, at, &length, read))
                append(c);
            while (scan.at() < at + length)
                scan.next();
        } else if (token == MarkupScan::Tag) {
            if (scan.name == QLatin1String("br"))
                breakLine(true);
            else if (isBlock(scan.name))
                breakLine(false);
            else if (scan.name == QLatin1String("img") && !scan.closing)
                append(QChar::ObjectReplacementCharacter);
        }
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.left(kept);
}

QString digestOf(const QString& page, int kept, qint64* read)
{
    // A piece is cut before a tag or at a blank of the text, once it holds
    // well more text than is kept, and grown until its parsed text does.
    MarkupScan scan(page, read);
    qint64 wanted = 1024;
    qint64 text = 0;
    while (true) {
        int cut = -1;
        while (cut < 0) {
            const int at = scan.at();
            const bool mayCut = text >= wanted && scan.mayCutHere();
            const MarkupScan::Token token = scan.next();
            if (token == MarkupScan::End)
                break;
            if (token == MarkupScan::Tag && mayCut) {
                cut = at;
            } else if (token == MarkupScan::Text) {
                if (!page.at(at).isSpace())
                    ++text;
                else if (mayCut)
                    cut = at;
            }
            if (scan.tags() > ZPageDigest::kMaxTags || scan.deepest() > ZPageDigest::kMaxDepth
                || scan.pictures() > ZPageDigest::kMaxPictures || (cut < 0 && scan.at() > ZPageDigest::kMaxPiece))
                return scannedText(page, kept, read);
        }
        if (cut < 0)
            return parsedText(page, scan).left(kept);
        const QString piece = parsedText(page.left(cut), scan);
        if (piece.size() > kept + 64)
            return piece.left(kept);
        wanted *= 4;
    }
}

} // namespace

QString ZPageDigest::of(const QString& page, int kept)
{
    qint64 read = 0;
    const QString digest = digestOf(page, kept, &read);
    if (g_scanObserver)
        g_scanObserver(read);
    return digest;
}

void ZPageDigest::setParseObserver(const ParseObserver& observer)
{
    g_observer = observer;
}

void ZPageDigest::setScanObserver(const ScanObserver& observer)
{
    g_scanObserver = observer;
}

#include "zenmediarewriter.h"

#include "zdomwriter.h"
#include "zhtmlentities.h"

#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <QXmlStreamReader>

#include <utility>

namespace {

// One node of the body as the document tree would hold it.
struct BodyNode {
    enum Kind { None, Start, End, Text, CData, Comment, Unsupported };
    Kind kind = None;
    QString name;
    // In the order a document element keeps them: its attribute map is a
    // hash filled in document order, and it writes them in the hash's order.
    QHash<QString, QString> attributes;
    QString text;
};

// Hands the reader the text in pieces, named HTML entities turned into
// characters (ZHtmlEntities::decodeNamed), as UTF-8: neither the decoded
// text nor its UTF-8 is ever held whole. The last two pieces given stay, so
// that a tag just read can be looked at as it was written.
class BodyFeeder
{
public:
    explicit BodyFeeder(const QString& text) : m_text(text) {}
    // False when all was given.
    bool feed(QXmlStreamReader& reader)
    {
        if (m_at >= m_text.size())
            return false;
        int length = qMin(kPiece, m_text.size() - m_at);
        if (m_at + length < m_text.size()) {
            // A pair of surrogates stays together, and so does an entity
            // (names are short: an "&" near the end goes with the next piece).
            if (m_text.at(m_at + length - 1).isHighSurrogate())
                ++length;
            const int amp = m_text.lastIndexOf(QLatin1Char('&'), m_at + length - 1);
            if (amp > m_at && amp > m_at + length - 12)
                length = amp - m_at;
        }
        const QString piece = ZHtmlEntities::decodeNamed(m_text.mid(m_at, length));
        m_at += length;
        m_windowStart += m_previous.size();
        m_previous = m_current;
        m_current = piece;
        reader.addData(piece.toUtf8());
        return true;
    }
    // Whether the decoded text from offset from to offset to holds a tab or
    // a line break; true when it is no longer kept.
    bool hasBreaks(qint64 from, qint64 to) const
    {
        if (from < m_windowStart)
            return true;
        for (qint64 i = from; i < to; ++i) {
            const qint64 at = i - m_windowStart;
            const QChar c = at < m_previous.size() ? m_previous.at(int(at))
                            : at - m_previous.size() < m_current.size()
                                ? m_current.at(int(at - m_previous.size()))
                                : QChar();
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return true;
        }
        return false;
    }

    // Whether the decoded text from offset from to its end holds blanks
    // only; false when it is no longer kept.
    bool restIsBlank(qint64 from) const
    {
        if (from < m_windowStart)
            return false;
        const QString kept = m_previous + m_current;
        for (qint64 at = from - m_windowStart; at < kept.size(); ++at) {
            if (!kept.at(int(at)).isSpace())
                return false;
        }
        return true;
    }

private:
    static constexpr int kPiece = 1 << 20;
    const QString& m_text;
    int m_at = 0;
    qint64 m_windowStart = 0;
    QString m_previous;
    QString m_current;
};

// The next node; whitespace between elements is no node, as the document
// parser drops it.
BodyNode nextBodyNode(QXmlStreamReader& reader, BodyFeeder& feeder)
{
    BodyNode node;
    for (;;) {
        const qint64 from = reader.characterOffset();
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            if (feeder.feed(reader))
                continue;
            // All was given: whether every element was closed is the
            // caller's to see. Text the reader still waits on (text with
            // no element, or after the last one) is not a document's.
            if (!feeder.restIsBlank(reader.characterOffset()))
                node.kind = BodyNode::Unsupported;
            return node;
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // An XML declaration becomes a node of its own in the tree.
            if (!reader.documentVersion().isEmpty()) {
                node.kind = BodyNode::Unsupported;
                return node;
            }
            continue;
        case QXmlStreamReader::EndDocument:
            return node;
        case QXmlStreamReader::StartElement:
            // The document parser keeps tabs and line breaks in attribute
            // values, this reader turns them into blanks: a value with a
            // blank in a tag written with them is left to the tree.
            if (feeder.hasBreaks(from, reader.characterOffset())) {
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    if (attribute.value().contains(QLatin1Char(' '))) {
                        node.kind = BodyNode::Unsupported;
                        return node;
                    }
                }
            }
            node.kind = BodyNode::Start;
            node.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node.attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            return node;
        case QXmlStreamReader::EndElement:
            node.kind = BodyNode::End;
            return node;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                node.kind = BodyNode::CData;
            } else if (reader.isWhitespace()) {
                continue;
            } else {
                node.kind = BodyNode::Text;
            }
            node.text = reader.text().toString();
            return node;
        case QXmlStreamReader::Comment:
            node.kind = BodyNode::Comment;
            node.text = reader.text().toString();
            return node;
        default:
            // A document type, an entity reference, a processing
            // instruction or an error.
            node.kind = BodyNode::Unsupported;
            return node;
        }
    }
}

void renameMedia(BodyNode& node, QSet<QString>* sources)
{
    if (node.name != QLatin1String("en-media"))
        return;
    node.name = QStringLiteral("img");
    const QString source = ZEnMediaRewriter::mediaSource(node.attributes.value(QStringLiteral("hash")));
    if (sources && ZEnMediaRewriter::isEntrySource(source))
        sources->insert(source);
    node.attributes.remove(QStringLiteral("type"));
    node.attributes.remove(QStringLiteral("hash"));
    node.attributes.insert(QStringLiteral("src"), source);
}

} // namespace

QString ZEnMediaRewriter::mediaSource(QString hash)
{
    static const QRegularExpression notHex(QStringLiteral("[^0-9A-Fa-f]"));
    return hash.remove(notHex) + QStringLiteral(".jpg");
}

bool ZEnMediaRewriter::isEntrySource(const QString& source)
{
    static const QRegularExpression entry(QStringLiteral("\\A[0-9a-f]{32}\\.jpg\\z"));
    return entry.match(source).hasMatch();
}

ZEnMediaRewriter::Result ZEnMediaRewriter::rewrite(const QString& text, int indentDepth, int maxDepth, QString* out,
                                                   QSet<QString>* sources)
{
    QString written;
    QSet<QString> found;
    int depth = 0;
    Result result = pass(text, 1, maxDepth, &depth, &written, sources ? &found : nullptr);
    if (result == Rewritten && depth > indentDepth) {
        written = QString();
        // The same elements again: only the indentation differs.
        result = pass(text, 0, maxDepth, &depth, &written, nullptr);
    }
    if (result == Rewritten) {
        *out = written;
        if (sources)
            *sources = std::move(found);
    }
    return result;
}

ZEnMediaRewriter::Result ZEnMediaRewriter::pass(const QString& text, int indent, int maxDepth, int* depth,
                                                QString* out, QSet<QString>* sources)
{
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    BodyFeeder feeder(text);
    out->reserve(text.size() + text.size() / 8 + 64);

    // Per open level (the document first): whether the last node written in
    // it is text (a CDATA section counts as text), and the open elements'
    // names.
    QVector<bool> lastWasText{false};
    QVector<QString> names;
    // A start tag not closed yet: "/>" if its element turns out empty.
    bool startOpen = false;
    // A line break owed after an element or comment unless text follows it.
    bool breakOwed = false;
    const auto writeIndent = [&](int level) {
        if (indent > 0)
            out->append(QString(level * indent, QLatin1Char(' ')));
    };

    *depth = 0;
    for (;;) {
        BodyNode node = nextBodyNode(reader, feeder);
        if (node.kind == BodyNode::Unsupported) {
            out->clear();
            return Unsupported;
        }
        const bool isText = node.kind == BodyNode::Text || node.kind == BodyNode::CData;
        if (startOpen) {
            startOpen = false;
            if (node.kind == BodyNode::End) {
                out->append(QLatin1String("/>"));
                names.removeLast();
                lastWasText.removeLast();
                lastWasText.last() = false;
                breakOwed = true;
                continue;
            }
            out->append(QLatin1Char('>'));
            if (!isText)
                out->append(QLatin1Char('\n'));
        }
        if (breakOwed) {
            breakOwed = false;
            if (!isText)
                out->append(QLatin1Char('\n'));
        }
        if (node.kind == BodyNode::None)
            break;
        const int level = names.size();
        switch (node.kind) {
        case BodyNode::Start: {
            if (level + 1 > maxDepth) {
                out->clear();
                return TooDeep;
            }
            *depth = qMax(*depth, level + 1);
            if (!lastWasText.last())
                writeIndent(level);
            renameMedia(node, sources);
            out->append(QLatin1Char('<')).append(node.name);
            for (auto it = node.attributes.constBegin(); it != node.attributes.constEnd(); ++it) {
                out->append(QLatin1Char(' ')).append(it.key()).append(QLatin1String("=\""));
                ZDomWriter::appendEscaped(out, it.value(), true, true, false);
                out->append(QLatin1Char('"'));
            }
            names.append(node.name);
            lastWasText.append(false);
            startOpen = true;
            break;
        }
        case BodyNode::End: {
            if (names.isEmpty()) {
                out->clear();
                return Unsupported;
            }
            if (!lastWasText.last())
                writeIndent(level - 1);
            out->append(QLatin1String("</")).append(names.last()).append(QLatin1Char('>'));
            names.removeLast();
            lastWasText.removeLast();
            lastWasText.last() = false;
            breakOwed = true;
            break;
        }
        case BodyNode::Text:
            // Quotes are escaped only in text outside an element.
            ZDomWriter::appendEscaped(out, node.text, level == 0, false, true);
            lastWasText.last() = true;
            break;
        case BodyNode::CData:
            out->append(QLatin1String("<![CDATA[")).append(node.text).append(QLatin1String("]]>"));
            lastWasText.last() = true;
            break;
        case BodyNode::Comment:
            if (!lastWasText.last())
                writeIndent(level);
            out->append(QLatin1String("<!--")).append(node.text);
            if (node.text.endsWith(QLatin1Char('-')))
                out->append(QLatin1Char(' '));
            out->append(QLatin1String("-->"));
            lastWasText.last() = false;
            breakOwed = true;
            break;
        default:
            break;
        }
    }
    if (!names.isEmpty()) {
        out->clear();
        return Unsupported;
    }
    return Rewritten;
}

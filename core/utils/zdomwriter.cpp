/*
 * Turns a QDomDocument into XML text by walking its nodes recursively and appending to one string.
 * What it does not handle, such as namespaces, a named doctype, an encoding other than UTF-8 or an
 * unlisted node type, makes it return false, and that passes up through every level. The text is
 * built apart and handed over only at the end, so the caller's string is untouched on failure.
 * Line breaks and indentation around elements and comments are left out next to text, where they
 * would change the content.
 */
#include "zdomwriter.h"

#include <QRegularExpression>
#include <QTextCodec>

namespace {

// The encoding a document declares in its XML declaration; empty when none.
QString declaredEncoding(const QDomDocument& document)
{
    // QDom keeps the XML declaration as a processing instruction named "xml", so only the first
    // node is looked at.
    const QDomNode first = document.firstChild();
    if (!first.isProcessingInstruction() || first.nodeName() != QLatin1String("xml"))
        return QString();
    static const QRegularExpression rule(QStringLiteral("encoding\\s*=\\s*((\"([^\"]*)\")|('([^']*)'))"));
    const QRegularExpressionMatch match = rule.match(first.nodeValue());
    // Group 3 holds a double-quoted name, group 5 a single-quoted one.
    const QString encoding = match.captured(3);
    return encoding.isEmpty() ? match.captured(5) : encoding;
}

bool writesUtf8(const QDomDocument& document)
{
    const QString encoding = declaredEncoding(document);
    if (encoding.isEmpty())
        return true;
    const QTextCodec* codec = QTextCodec::codecForName(encoding.toLatin1());
    // An encoding Qt has no codec for passes as UTF-8. Comparing codecs instead of names lets
    // spellings such as "utf-8" match.
    return !codec || codec == QTextCodec::codecForName("UTF-8");
}

} // namespace

bool ZDomWriter::write(const QDomDocument& document, int indent, QString* out)
{
    if (!writesUtf8(document) || !document.doctype().name().isEmpty())
        return false;
    QString text;
    ZDomWriter writer(indent, &text);
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!writer.writeNode(node, 0))
            return false;
    }
    *out = text;
    return true;
}

bool ZDomWriter::writeNode(const QDomNode& node, int depth)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        return writeElement(node.toElement(), depth);
    case QDomNode::TextNode: {
        // Carriage returns in text are escaped because an XML parser would read a bare one back as
        // a line feed.
        const QDomNode parent = node.parentNode();
        // Quotes are escaped only in text outside an element.
        writeEscaped(node.nodeValue(), parent.isNull() || !parent.isElement(), false, true);
        return true;
    }
    case QDomNode::CDATASectionNode:
        m_out->append(QLatin1String("<![CDATA[")).append(node.nodeValue()).append(QLatin1String("]]>"));
        return true;
    case QDomNode::CommentNode:
        writeComment(node, depth);
        return true;
    case QDomNode::ProcessingInstructionNode:
        m_out->append(QLatin1String("<?")).append(node.nodeName()).append(QLatin1Char(' '))
            .append(node.nodeValue()).append(QLatin1String("?>\n"));
        return true;
    // Other kinds, entity references among them, are refused instead of being dropped silently.
    default:
        return false;
    }
}

bool ZDomWriter::writeElement(const QDomElement& element, int depth)
{
    if (!element.namespaceURI().isNull())
        return false;
    // With an indent of 1, an element a holding an empty b gives three lines, b indented by one
    // space. With text on both sides of b, all of a stays on one line.
    const QDomNode previous = element.previousSibling();
    if (previous.isNull() || !previous.isText())
        writeIndent(depth);
    const QString name = element.tagName();
    m_out->append(QLatin1Char('<')).append(name);

    // In the order the document keeps them, which is the order it writes.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        // The start of the tag is already in the output here; write discards it with the rest.
        if (!attribute.namespaceURI().isNull())
            return false;
        m_out->append(QLatin1Char(' ')).append(attribute.nodeName()).append(QLatin1String("=\""));
        writeEscaped(attribute.nodeValue(), true, true, false);
        m_out->append(QLatin1Char('"'));
    }

    const QDomNode first = element.firstChild();
    if (first.isNull()) {
        m_out->append(QLatin1String("/>"));
    } else {
        m_out->append(QLatin1Char('>'));
        // An indent of -1 means no line breaks around elements; 0 gives line breaks without
        // leading spaces.
        if (!first.isText() && m_indent != -1)
            m_out->append(QLatin1Char('\n'));
        for (QDomNode child = first; !child.isNull(); child = child.nextSibling()) {
            if (!writeNode(child, depth + 1))
                return false;
        }
        if (!element.lastChild().isText())
            writeIndent(depth);
        m_out->append(QLatin1String("</")).append(name).append(QLatin1Char('>'));
    }
    const QDomNode next = element.nextSibling();
    if ((next.isNull() || !next.isText()) && m_indent != -1)
        m_out->append(QLatin1Char('\n'));
    return true;
}

void ZDomWriter::writeComment(const QDomNode& node, int depth)
{
    const QDomNode previous = node.previousSibling();
    if (previous.isNull() || !previous.isText())
        writeIndent(depth);
    const QString value = node.nodeValue();
    m_out->append(QLatin1String("<!--")).append(value);
    // A value ending in "-" would close as "--->", which XML does not allow, so a space goes
    // between.
    if (value.endsWith(QLatin1Char('-')))
        m_out->append(QLatin1Char(' '));
    m_out->append(QLatin1String("-->"));
    // Unlike in writeElement, this line break comes even with an indent of -1.
    const QDomNode next = node.nextSibling();
    if (next.isNull() || !next.isText())
        m_out->append(QLatin1Char('\n'));
}

void ZDomWriter::writeIndent(int depth)
{
    if (m_indent > 0)
        m_out->append(QString(depth * m_indent, QLatin1Char(' ')));
}

// Appends text to out, copying unchanged stretches in one piece and replacing single characters
// between them. For "a<b" it appends "a", then "&lt;", then "b" after the loop. The flags choose
// the extra escapes: line feeds and tabs need them in attribute values, where a parser would turn
// the bare characters into spaces.
void ZDomWriter::appendEscaped(QString* out, const QString& text, bool quotes, bool whiteSpace,
                               bool carriageReturns)
{
    // Marks where this text begins, so that brackets already in out are not taken for part of it.
    const int start = out->size();
    const QChar* data = text.constData();
    const int size = text.size();
    int run = 0; // the first character not appended yet
    for (int i = 0; i < size; ++i) {
        const ushort code = data[i].unicode();
        if (code > '>')
            continue; // every character that may be replaced comes before it
        QLatin1String replacement;
        switch (code) {
        case '<':
            replacement = QLatin1String("&lt;");
            break;
        case '&':
            replacement = QLatin1String("&amp;");
            break;
        case '"':
            if (quotes)
                replacement = QLatin1String("&quot;");
            break;
        case '>':
            // Only where it would close a CDATA section: after "]]" written
            // for this text.
            out->append(data + run, i - run);
            // The stretch before is now written, but ">" itself is not: it either joins the next
            // stretch or is replaced below. So "]]>" becomes "]]&gt;", while "a>b" stays as it is.
            run = i;
            if (out->size() - start >= 2 && out->at(out->size() - 1) == QLatin1Char(']')
                && out->at(out->size() - 2) == QLatin1Char(']'))
                replacement = QLatin1String("&gt;");
            break;
        case '\n':
            if (whiteSpace)
                replacement = QLatin1String("&#xa;");
            break;
        case '\t':
            if (whiteSpace)
                replacement = QLatin1String("&#x9;");
            break;
        case '\r':
            if (whiteSpace || carriageReturns)
                replacement = QLatin1String("&#xd;");
            break;
        default:
            break;
        }
        // Nothing to replace: the character stays in the current stretch and is copied with it
        // later.
        if (replacement.size() == 0)
            continue;
        out->append(data + run, i - run);
        out->append(replacement);
        run = i + 1;
    }
    // Writes what follows the last replacement, or the whole text when there was none.
    out->append(data + run, size - run);
}

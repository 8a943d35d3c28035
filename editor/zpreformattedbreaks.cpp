/*
 * Uses the Gumbo parser only to find the start tags, then splices line breaks into the UTF-8 bytes
 * it was given. The markup is never written back from the tree, so everything between the breaks
 * stays byte for byte as it came.
 */
#include "zpreformattedbreaks.h"

#include <QByteArray>
#include <QVector>

#include <gumbo.h>

#include <algorithm>

namespace {

bool dropsLeadingBreak(GumboTag tag)
{
    return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TEXTAREA || tag == GUMBO_TAG_LISTING;
}

// Where line breaks go in: just after the start tags, in the order the
// elements start.
QVector<int> breakOffsets(const QByteArray& html, const GumboNode* document)
{
    QVector<int> offsets;
    // A list used as a stack takes the place of recursion, so deeply nested markup does not use up
    // the call stack.
    QVector<const GumboNode*> pending{document};
    while (!pending.isEmpty()) {
        const GumboNode* node = pending.takeLast();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboElement& element = node->v.element;
            children = &element.children;
            const GumboStringPiece& tag = element.original_tag;
            if (element.tag_namespace == GUMBO_NAMESPACE_HTML && dropsLeadingBreak(element.tag) && tag.data
                && tag.length > 0) {
                // The start tag as written in html: the parser dropped the
                // break that follows it.
                const int end = int(tag.data - html.constData()) + int(tag.length);
                // original_tag points into the parsed bytes, so subtracting pointers gives an
                // offset. For "<pre>", a line break and "x", the tag starts at 0 and is 5 long:
                // byte 4 is the bracket, byte 5 the break, and 5 is noted.
                if (end > 0 && end < html.size() && html.at(end - 1) == '>' && html.at(end) == '\n')
                    offsets.append(end);
            }
        }
        if (!children)
            continue;
        // Pushed last to first, so that takeLast() yields the first child first.
        for (unsigned i = children->length; i > 0; --i)
            pending.append(static_cast<const GumboNode*>(children->data[i - 1]));
    }
    return offsets;
}

}

QString ZPreformattedBreaks::protect(const QString& html)
{
    if (!html.contains(QLatin1String("<pre"), Qt::CaseInsensitive)
        && !html.contains(QLatin1String("<textarea"), Qt::CaseInsensitive)
        && !html.contains(QLatin1String("<listing"), Qt::CaseInsensitive))
        return html;
    const QByteArray bytes = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
    if (!output)
        return html;
    // The tree and the bytes must both be alive here; the offsets are plain numbers and outlive
    // them.
    QVector<int> offsets = breakOffsets(bytes, output->document);
    gumbo_destroy_output(&options, output);
    if (offsets.isEmpty())
        return html;
    // The parser moves misplaced content, such as a block straight inside a table, so tree order
    // can differ from source order. The copy below needs rising offsets.
    std::sort(offsets.begin(), offsets.end());
    QByteArray result;
    result.reserve(bytes.size() + offsets.size());
    int copied = 0;
    for (const int at : qAsConst(offsets)) {
        result.append(bytes.constData() + copied, at - copied);
        result.append('\n');
        copied = at;
    }
    result.append(bytes.constData() + copied, bytes.size() - copied);
    return QString::fromUtf8(result);
}

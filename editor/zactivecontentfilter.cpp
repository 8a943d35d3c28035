#include "zactivecontentfilter.h"

#include "zlog.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <gumbo.h>

#include <cstddef>
#include <cstdlib>
#include <unordered_set>

namespace {

typedef QSet<QByteArray> Names;

// Elements left out together with everything inside them: they run code,
// load documents or plug-ins, change where URLs point, or hold markup that
// is not shown (and would be parsed as HTML once it is written out again).
const Names& droppedElements()
{
    static const Names names{"script", "noscript", "noembed", "noframes", "iframe", "frame", "frameset",
                             "object", "embed", "applet", "param", "base", "template", "foreignobject",
                             "annotation-xml", "animate", "animatemotion", "animatetransform",
                             "animatecolor", "set", "handler", "listener", "portal", "audio", "video",
                             "source", "track", "bgsound", "dialog", "slot"};
    return names;
}

// HTML elements written out with their allowed attributes.
const Names& htmlElements()
{
    static const Names names{
        "html", "head", "title", "meta", "link", "style", "body", "a", "abbr", "acronym", "address",
        "article", "aside", "b", "bdi", "bdo", "big", "blockquote", "br", "button", "caption", "center",
        "cite", "code", "col", "colgroup", "dd", "del", "details", "dfn", "div", "dl", "dt", "em",
        "fieldset", "figcaption", "figure", "font", "footer", "h1", "h2", "h3", "h4", "h5", "h6",
        "header", "hgroup", "hr", "i", "img", "input", "ins", "kbd", "label", "legend", "li", "main",
        "map", "area", "mark", "nav", "nobr", "ol", "optgroup", "option", "p", "pre", "q", "rp", "rt",
        "ruby", "s", "samp", "section", "select", "small", "span", "strike", "strong", "sub",
        "summary", "sup", "table", "tbody", "td", "textarea", "tfoot", "th", "thead", "time", "tr",
        "tt", "u", "ul", "var", "wbr"};
    return names;
}

// SVG elements written out: plain drawings, links and pictures.
const Names& svgElements()
{
    static const Names names{"svg", "g", "defs", "symbol", "path", "rect", "circle", "ellipse", "line",
                             "polyline", "polygon", "text", "tspan", "textpath", "a", "image", "use",
                             "lineargradient", "radialgradient", "stop", "clippath", "mask", "pattern",
                             "marker"};
    return names;
}

const Names& voidElements()
{
    static const Names names{"area", "br", "col", "hr", "img", "input", "link", "meta", "wbr"};
    return names;
}

// Attributes of HTML elements; URL attributes are checked on their own.
const Names& htmlAttributes()
{
    static const Names names{
        "id", "class", "style", "title", "lang", "dir", "align", "valign", "width", "height", "border",
        "bgcolor", "color", "face", "size", "colspan", "rowspan", "cellpadding", "cellspacing", "alt",
        "name", "start", "type", "value", "checked", "disabled", "readonly", "nowrap", "span",
        "summary", "headers", "scope", "abbr", "hspace", "vspace", "clear", "noshade", "datetime",
        "reversed", "rel", "target", "usemap", "ismap", "shape", "coords", "rules", "frame", "axis",
        "char", "charoff", "compact", "label", "selected", "multiple", "maxlength", "placeholder",
        "rows", "cols", "wrap", "open", "hidden", "content", "charset", "media", "translate",
        "href", "src", "background", "cite"};
    return names;
}

// Attributes of SVG elements (compared in lower case).
const Names& svgAttributes()
{
    static const Names names{
        "id", "class", "style", "viewbox", "preserveaspectratio", "version", "x", "y", "x1", "x2", "y1",
        "y2", "cx", "cy", "r", "rx", "ry", "fx", "fy", "d", "points", "width", "height", "transform",
        "fill", "fill-opacity", "fill-rule", "clip-rule", "stroke", "stroke-width", "stroke-opacity",
        "stroke-linecap", "stroke-linejoin", "stroke-dasharray", "stroke-dashoffset",
        "stroke-miterlimit", "opacity", "font-family", "font-size", "font-weight", "font-style",
        "text-anchor", "dominant-baseline", "alignment-baseline", "dx", "dy", "rotate", "textlength",
        "lengthadjust", "offset", "stop-color", "stop-opacity", "gradientunits", "gradienttransform",
        "spreadmethod", "clip-path", "clippathunits", "mask", "maskunits", "maskcontentunits",
        "marker-start", "marker-mid", "marker-end", "markerwidth", "markerheight", "refx", "refy",
        "orient", "markerunits", "patternunits", "patterntransform", "patterncontentunits",
        "visibility", "display", "color", "target", "href", "startoffset"};
    return names;
}

enum class UrlUse {
    Link,     // followed only when clicked (the editor decides what opens)
    Resource, // fetched when the page is shown
    Fragment  // a reference inside the page
};

QByteArray lower(const char* text, size_t length)
{
    return QByteArray(text, int(length)).toLower();
}

// The scheme of a URL as a browser reads it (blanks and control characters
// skipped, lower case); empty for a relative URL.
QByteArray schemeOf(const QByteArray& value)
{
    QByteArray scheme;
    for (const char c : value) {
        if (c == ':')
            return scheme;
        if (c == '/' || c == '?' || c == '#')
            return QByteArray();
        if (uchar(c) <= 0x20 || c == 0x7f)
            continue;
        scheme.append(char(QChar::toLower(ushort(uchar(c)))));
        if (scheme.size() > 16)
            return QByteArray();
    }
    return QByteArray();
}

bool urlAllowed(const QByteArray& value, UrlUse use, bool picture)
{
    if (use == UrlUse::Fragment)
        return value.trimmed().startsWith('#');
    const QByteArray scheme = schemeOf(value);
    if (scheme.isEmpty())
        return true;
    if (scheme == "http" || scheme == "https" || scheme == "note" || scheme == "file")
        return true;
    if (use == UrlUse::Link)
        return scheme == "ftp" || scheme == "mailto";
    // Pictures written into the page itself.
    return picture && scheme == "data" && value.mid(value.indexOf(':') + 1).trimmed().toLower().startsWith("image/");
}

void appendEscaped(QByteArray* out, const char* text, size_t length, bool attribute)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out->append("&amp;");
            break;
        case '<':
            out->append("&lt;");
            break;
        case '>':
            out->append("&gt;");
            break;
        case '"':
            if (attribute)
                out->append("&quot;");
            else
                out->append(c);
            break;
        case '\0':
            break;
        default:
            out->append(c);
        }
    }
}

// The text of a style sheet as it is written: whatever context the page's
// parser reads it in, it holds no markup ("<" becomes the CSS escape).
void appendStyleText(QByteArray* out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '<')
            out->append("\\3c ");
        else if (text[i] != '\0')
            out->append(text[i]);
    }
}

// Where the parser takes its memory: every block is linked into one list,
// so the tree is released in one sweep instead of gumbo's own walk over it,
// which recurses once per level. Linking costs no lookup, which matters for
// bodies of millions of nodes.
struct ParserMemory {
    struct Link {
        Link* prev;
        Link* next;
    };
    // Keeps what follows the link aligned as malloc's own blocks are.
    static constexpr size_t kHeader = sizeof(std::max_align_t) > sizeof(Link) ? sizeof(std::max_align_t)
                                                                              : 2 * sizeof(std::max_align_t);
    Link* first = nullptr;

    ~ParserMemory()
    {
        while (first) {
            Link* next = first->next;
            std::free(first);
            first = next;
        }
    }
    static void* allocate(void* self, size_t size)
    {
        auto* memory = static_cast<ParserMemory*>(self);
        auto* link = static_cast<Link*>(std::malloc(kHeader + size));
        if (!link)
            return nullptr;
        link->prev = nullptr;
        link->next = memory->first;
        if (memory->first)
            memory->first->prev = link;
        memory->first = link;
        return reinterpret_cast<char*>(link) + kHeader;
    }
    static void release(void* self, void* block)
    {
        if (!block)
            return;
        auto* memory = static_cast<ParserMemory*>(self);
        auto* link = reinterpret_cast<Link*>(static_cast<char*>(block) - kHeader);
        if (link->prev)
            link->prev->next = link->next;
        else
            memory->first = link->next;
        if (link->next)
            link->next->prev = link->prev;
        std::free(link);
    }
};

// The name an element is written with: SVG names keep their mixed case
// (linearGradient), others are lower case.
QByteArray tagNameOf(const GumboElement& element)
{
    GumboStringPiece original = element.original_tag;
    if (original.data && original.length > 0) {
        gumbo_tag_from_original_text(&original);
        if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
            if (const char* svg = gumbo_normalize_svg_tagname(&original))
                return QByteArray(svg);
        }
    }
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QByteArray(gumbo_normalized_tagname(element.tag));
    if (!original.data)
        return QByteArray();
    return lower(original.data, original.length);
}

// Elements whose end tag may be left out, and elements that hold no others:
// neither makes the parser's stack of open elements grow when repeated.
const Names& flatElements()
{
    static const Names names{"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody", "thead",
                             "tfoot", "colgroup", "rb", "rt", "rp", "rtc", "html", "head", "body", "area",
                             "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                             "source", "track", "wbr", "image", "keygen", "basefont", "bgsound", "frame"};
    return names;
}

// Elements whose content is text up to their end tag.
const Names& textElements()
{
    static const Names names{"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                             "noscript", "plaintext"};
    return names;
}

bool isNameChar(char c)
{
    return c != '>' && c != '/' && uchar(c) > 0x20;
}

// The end of the tag that starts at from (just past its '>'), reading
// quoted attribute values whole; the text's end when it never closes.
int tagEnd(const QByteArray& html, int from)
{
    char quote = 0;
    for (int i = from; i < html.size(); ++i) {
        const char c = html.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

// Where the end tag of name (lower case) begins, from from on, in any case;
// the text's end when there is none.
int endTagOf(const QByteArray& html, const QByteArray& name, int from)
{
    for (int at = html.indexOf("</", from); at >= 0; at = html.indexOf("</", at + 2)) {
        if (at + 2 + name.size() <= html.size()
            && qstrnicmp(html.constData() + at + 2, name.constData(), uint(name.size())) == 0)
            return at;
    }
    return html.size();
}

// A start or end tag found by nextTag: where it starts and ends (just past
// its '>'), its name in lower case, and its kind.
struct HtmlTag {
    int start = 0;
    int end = 0;
    QByteArray name;
    bool closing = false;
    bool selfClosed = false;
};

// The first start or end tag of html at or after from; comments and
// declarations are passed over whole, a '<' not followed by a name is text.
// False when there is none.
bool nextTag(const QByteArray& html, int from, HtmlTag* tag)
{
    const int size = html.size();
    int i = from;
    while ((i = html.indexOf('<', i)) >= 0 && i + 1 < size) {
        if (html.at(i + 1) == '!') {
            const int end = qstrncmp(html.constData() + i, "<!--", 4) == 0 ? html.indexOf("-->", i + 4) : -1;
            i = end >= 0 ? end + 3 : tagEnd(html, i + 2);
            continue;
        }
        const bool closing = html.at(i + 1) == '/';
        int n = i + (closing ? 2 : 1);
        if (n >= size || !((html.at(n) >= 'a' && html.at(n) <= 'z') || (html.at(n) >= 'A' && html.at(n) <= 'Z'))) {
            ++i;
            continue;
        }
        const int nameStart = n;
        while (n < size && isNameChar(html.at(n)))
            ++n;
        tag->start = i;
        tag->name = html.mid(nameStart, n - nameStart).toLower();
        tag->end = tagEnd(html, n);
        tag->closing = closing;
        tag->selfClosed = tag->end >= 2 && html.at(tag->end - 2) == '/';
        return true;
    }
    return false;
}

// html with the tags of elements nested deeper than limit left out (their
// text stays). The parser's cost grows with the depth of its open elements
// for every tag it reads, so a body nested a hundred thousand levels deep
// would take minutes; a note never needs that depth, and the page would
// not show it (its own parser stops nesting far earlier). The nesting is
// followed roughly, by tag names; whatever it lets through is cleaned by
// the writer all the same.
QByteArray flattenDeepNesting(const QByteArray& html, int limit)
{
    QVector<QByteArray> open;
    QHash<QByteArray, int> dropped; // open tags left out, by name
    QByteArray out;
    int copied = 0; // html before this is in out, or was left out
    int i = 0;
    const int size = html.size();
    const auto skip = [&](int from, int to) {
        if (out.isNull())
            out.reserve(size);
        out.append(html.constData() + copied, from - copied);
        copied = to;
    };
    HtmlTag tag;
    while (nextTag(html, i, &tag)) {
        i = tag.start;
        const QByteArray& name = tag.name;
        const int end = tag.end;
        if (tag.closing) {
            if (dropped.value(name) > 0) {
                --dropped[name];
                skip(i, end);
            } else {
                for (int k = open.size() - 1; k >= 0; --k) {
                    if (open.at(k) == name) {
                        open.resize(k);
                        break;
                    }
                }
            }
            i = end;
            continue;
        }
        const bool selfClosed = tag.selfClosed;
        if (textElements().contains(name)) {
            // Its text is no markup: on to its end tag.
            i = endTagOf(html, name, end);
            continue;
        }
        if (!selfClosed && !flatElements().contains(name)) {
            if (open.size() >= limit) {
                ++dropped[name];
                skip(i, end);
            } else {
                open.append(name);
            }
        }
        i = end;
    }
    if (out.isNull())
        return html;
    out.append(html.constData() + copied, size - copied);
    return out;
}

// Dropped elements that hold content up to an end tag of their own (the
// others in droppedElements are void).
const Names& droppedContainers()
{
    static const Names names{"script", "noscript", "noembed", "noframes", "iframe", "frameset", "object",
                             "applet", "template", "foreignobject", "annotation-xml", "animate",
                             "animatemotion", "animatetransform", "animatecolor", "set", "handler",
                             "listener", "portal", "audio", "video", "dialog", "slot"};
    return names;
}

// html without the elements of droppedContainers, each from its start tag
// to its own end tag; cut counts them. The parser alone would not end such
// an element at its end tag when an element inside it was left open
// (<video><p>fallback</video> keeps the video open), and what followed it
// would go with it. An element without an end tag is left to the writer,
// which drops it with everything after it. Same-named elements inside one
// are counted, so a nested end tag does not end the outer one; text
// elements (scripts, style sheets) and comments hold no tags.
QByteArray cutDroppedElements(const QByteArray& html, int* cut)
{
    QByteArray out;
    int copied = 0;     // html before this is in out, or was left out
    int openAt = -1;    // start of the dropped element being passed over
    QByteArray openName;
    int nested = 0;     // same-named elements open inside it
    int i = 0;
    const int size = html.size();
    HtmlTag tag;
    while (nextTag(html, i, &tag)) {
        i = tag.start;
        const QByteArray& name = tag.name;
        const int end = tag.end;
        if (tag.closing) {
            if (openAt >= 0 && name == openName && --nested < 0) {
                if (out.isNull())
                    out.reserve(size);
                out.append(html.constData() + copied, openAt - copied);
                copied = end;
                openAt = -1;
                ++*cut;
            }
            i = end;
            continue;
        }
        const bool selfClosed = tag.selfClosed;
        if (openAt < 0 && !selfClosed && droppedContainers().contains(name)) {
            openAt = i;
            openName = name;
            nested = 0;
        } else if (openAt >= 0 && name == openName && !selfClosed) {
            ++nested;
        }
        if (textElements().contains(name)) {
            // Its text is no markup: on to its end tag, which the loop reads.
            i = endTagOf(html, name, end);
            continue;
        }
        i = end;
    }
    if (out.isNull())
        return html;
    out.append(html.constData() + copied, size - copied);
    return out;
}

// Elements whose start tag swallows one line break right after it when
// parsed: a text that starts with a line break needs one more in front to
// keep it.
bool dropsLeadingNewline(const QByteArray& name)
{
    return name == "pre" || name == "textarea" || name == "listing";
}

bool startsWithNewline(const GumboElement& element)
{
    if (element.children.length == 0)
        return false;
    const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
    if (first->type != GUMBO_NODE_TEXT && first->type != GUMBO_NODE_WHITESPACE)
        return false;
    return first->v.text.text && first->v.text.text[0] == '\n';
}

class Writer
{
public:
    explicit Writer(QByteArray* out) : m_out(out) {}

    void writeDocument(const GumboNode* document);
    int removed() const { return m_removed; }

private:
    enum class Action { Drop, Unwrap, Keep };

    struct Frame {
        const GumboNode* node;
        unsigned next;
        QByteArray name; // written with its tags; empty when unwrapped
        bool isVoid;
        bool styleText;
    };

    Action actionFor(const GumboElement& element, const QByteArray& name) const;
    void writeStartTag(const GumboElement& element, const QByteArray& name);
    bool attributeAllowed(const GumboElement& element, const QByteArray& tag, const GumboAttribute& attribute);
    void writeDoctype(const GumboDocument& document);

    QByteArray* m_out;
    int m_removed = 0;
};

Writer::Action Writer::actionFor(const GumboElement& element, const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    if (droppedElements().contains(key))
        return Action::Drop;
    switch (element.tag_namespace) {
    case GUMBO_NAMESPACE_HTML:
        if (key == "link") {
            // Style sheets only: no prefetching, imports or other documents.
            const GumboAttribute* rel = gumbo_get_attribute(&element.attributes, "rel");
            if (!rel || QByteArray(rel->value).trimmed().toLower() != "stylesheet")
                return Action::Drop;
        }
        if (key == "meta" && gumbo_get_attribute(&element.attributes, "http-equiv"))
            return Action::Drop;
        if (key == "input") {
            const GumboAttribute* type = gumbo_get_attribute(&element.attributes, "type");
            if (type && QByteArray(type->value).trimmed().toLower() == "image")
                return Action::Drop;
        }
        return htmlElements().contains(key) ? Action::Keep : Action::Unwrap;
    case GUMBO_NAMESPACE_SVG:
        return svgElements().contains(key) ? Action::Keep : Action::Unwrap;
    default:
        return Action::Unwrap;
    }
}

bool Writer::attributeAllowed(const GumboElement& element, const QByteArray& tag, const GumboAttribute& attribute)
{
    const QByteArray name = QByteArray(attribute.name).toLower();
    const bool svg = element.tag_namespace == GUMBO_NAMESPACE_SVG;
    if (attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_XMLNS)
        return false;
    if (attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_XML)
        return name == "space" || name == "lang";
    if (attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_XLINK && name != "href" && name != "title")
        return false;
    if (svg ? !svgAttributes().contains(name) : !(htmlAttributes().contains(name) || name.startsWith("data-")))
        return false;
    const QByteArray value(attribute.value);
    if (name == "rel")
        return tag == "link" || tag == "a" || tag == "area";
    if (name == "content" || name == "charset")
        return tag == "meta";
    if (name == "href") {
        if (svg) {
            const UrlUse use = tag == "a" ? UrlUse::Link : tag == "image" ? UrlUse::Resource : UrlUse::Fragment;
            return urlAllowed(value, use, true);
        }
        if (tag == "a" || tag == "area")
            return urlAllowed(value, UrlUse::Link, false);
        return tag == "link" && urlAllowed(value, UrlUse::Resource, false);
    }
    if (name == "src")
        return tag == "img" && urlAllowed(value, UrlUse::Resource, true);
    if (name == "background")
        return urlAllowed(value, UrlUse::Resource, true);
    if (name == "cite")
        return urlAllowed(value, UrlUse::Link, false);
    return true;
}

void Writer::writeStartTag(const GumboElement& element, const QByteArray& name)
{
    m_out->append('<').append(name);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        if (!attributeAllowed(element, name.toLower(), *attribute)) {
            ++m_removed;
            continue;
        }
        m_out->append(' ');
        if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XLINK)
            m_out->append("xlink:");
        else if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XML)
            m_out->append("xml:");
        m_out->append(attribute->name).append("=\"");
        appendEscaped(m_out, attribute->value, strlen(attribute->value), true);
        m_out->append('"');
    }
    m_out->append('>');
}

void Writer::writeDoctype(const GumboDocument& document)
{
    if (!document.has_doctype)
        return;
    // The doctype chooses the page's layout mode; its texts are kept
    // without the characters that could end it early.
    const auto plain = [](const char* text) {
        QByteArray value(text ? text : "");
        value.replace('"', QByteArray()).replace('>', QByteArray()).replace('<', QByteArray());
        return value;
    };
    const QByteArray name = plain(document.name);
    const QByteArray publicId = plain(document.public_identifier);
    const QByteArray systemId = plain(document.system_identifier);
    m_out->append("<!DOCTYPE ").append(name.isEmpty() ? QByteArray("html") : name.split(' ').first());
    if (!publicId.isEmpty()) {
        m_out->append(" PUBLIC \"").append(publicId).append('"');
        if (!systemId.isEmpty())
            m_out->append(" \"").append(systemId).append('"');
    } else if (!systemId.isEmpty()) {
        m_out->append(" SYSTEM \"").append(systemId).append('"');
    }
    m_out->append(">\n");
}

void Writer::writeDocument(const GumboNode* document)
{
    writeDoctype(document->v.document);
    QVector<Frame> stack;
    stack.append(Frame{document, 0, QByteArray(), false, false});
    int depth = 0; // elements written and open
    while (!stack.isEmpty()) {
        Frame& top = stack.last();
        const GumboVector& children = top.node->type == GUMBO_NODE_DOCUMENT ? top.node->v.document.children
                                                                              : top.node->v.element.children;
        if (top.next >= children.length) {
            if (!top.name.isEmpty()) {
                if (!top.isVoid)
                    m_out->append("</").append(top.name).append('>');
                --depth;
            }
            stack.removeLast();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            const GumboText& text = child->v.text;
            if (top.styleText)
                appendStyleText(m_out, text.text, strlen(text.text));
            else
                appendEscaped(m_out, text.text, strlen(text.text), false);
            break;
        }
        case GUMBO_NODE_ELEMENT: {
            const GumboElement& element = child->v.element;
            const QByteArray name = tagNameOf(element);
            const Action action = name.isEmpty() ? Action::Unwrap : actionFor(element, name);
            if (action == Action::Drop) {
                ++m_removed;
                break;
            }
            Frame frame{child, 0, QByteArray(), false, false};
            if (action == Action::Keep && depth < ZActiveContentFilter::MaxDepth) {
                const bool svg = element.tag_namespace == GUMBO_NAMESPACE_SVG;
                frame.isVoid = !svg && voidElements().contains(name);
                frame.name = name;
                frame.styleText = !svg && name == "style";
                writeStartTag(element, name);
                if (!svg && dropsLeadingNewline(name) && startsWithNewline(element))
                    m_out->append('\n');
                ++depth;
            } else if (action == Action::Unwrap) {
                ++m_removed;
            }
            stack.append(frame);
            break;
        }
        default:
            // Comments and templates are not shown.
            ++m_removed;
            break;
        }
    }
}

} // namespace

bool ZActiveContentFilter::isScriptUrl(const QString& value)
{
    const QByteArray scheme = schemeOf(value.toUtf8());
    return scheme == "javascript" || scheme == "vbscript";
}

QByteArray ZActiveContentFilter::clean(const QByteArray& html, int* removed)
{
    ParserMemory memory;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParserMemory::allocate;
    options.deallocator = &ParserMemory::release;
    options.userdata = &memory;
    options.max_errors = 0;
    int cut = 0;
    const QByteArray input = flattenDeepNesting(cutDroppedElements(html, &cut), 2 * MaxDepth);
    GumboOutput* output = gumbo_parse_with_options(&options, input.constData(), size_t(input.size()));
    QByteArray result;
    int count = 0;
    if (output) {
        result.reserve(html.size() + 256);
        Writer writer(&result);
        writer.writeDocument(output->document);
        count = writer.removed() + cut;
    }
    // The parser's blocks go with memory.
    if (count > 0)
        ZLOG_DEBUG() << "note body cleaned before showing:" << count << "items left out";
    if (removed)
        *removed = count;
    return result;
}

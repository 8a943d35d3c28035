#include "zactivecontentfilter.h"

#include "zlog.h"

#include <QWebElement>
#include <QWebFrame>

namespace {

const char* const kXLinkNamespace = "http://www.w3.org/1999/xlink";

int cleanAttributes(QWebElement element, const QString& ns)
{
    int removed = 0;
    const QStringList names = element.attributeNames(ns);
    for (const QString& name : names) {
        const QString value = ns.isEmpty() ? element.attribute(name) : element.attributeNS(ns, name);
        if (name.startsWith(QLatin1String("on"), Qt::CaseInsensitive)
            || ZActiveContentFilter::isScriptUrl(value)) {
            if (ns.isEmpty())
                element.removeAttribute(name);
            else
                element.removeAttributeNS(ns, name);
            ++removed;
        }
    }
    return removed;
}

}

bool ZActiveContentFilter::isScriptUrl(const QString& value)
{
    // Browsers ignore blanks and control characters inside a URL's scheme.
    QString scheme;
    for (const QChar c : value) {
        if (c == QLatin1Char(':'))
            break;
        if (c.unicode() <= 0x20 || c.category() == QChar::Other_Control)
            continue;
        scheme.append(c.toLower());
        if (scheme.size() > 16)
            return false;
    }
    return scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript");
}

int ZActiveContentFilter::clean(QWebFrame* frame)
{
    if (!frame)
        return 0;
    int removed = 0;
    QWebElement root = frame->documentElement();
    const QWebElementCollection active =
        root.findAll(QStringLiteral("script, object, embed, iframe, frame, frameset, applet"));
    for (QWebElement e : active) {
        e.removeFromDocument();
        ++removed;
    }
    QList<QWebElement> elements = root.findAll(QStringLiteral("*")).toList();
    elements.prepend(root);
    for (const QWebElement& e : qAsConst(elements)) {
        removed += cleanAttributes(e, QString());
        removed += cleanAttributes(e, QLatin1String(kXLinkNamespace));
    }
    if (removed > 0)
        ZLOG_INFO() << "removed active content from note body:" << removed << "items";
    return removed;
}

// TolvarHtmlEditor: the caret, kept over a load of the same note and put
// into a page that has none when the editor takes the keyboard.
#include "tolvarhtmleditor.h"

#include "zcaretplace.h"
#include "zheldinput.h"
#include "zwebview.h"

#include <QJsonDocument>
#include <QPointer>
#include <QWebFrame>
#include <QWebPage>

namespace {

// The page's text as the points below count it: every text node of the body
// in document order.
const char kBodyText[] = "function bodyText(b){var r=document.createRange();r.selectNodeContents(b);"
                         "return r.toString();}"
                         "function textBefore(b,n,o){var r=document.createRange();r.setStart(b,0);"
                         "r.setEnd(n,o);return r.toString().length;}";

// Each end of the selection as the child indices from the body down to its
// node, the offset in that node and the length of the text before it.
const char kCaretState[]
    = "(function(){var b=document.body,s=window.getSelection();"
      "if(!b||!s.rangeCount||!b.contains(s.anchorNode)||!b.contains(s.focusNode))return null;"
      "function point(n,o){var path=[];for(var x=n;x!==b;x=x.parentNode){var i=0;"
      "for(var y=x.previousSibling;y;y=y.previousSibling)++i;path.unshift(i);}"
      "return {path:path,offset:o,at:textBefore(b,n,o)};}"
      "return {text:bodyText(b),anchor:point(s.anchorNode,s.anchorOffset),"
      "focus:point(s.focusNode,s.focusOffset)};})()";

// Where each kept point's path leads in the page now: the length of the
// text before it there, -1 when the path leads nowhere.
const char kPathsNow[]
    = "(function(points){var b=document.body;if(!b)return null;"
      "function at(p){var n=b;for(var i=0;n&&i<p.path.length;++i)n=n.childNodes[p.path[i]];"
      "if(!n||p.offset>(n.nodeType===3?n.length:n.childNodes.length))return -1;"
      "return textBefore(b,n,p.offset);}"
      "return {text:bodyText(b),anchor:at(points[0]),focus:at(points[1])};})(%1)";

// Selects from the first point to the second: each by its path, or by the
// length of the text before it.
const char kSelect[]
    = "(function(points){var b=document.body;if(!b)return false;"
      "function node(p){if(p.path){var n=b;for(var i=0;i<p.path.length;++i)n=n.childNodes[p.path[i]];"
      "return [n,p.offset];}"
      "var w=document.createTreeWalker(b,NodeFilter.SHOW_TEXT,null,false),t,seen=0,last=null;"
      "while((t=w.nextNode())){if(seen+t.length>=p.at)return [t,p.at-seen];seen+=t.length;last=t;}"
      "return last?[last,last.length]:[b,0];}"
      "var a=node(points[0]),f=node(points[1]);"
      "window.getSelection().setBaseAndExtent(a[0],a[1],f[0],f[1]);return true;})(%1)";

// The selection collapsed at the body's start, which the page moves to the
// first place a caret can stand.
const char kCaretToStart[] = "(function(){var b=document.body;if(b)window.getSelection().collapse(b,0);})()";

const char kHasCaret[] = "(function(){var b=document.body,s=window.getSelection();"
                         "return !!b&&s.rangeCount>0&&b.contains(s.anchorNode);})()";

QString json(const QVariant& value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

QVariantMap keptPoint(const QVariantMap& point, const QString& text)
{
    return {{QStringLiteral("path"), point.value(QStringLiteral("path"))},
            {QStringLiteral("offset"), point.value(QStringLiteral("offset"))},
            {QStringLiteral("place"), ZCaretPlace(text, point.value(QStringLiteral("at")).toInt()).toVariant()}};
}

// The point to select in the page now: by its path when that leads to the
// same words, else by the words around it.
QVariantMap pointNow(const QVariantMap& kept, const QString& text, int pathAt)
{
    const ZCaretPlace place = ZCaretPlace::fromVariant(kept.value(QStringLiteral("place")));
    if (pathAt >= 0 && place.matchesAt(text, pathAt))
        return {{QStringLiteral("path"), kept.value(QStringLiteral("path"))},
                {QStringLiteral("offset"), kept.value(QStringLiteral("offset"))}};
    return {{QStringLiteral("at"), qMax(0, place.offsetIn(text))}};
}

}

QVariant TolvarHtmlEditor::caretState()
{
    // A page still loading has no caret of its own yet.
    if (m_loading)
        return QVariant();
    QWebFrame* frame = m_view->page()->mainFrame();
    const QVariantMap state
        = frame->evaluateJavaScript(QLatin1String(kBodyText) + QLatin1String(kCaretState)).toMap();
    if (state.isEmpty())
        return QVariant();
    const QString text = state.value(QStringLiteral("text")).toString();
    return QVariantMap{{QStringLiteral("anchor"), keptPoint(state.value(QStringLiteral("anchor")).toMap(), text)},
                       {QStringLiteral("focus"), keptPoint(state.value(QStringLiteral("focus")).toMap(), text)},
                       {QStringLiteral("scroll"), frame->scrollPosition()}};
}

// Once the page holds the body: the held keys typed meanwhile land where
// the caret is put back.
void TolvarHtmlEditor::restoreCaret(const QVariant& state)
{
    const QVariantMap kept = state.toMap();
    if (kept.isEmpty())
        return;
    m_heldInput->add([this, kept]() {
        QWebFrame* frame = m_view->page()->mainFrame();
        const QVariantMap anchor = kept.value(QStringLiteral("anchor")).toMap();
        const QVariantMap focus = kept.value(QStringLiteral("focus")).toMap();
        // Only numbers go into the script.
        const auto path = [](const QVariantMap& point) {
            return QVariantMap{{QStringLiteral("path"), point.value(QStringLiteral("path"))},
                               {QStringLiteral("offset"), point.value(QStringLiteral("offset"))}};
        };
        const QVariantList paths{path(anchor), path(focus)};
        const QVariantMap now = frame->evaluateJavaScript(QLatin1String(kBodyText)
                                                          + QString::fromLatin1(kPathsNow).arg(json(paths)))
                                    .toMap();
        if (now.isEmpty())
            return;
        const QString text = now.value(QStringLiteral("text")).toString();
        const QVariantList points{pointNow(anchor, text, now.value(QStringLiteral("anchor")).toInt()),
                                  pointNow(focus, text, now.value(QStringLiteral("focus")).toInt())};
        frame->setScrollPosition(kept.value(QStringLiteral("scroll")).toPoint());
        frame->evaluateJavaScript(QString::fromLatin1(kSelect).arg(json(points)));
    }, false);
}

bool TolvarHtmlEditor::hasCaret()
{
    return m_view->page()->mainFrame()->evaluateJavaScript(QLatin1String(kHasCaret)).toBool();
}

// A page without a caret gets one at the start of its body, the first place
// a typed key goes in (before a picture, in the first cell of a table). It
// is put there through the page's selection: a click at a fixed point could
// land on a picture, after which the page takes no typed text.
void TolvarHtmlEditor::caretToStartWithoutOne()
{
    if (hasCaret())
        return;
    m_view->page()->mainFrame()->evaluateJavaScript(QLatin1String(kCaretToStart));
}

// Held while the page loads, so that the keys typed after it land where it
// put the caret.
void TolvarHtmlEditor::placeCaret()
{
    if (m_heldInput->isHolding()) {
        m_heldInput->add([this]() { caretToStartWithoutOne(); }, false);
        return;
    }
    // After what the event loop holds now: a load started meanwhile holds
    // it in turn.
    QMetaObject::invokeMethod(this, [this]() { m_heldInput->add([this]() { caretToStartWithoutOne(); }, false); },
                              Qt::QueuedConnection);
}

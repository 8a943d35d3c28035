#include "zkeytextfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool typeable(QChar c)
{
    const ushort u = c.unicode();
    if (u == '\t' || u == '\n' || u == '\r')
        return true;
    return !(u < 0x20 || (u >= 0x7f && u <= 0x9f));
}

}

ZKeyTextFilter::ZKeyTextFilter(QObject* parent)
    : QObject(parent)
{
}

void ZKeyTextFilter::install(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(new ZKeyTextFilter(widget));
}

QString ZKeyTextFilter::typeableText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (typeable(c))
            kept.append(c);
    }
    return kept;
}

bool ZKeyTextFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const QString kept = typeableText(text);
    if (kept.size() == text.size())
        return QObject::eventFilter(watched, event);
    QKeyEvent clean(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                    key->nativeModifiers(), kept, key->isAutoRepeat(), ushort(key->count()));
    // The clean copy takes the whole road of a key press: the widget's other
    // filters, the widget, and its parents while nobody accepts it. The
    // original stops here, taken.
    QCoreApplication::sendEvent(watched, &clean);
    key->accept();
    return true;
}

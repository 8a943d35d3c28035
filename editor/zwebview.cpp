/*
 * Sets up a web view with its own page, restricted settings and a network access manager from a
 * replaceable factory, then turns Ctrl and wheel into zoom steps. The factory is shared by all
 * views but read only in the constructor, so installing another one affects just the views made
 * afterwards.
 */
#include "zwebview.h"

#include "znetworkaccessmanager.h"
#include "zwebpage.h"

#include <QFocusEvent>
#include <QNetworkAccessManager>
#include <QWebPage>
#include <QWebSettings>
#include <QWheelEvent>

namespace {

ZWebView::NetworkAccessManagerFactory& installedFactory()
{
    // Being local to the function, the factory is built on first use, so it can be set even while
    // other static objects are still being initialised.
    static ZWebView::NetworkAccessManagerFactory factory;
    return factory;
}

// Note resources (note: URLs) come through the note URL service.
QNetworkAccessManager* defaultManager(QNetworkAccessManager* current, QObject* parent)
{
    return new ZNetworkAccessManager(current, parent);
}

}

ZWebView::ZWebView(QWidget* parent)
    : QWebView(parent)
{
    m_zoom = 100;
    // The page is replaced first because the settings and the network manager below belong to the
    // page; applied earlier, they would go to the one being replaced.
    setPage(new ZWebPage(this));
    QWebSettings* s = page()->settings();
    // Note bodies come from imports and other computers: a page of ours may
    // not reach other local files or the network from script.
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, true);
    s->setAttribute(QWebSettings::AutoLoadImages, true);

    QNetworkAccessManager* current = page()->networkAccessManager();
    const NetworkAccessManagerFactory& factory = installedFactory();
    QNetworkAccessManager* manager = factory ? factory(current, this) : defaultManager(current, this);
    if (manager)
        page()->setNetworkAccessManager(manager);
}

ZWebView::~ZWebView() = default;

ZWebPage* ZWebView::editorPage() const
{
    // The cast is unchecked and relies on the ZWebPage set in the constructor; giving the view
    // another kind of page would break it.
    return static_cast<ZWebPage*>(page());
}

void ZWebView::setNetworkAccessManagerFactory(const NetworkAccessManagerFactory& factory)
{
    installedFactory() = factory;
}

void ZWebView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool vertical = delta.y() != 0 && delta.x() == 0;
    // Ctrl must be the only modifier and the movement purely vertical; Ctrl+Shift or a sideways
    // movement goes to the normal wheel handling.
    if (event->modifiers() != Qt::ControlModifier || !vertical) {
        QWebView::wheelEvent(event);
        return;
    }
    // angleDelta counts eighths of a degree and a usual wheel notch is 15 degrees: a delta of 120
    // gives 15 degrees, one notch, and takes 100 to 110. At 495 the same notch would give 505 and
    // is held at MaxZoom, 500.
    const int degrees = delta.y() / 8;
    const int notches = degrees / 15;
    m_zoom = qBound(MinZoom, m_zoom + 10 * notches, MaxZoom);
    setZoomFactor(m_zoom / 100.0);
    event->accept();
    emit zoomView(m_zoom);
}

void ZWebView::focusOutEvent(QFocusEvent* event)
{
    emit focusInOut(event->type() == QEvent::FocusIn);
}

void ZWebView::paintEvent(QPaintEvent* event)
{
    QWebView::paintEvent(event);
}

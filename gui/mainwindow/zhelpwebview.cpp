/*
 * Loads either a local document or an HTTPS page, and sets the script setting and the allowed host
 * to match before each load. Clicked links come to onLinkClicked, which judges them by that host.
 */
#include "zhelpwebview.h"

#include "zurlopener.h"

#include <QFileInfo>
#include <QWebPage>
#include <QWebSettings>

ZHelpWebView::ZHelpWebView(QWidget* parent) : QWebView(parent)
{
    QWebSettings* s = settings();
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    // Without delegation the page would follow links itself and linkClicked would not be emitted.
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(this, &QWebView::linkClicked, this, &ZHelpWebView::onLinkClicked);
}

bool ZHelpWebView::showDocument(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // With no allowed host keepsLink refuses every link, so those in a local document are handed
    // out, even after a remote page was shown.
    m_allowedHost.clear();
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    page()->setContentEditable(false);
    return true;
}

bool ZHelpWebView::showRemote(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    m_allowedHost = url.host();
    settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    load(url);
    return true;
}

bool ZHelpWebView::keepsLink(const QUrl& url) const
{
    // The whole host must match, ignoring case: a subdomain of the allowed host is handed out.
    return !m_allowedHost.isEmpty() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && url.host().compare(m_allowedHost, Qt::CaseInsensitive) == 0;
}

void ZHelpWebView::onLinkClicked(const QUrl& url)
{
    if (keepsLink(url)) {
        load(url);
        return;
    }
    emit linkHandedOut(url, ZUrlOpener::openUrl(url));
}

#ifndef ZHELPWEBVIEW_H
#define ZHELPWEBVIEW_H

#include "tolvarnotegui_global.h"

#include <QString>
#include <QWebView>

// A web view for the program's own documents and the product wiki: no
// plug-ins, no Java, no windows opened by scripts, local documents cannot
// reach the network, and it has the ordinary network access (never the
// note: one). Links stay in the view only when they lead to the allowed host
// over HTTPS; every other link goes to the system browser through the URL
// opener, which takes http, https and mailto only.
class TOLVARNOTEGUI_EXPORT ZHelpWebView : public QWebView
{
    Q_OBJECT
public:
    explicit ZHelpWebView(QWidget* parent = nullptr);

    // Shows a local file, read-only and without scripts; false when the path
    // is empty or the file is missing (the view stays empty).
    bool showDocument(const QString& path);
    // Shows an HTTPS page, scripts on; its host becomes the allowed host.
    // False (nothing loaded) for any other scheme.
    bool showRemote(const QUrl& url);
    QString allowedHost() const { return m_allowedHost; }

    // Whether a link stays in the view; otherwise it is handed out.
    bool keepsLink(const QUrl& url) const;

signals:
    // A link handed to the system browser, and whether the opener took it.
    void linkHandedOut(const QUrl& url, bool opened);

private slots:
    void onLinkClicked(const QUrl& url);

private:
    QString m_allowedHost;
};

#endif

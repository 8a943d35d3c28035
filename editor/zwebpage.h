#ifndef ZWEBPAGE_H
#define ZWEBPAGE_H

#include "tolvareditor_global.h"

#include <QWebPage>

// The page of the editor's web view. Its main frame shows only what the
// editor puts there: a note body cannot move it to another document (a
// refresh or a form), which would then be saved as the note. Link clicks
// keep the page's delegation policy.
class TOLVAREDITOR_EXPORT ZWebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit ZWebPage(QObject* parent = nullptr);

    // Shows `content` in the main frame; the only way to replace it.
    void showContent(const QByteArray& content, const QString& mimeType, const QUrl& base);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;

private:
    bool m_ownLoad = false;
};

#endif

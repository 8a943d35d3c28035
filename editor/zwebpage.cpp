/*
 * Lets the main frame's content be set from code while refusing other navigation that is not a
 * link click, and offers each triggered action to the gate before QWebPage runs it.
 */
#include "zwebpage.h"

#include "zlog.h"

#include <QNetworkRequest>
#include <QWebFrame>

ZWebPage::ZWebPage(QObject* parent)
    : QWebPage(parent)
{
}

void ZWebPage::showContent(const QByteArray& content, const QString& mimeType, const QUrl& base)
{
    // The flag is up only during the setContent call; acceptNavigationRequest reads it to let
    // requests raised by that call through.
    m_ownLoad = true;
    mainFrame()->setContent(content, mimeType, base);
    m_ownLoad = false;
}

void ZWebPage::triggerAction(WebAction action, bool checked)
{
    if (m_actionGate && m_actionGate(action, checked))
        return;
    QWebPage::triggerAction(action, checked);
}

bool ZWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                       NavigationType type)
{
    if (m_ownLoad || type == NavigationTypeLinkClicked)
        return QWebPage::acceptNavigationRequest(frame, request, type);
    ZLOG_INFO() << "page navigation refused:" << request.url().toString();
    return false;
}

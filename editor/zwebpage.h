#ifndef ZWEBPAGE_H
#define ZWEBPAGE_H

#include "tolvareditor_global.h"

#include <QWebPage>

#include <functional>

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

    // Sees every page action first (a button, a menu entry or a call
    // triggering it); when it answers true it took the action, and the page
    // does not run it. Empty: the page runs every action.
    using ActionGate = std::function<bool(WebAction action, bool checked)>;
    void setActionGate(const ActionGate& gate) { m_actionGate = gate; }
    void triggerAction(WebAction action, bool checked = false) override;

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;

private:
    bool m_ownLoad = false;
    ActionGate m_actionGate;
};

#endif

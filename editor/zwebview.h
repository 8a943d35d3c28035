#ifndef ZWEBVIEW_H
#define ZWEBVIEW_H

#include "tolvareditor_global.h"

#include <QWebView>

#include <functional>

class QNetworkAccessManager;
class ZWebPage;

// The web view of the HTML editor: zooms with Ctrl and the mouse wheel,
// reports losing the focus, and fetches the note's resources through the
// network access manager installed by the factory below.
class TOLVAREDITOR_EXPORT ZWebView : public QWebView
{
    Q_OBJECT
public:
    // Makes the manager a new view installs on its page, from the page's
    // current manager and with the view as parent; null keeps the page's own.
    using NetworkAccessManagerFactory =
        std::function<QNetworkAccessManager*(QNetworkAccessManager* current, QObject* parent)>;

    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 500;

    explicit ZWebView(QWidget* parent = nullptr);
    ~ZWebView() override;

    int zoomPercentage() const { return m_zoom; }
    ZWebPage* editorPage() const;

    // The one place where views get their network access manager. An empty
    // function restores the default (the note: URL manager).
    static void setNetworkAccessManagerFactory(const NetworkAccessManagerFactory& factory);

signals:
    void zoomView(int percentage);
    void focusInOut(bool in);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_zoom = 100;
};

#endif

#ifndef ZDOCKPANEL_H
#define ZDOCKPANEL_H

#include "tolvarnotewidget_global.h"

#include <QDockWidget>

class QToolBar;

// Frameless tool-window dock showing a caller's widget or its own vertical
// tool bar; optionally closes itself when the mouse leaves it.
class TOLVARNOTEWIDGET_EXPORT ZDockPanel : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZDockPanel(QWidget* parent = nullptr);
    ~ZDockPanel() override;

    void setAutoClose(bool autoClose) { m_autoClose = autoClose; }
    bool isAutoClose() const { return m_autoClose; }

    // The dock shows the widget, or the tool bar when the widget is null.
    void setPanelWidget(QWidget* widget);
    void addToolAction(QAction* action);
    // Clears the tool bar, then adds the widget when it is not null.
    void addToolWidget(QWidget* widget);
    QToolBar* toolBar() const { return m_toolBar; }

signals:
    void dockResizeEvent(QResizeEvent* event);
    void closeReq();

public slots:
    void onMouseLeaved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QToolBar* m_toolBar = nullptr;
    bool m_autoClose = false;
};

#endif

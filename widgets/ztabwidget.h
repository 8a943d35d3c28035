#ifndef ZTABWIDGET_H
#define ZTABWIDGET_H

#include "tolvarnotewidget_global.h"

#include <QList>
#include <QTabWidget>

class QAction;
class QMenu;
class ZTabBar;

// Tab widget with fixed pages that are never closed, closing with its own
// notifications, and double clicks turned into maximise/restore requests.
class TOLVARNOTEWIDGET_EXPORT ZTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit ZTabWidget(QWidget* parent = nullptr);
    ~ZTabWidget() override;

    void setFixTab(QWidget* page);
    bool isCloseabled(int index) const;
    void updateTabText(QWidget* page, const QString& text);
    void clear();
    void setTabContextMenu(QMenu* menu, bool addCloseEntries);
    // Closes the tab of the tab widget that holds page (or a widget inside
    // it) as one of its pages, as the close action would; false when page
    // is in no tab.
    static bool closeTabOf(QWidget* page);

    ZTabBar* getTabBar() const { return m_tabBar; }
    QAction* newTabAction() const { return m_newTabAction; }
    QAction* closeTabAction() const { return m_closeTabAction; }
    QAction* nextTabAction() const { return m_nextTabAction; }
    QAction* previousTabAction() const { return m_previousTabAction; }

signals:
    void loadPage(const QString& url);
    void tabsChanged(const QString& text);
    void tabClosed(QWidget* page);
    void lastTabClosed();
    void maxMinTabReq();

public slots:
    void newTab(QWidget* page, const QString& label);
    // Closes the tab at index (the current one for -1). The page is asked
    // first with a close event; a page that ignores it keeps its tab.
    void closeTab(int index = -1);
    void closeOtherTabs(int index);
    void reloadTab(int index = -1);
    void reloadAllTabs();
    void nextTab();
    void previousTab();
    void onDoubleClickEvent(QMouseEvent* event);
    void windowCloseRequested();
    void moveTab(int from, int to);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QAction* m_newTabAction = nullptr;
    QAction* m_closeTabAction = nullptr;
    QAction* m_nextTabAction = nullptr;
    QAction* m_previousTabAction = nullptr;
    QList<QWidget*> m_fixedPages;
    ZTabBar* m_tabBar = nullptr;
};

#endif

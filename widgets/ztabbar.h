#ifndef ZTABBAR_H
#define ZTABBAR_H

#include "tolvarnotewidget_global.h"

#include <QList>
#include <QPoint>
#include <QTabBar>

class QAction;
class QMenu;
class QShortcut;
class ZTabWidget;

// Tab bar with Ctrl+1 ... Ctrl+0 selection, a context menu with close
// entries and an upward drag gesture. Used by ZTabWidget or on its own. The
// selection keys work while the focus is inside the owning tab widget (the
// bar itself when it has no owner).
class TOLVARNOTEWIDGET_EXPORT ZTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit ZTabBar(QWidget* parent = nullptr);
    ~ZTabBar() override;

    void setOwner(ZTabWidget* owner);
    ZTabWidget* owner() const { return m_owner; }

    // Stores the menu (not owned); with addCloseEntries the two close
    // actions are appended to it between separators.
    void setContextMenu(QMenu* menu, bool addCloseEntries);
    QMenu* contextMenu() const { return m_contextMenu; }

    QAction* closeCurrentAction() const { return m_closeCurrentAction; }
    QAction* closeOthersAction() const { return m_closeOthersAction; }
    const QList<QShortcut*>& shortcuts() const { return m_shortcuts; }

signals:
    void newTab();
    void closeTab(int index);
    void closeOtherTabs(int index);
    void reloadTab(int index);
    void reloadAllTabs();
    void tabMoveRequested(int from, int to);
    void doubleClickEvent(QMouseEvent* event);

public slots:
    void selectTabAction();
    void onCloseTab();
    void onCloseOtherTabs();
    void reloadTab();
    void contextMenuRequested(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<QShortcut*> m_shortcuts;
    ZTabWidget* m_owner = nullptr;
    QMenu* m_contextMenu = nullptr;
    QAction* m_closeCurrentAction = nullptr;
    QAction* m_closeOthersAction = nullptr;
    QPoint m_dragStart;
};

#endif

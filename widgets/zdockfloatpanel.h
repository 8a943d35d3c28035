#ifndef ZDOCKFLOATPANEL_H
#define ZDOCKFLOATPANEL_H

#include "tolvarnotewidget_global.h"

#include <QDockWidget>
#include <QIcon>
#include <QMap>
#include <QStringList>

class QAction;
class QFrame;
class QMenu;
class QSignalMapper;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class ZCollapsibleFrame;
class ZDockPanel;
class ZTabBar;

// The right-hand dock: panels wrapped in collapsible frames, gathered in
// named groups shown as tabs. Docked it shows the group tabs over the frames;
// floating it is a narrow strip of panel icons whose frames pop up beside it.
// Which panel belongs to which group is kept in Settings.ini.
class TOLVARNOTEWIDGET_EXPORT ZDockFloatPanel : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZDockFloatPanel(QWidget* parent = nullptr);
    ~ZDockFloatPanel() override;

    // Adds a panel; null (and no change) when the id is open already.
    ZCollapsibleFrame* addPanelWidget(const QString& title, const QString& id, QWidget* widget,
                                      const QString& group, QIcon icon = QIcon(),
                                      QAction* configAction = nullptr);
    void removePanelWidget(const QString& id);

    void setFloatFlag(bool floating);
    bool isFloatFlag() const { return m_floating; }
    void setStyleStr(const QString& styleSheet);

    void saveGroup();
    void loadGroup();
    void restoreAllPanel();

    // Read access for the owner and tests.
    ZTabBar* groupTabs() const { return m_groupTabs; }
    QToolButton* groupButton() const { return m_groupButton; }
    QMenu* groupMenu() const { return m_groupMenu; }
    QMenu* moveMenu() const { return m_moveMenu; }
    ZDockPanel* floatPanel() const { return m_floatPanel; }
    QToolBar* panelStrip() const { return m_panelStrip; }
    QFrame* panelFrame() const { return m_panelFrame; }
    QAction* switchAction() const { return m_switchAction; }
    QAction* closeAction() const { return m_closeAction; }
    QString currentGroup() const { return m_currentGroup; }
    QMap<QString, QStringList> groups() const { return m_groups; }
    ZCollapsibleFrame* frame(const QString& id) const { return m_frames.value(id); }
    QAction* panelAction(const QString& id) const { return m_panelActions.value(id); }
    int floatWidth() const { return m_floatWidth; }

signals:
    void panelResizeEvent(QResizeEvent* event);
    void configExtension(const QString& id);
    void floatStatusChanged();

public slots:
    void onTabChanged(int index);
    void onTabChanged();
    void onSwitchFloatAction();
    void onHideFloatAction();
    void onSwitchToDockAction();
    void switchToTab(const QString& group);
    void switchToGroupAction();
    void expand(const QString& id);
    void collapse(const QString& id);
    void onCloseFrame(const QString& id);
    void onMoveFrame(const QString& id);
    void onConfigFrame(const QString& id);
    void onClosePanelWidgetAction();
    void onMoveFrameAction();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearFrameLayout();
    void showGroupFrames(const QString& group);
    void placeFloatPanel();
    QPoint dockScreenPos() const;
    // The first group (ascending names) whose list holds the id, skipping
    // the group `except` when given; false when no such group exists.
    bool findGroupOf(const QString& id, QString* group, const QString* except = nullptr) const;
    void addGroupEntries(const QString& group, const QString& shownName);
    QString translatedGroupName(const QString& group) const;
    void scheduleShowFirstGroup();

    QWidget* m_mainWindow = nullptr;
    ZTabBar* m_groupTabs = nullptr;
    QToolButton* m_groupButton = nullptr;
    QMenu* m_groupMenu = nullptr;
    ZDockPanel* m_floatPanel = nullptr;
    bool m_floating = false;
    QToolBar* m_panelStrip = nullptr;
    int m_floatWidth = 0;
    QAction* m_switchAction = nullptr;
    QAction* m_closeAction = nullptr;
    QFrame* m_panelFrame = nullptr;
    QVBoxLayout* m_frameLayout = nullptr;
    QString m_currentGroup;
    QMap<QString, QStringList> m_groups;
    QMap<QString, ZCollapsibleFrame*> m_frames;
    QMap<QString, QAction*> m_panelActions;
    QMap<QString, QAction*> m_configActions;
    QMap<QString, ZCollapsibleFrame*> m_closedFrames;
    QMap<QString, QAction*> m_closedActions;
    QSignalMapper* m_closeMapper = nullptr;
    QSignalMapper* m_moveMapper = nullptr;
    QSignalMapper* m_configMapper = nullptr;
    QMenu* m_moveMenu = nullptr;
};

#endif

/*
 * Builds the dock and keeps the maps that lead from a panel id to its frame, its action and its
 * group. addPanelWidget fills these maps and a timer then rebuilds the frame layout. The layout
 * holds one group at a time: onTabChanged, or switchToTab while floating, empties it and refills
 * it from the group's id list. Switching groups hides and shows the existing frames and creates
 * none. Signals from the frames pass through three signal mappers, which turn the sending frame
 * into the panel id that the slots expect.
 */
#include "zdockfloatpanel.h"
#include "zthemeicon.h"

#include "zcollapsibleframe.h"
#include "zdockpanel.h"
#include "ztabbar.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QSignalMapper>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {
// Group names that the settings may carry, declared for translation.
const char* const kKnownGroupNames[] = {QT_TRANSLATE_NOOP("ZDockFloatPanel", "default"),
                                        QT_TRANSLATE_NOOP("ZDockFloatPanel", "extendsions")};
} // namespace

ZDockFloatPanel::ZDockFloatPanel(QWidget* parent)
    : QDockWidget(parent)
    , m_mainWindow(parent)
{
    // The array is only there for the translation tools to find its strings; this keeps the
    // compiler from reporting it as unused.
    Q_UNUSED(kKnownGroupNames);
    setAllowedAreas(Qt::RightDockWidgetArea);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    m_groupTabs = new ZTabBar(nullptr);
    setTitleBarWidget(m_groupTabs);
    connect(m_groupTabs, &QTabBar::currentChanged, this, qOverload<int>(&ZDockFloatPanel::onTabChanged));

    m_groupButton = new QToolButton(this);
    m_groupButton->setIcon(zThemeIcon(QStringLiteral("panelgroup")));
    m_groupButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_groupButton->setPopupMode(QToolButton::InstantPopup);
    m_groupButton->hide();
    m_groupMenu = new QMenu(this);
    m_groupTabs->setContextMenu(m_groupMenu, false);
    // The tab bar and the button share one menu, so the group and panel entries are at hand in
    // both the docked and the floating form.
    m_groupButton->setMenu(m_groupMenu);

    m_floatPanel = new ZDockPanel(this);
    m_floatPanel->setObjectName(QStringLiteral("floatPanel"));
    m_floatPanel->setAllowedAreas(Qt::NoDockWidgetArea);
    m_floatPanel->setAutoClose(true);
    m_floatPanel->hide();

    // Has no parent until setFloatFlag installs it as the dock's widget.
    m_panelStrip = new QToolBar(nullptr);
    m_panelStrip->setOrientation(Qt::Vertical);

    m_panelFrame = new QFrame(this);
    m_panelFrame->setObjectName(QStringLiteral("panelFrame"));
    m_panelFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_frameLayout = new QVBoxLayout(m_panelFrame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    m_frameLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(m_panelFrame);

    // The mappers look up the sending frame and pass on the id stored for it, so one slot of each
    // kind serves every panel.
    m_closeMapper = new QSignalMapper(this);
    m_moveMapper = new QSignalMapper(this);
    m_configMapper = new QSignalMapper(this);
    connect(m_closeMapper, &QSignalMapper::mappedString, this, &ZDockFloatPanel::onCloseFrame);
    connect(m_moveMapper, &QSignalMapper::mappedString, this, &ZDockFloatPanel::onMoveFrame);
    connect(m_configMapper, &QSignalMapper::mappedString, this, &ZDockFloatPanel::onConfigFrame);

    m_moveMenu = new QMenu(this);
    m_switchAction = new QAction(zThemeIcon(QStringLiteral("shuffle")), tr("Switch To Dock"), this);
    m_switchAction->setToolTip(tr("Switch To Dock"));
    connect(m_switchAction, &QAction::triggered, this, &ZDockFloatPanel::onSwitchFloatAction);
    m_groupMenu->addAction(m_switchAction);
    m_groupMenu->addSeparator();
    m_closeAction = new QAction(zThemeIcon(QStringLiteral("close")), tr("Close"), this);
    m_closeAction->setToolTip(tr("Close this Widget"));
    connect(m_closeAction, &QAction::triggered, this, &ZDockFloatPanel::onClosePanelWidgetAction);

    // Must stay last. It adds to both menus and uses m_closeAction, and the first tab it adds
    // makes the bar emit currentChanged, whose slot already works on m_frameLayout.
    loadGroup();
}

ZDockFloatPanel::~ZDockFloatPanel()
{
    // Frames that never reached the layout, and the strip or tab bar while
    // not installed, have no parent.
    for (ZCollapsibleFrame* frame : m_frames.values() + m_closedFrames.values()) {
        if (!frame->parent())
            delete frame;
    }
    if (!m_panelStrip->parent())
        delete m_panelStrip;
    if (!m_groupTabs->parent())
        delete m_groupTabs;
}

ZCollapsibleFrame* ZDockFloatPanel::addPanelWidget(const QString& title, const QString& id, QWidget* widget,
                                                   const QString& group, QIcon icon, QAction* configAction)
{
    // Tested before anything is created, so a refused call leaves the caller's widget and the
    // groups untouched.
    if (m_frames.contains(id))
        return nullptr;

    auto* frame = new ZCollapsibleFrame(m_panelFrame, title);
    frame->setCaption(title);
    frame->addWidget(widget);
    m_frames.insert(id, frame);
    connect(frame, &ZCollapsibleFrame::closeFrame, m_closeMapper, qOverload<>(&QSignalMapper::map));
    connect(frame, &ZCollapsibleFrame::moveFrame, m_moveMapper, qOverload<>(&QSignalMapper::map));
    connect(frame, &ZCollapsibleFrame::configFrame, m_configMapper, qOverload<>(&QSignalMapper::map));
    m_closeMapper->setMapping(frame, id);
    m_moveMapper->setMapping(frame, id);
    m_configMapper->setMapping(frame, id);

    auto* action = new QAction(icon, title, this);
    action->setToolTip(title);
    // onSwitchToDockAction reads the id from here to know which panel to expand.
    action->setData(id);
    m_panelActions.insert(id, action);
    connect(action, &QAction::triggered, this, &ZDockFloatPanel::onSwitchToDockAction);
    // The same action sits on the strip and in the group menu, so removePanelWidget has to take it
    // out of both.
    m_panelStrip->addAction(action);
    m_groupMenu->addAction(action);

    if (configAction)
        m_configActions.insert(id, configAction);

    // A named group is used as given, and created with its menu entries when it is new. For an
    // unknown group "tools" and id "x", m_groups gains "tools" with the list ["x"].
    if (!group.isEmpty()) {
        if (!m_groups.contains(group)) {
            m_groups.insert(group, QStringList());
            addGroupEntries(group, group);
        }
        QStringList& ids = m_groups[group];
        if (!ids.contains(id))
            ids.append(id);
        saveGroup();
    } else {
        QString target;
        // Without a named group the panel returns to the group that already lists it, as loaded
        // from the settings, and nothing is saved. If "a" lists "x", adding "x" leaves "a" as it
        // is, while an unlisted "y" is appended to m_currentGroup and saved.
        if (!findGroupOf(id, &target))
            target = m_currentGroup;
        QStringList& ids = m_groups[target];
        if (!ids.contains(id)) {
            ids.append(id);
            saveGroup();
        }
    }

    scheduleShowFirstGroup();
    return frame;
}

// Undoes addPanelWidget except for the group: the id stays in m_groups, so a panel added again
// later without a group name finds its old place. An id that is not open is ignored.
void ZDockFloatPanel::removePanelWidget(const QString& id)
{
    ZCollapsibleFrame* frame = m_frames.take(id);
    if (!frame)
        return;
    // The frame is deleted only later from the event loop, so its mappings are dropped now.
    m_closeMapper->removeMappings(frame);
    m_moveMapper->removeMappings(frame);
    m_configMapper->removeMappings(frame);
    m_frameLayout->removeWidget(frame);
    if (QAction* action = m_panelActions.take(id)) {
        m_panelStrip->removeAction(action);
        m_groupMenu->removeAction(action);
        action->deleteLater();
    }
    m_configActions.remove(id);
    // The caller's widget goes with the frame.
    frame->setParent(nullptr);
    frame->deleteLater();
    scheduleShowFirstGroup();
}

// Nothing is scheduled while the dock is hidden. Otherwise the layout is rebuilt 100 ms later from
// the event loop, when panels added in one go are all in the maps. Each call starts a timer of its
// own.
void ZDockFloatPanel::scheduleShowFirstGroup()
{
    if (isVisible())
        QTimer::singleShot(100, this, qOverload<>(&ZDockFloatPanel::onTabChanged));
}

void ZDockFloatPanel::onTabChanged()
{
    onTabChanged(0);
}

void ZDockFloatPanel::onTabChanged(int index)
{
    clearFrameLayout();
    // The tab's data holds the untranslated group name, which is the key of m_groups; the tab's
    // text may be translated. An index without a tab gives an empty name.
    const QString group = m_groupTabs->tabData(index).toString();
    for (int i = 0; i < m_groupTabs->count(); ++i)
        m_groupTabs->setTabTextColor(i, QColor(i == index ? QStringLiteral("red") : QStringLiteral("black")));
    showGroupFrames(group);
}

void ZDockFloatPanel::clearFrameLayout()
{
    // Takes items out until none is left. Widgets are only hidden, since deleting a layout item
    // does not delete its widget, and the frames are needed again. A nested layout is its own
    // item, so it must be emptied before the delete below.
    std::function<void(QLayout*)> empty = [&empty](QLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->hide();
            else if (QLayout* nested = item->layout())
                empty(nested);
            delete item;
        }
    };
    empty(m_frameLayout);
}

void ZDockFloatPanel::showGroupFrames(const QString& group)
{
    // The order of the ids is the order of the frames from top to bottom. Ids without an open
    // frame are skipped, because the settings may list panels that are closed or not added yet.
    for (const QString& id : m_groups.value(group)) {
        if (ZCollapsibleFrame* frame = m_frames.value(id)) {
            m_frameLayout->addWidget(frame);
            frame->show();
        }
    }
}

void ZDockFloatPanel::switchToTab(const QString& group)
{
    // Docked, changing the index makes the tab bar emit currentChanged, and onTabChanged does the
    // refill. Choosing the tab that is already current emits nothing and leaves the layout alone.
    if (!m_floating) {
        for (int i = 0; i < m_groupTabs->count(); ++i) {
            if (m_groupTabs->tabData(i).toString() == group)
                m_groupTabs->setCurrentIndex(i);
        }
        return;
    }
    // Floating, the tab bar is not installed and its index stays as it was, so the layout is
    // filled directly.
    clearFrameLayout();
    placeFloatPanel();
    showGroupFrames(group);
}

void ZDockFloatPanel::switchToGroupAction()
{
    // The entry's data is the group name set by addGroupEntries. Called other than by a signal,
    // sender() is null and nothing happens.
    if (auto* action = qobject_cast<QAction*>(sender()))
        switchToTab(action->data().toString());
}

bool ZDockFloatPanel::findGroupOf(const QString& id, QString* group, const QString* except) const
{
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        // Lets a move find the source group even when the target lists the id too: if "a" and "b"
        // both hold "x" and "b" is excepted, the result is "a". On failure *group is not written.
        if (except && it.key() == *except)
            continue;
        if (it.value().contains(id)) {
            *group = it.key();
            return true;
        }
    }
    return false;
}

void ZDockFloatPanel::expand(const QString& id)
{
    ZCollapsibleFrame* frame = m_frames.value(id);
    if (!frame)
        return;
    // The group is brought up first, so that the frame is in the layout when it expands. A panel
    // in no group is expanded without switching.
    QString group;
    if (findGroupOf(id, &group))
        switchToTab(group);
    frame->expand();
}

void ZDockFloatPanel::collapse(const QString& id)
{
    if (ZCollapsibleFrame* frame = m_frames.value(id))
        frame->collapse();
}

// Puts the frames and actions set aside by onCloseFrame back into the open maps. The same objects
// are reused, so their connections and mappings still hold.
void ZDockFloatPanel::restoreAllPanel()
{
    for (auto it = m_closedFrames.cbegin(); it != m_closedFrames.cend(); ++it) {
        it.value()->show();
        m_frames.insert(it.key(), it.value());
    }
    m_closedFrames.clear();
    for (auto it = m_closedActions.cbegin(); it != m_closedActions.cend(); ++it)
        m_panelActions.insert(it.key(), it.value());
    m_closedActions.clear();
}

void ZDockFloatPanel::setStyleStr(const QString& styleSheet)
{
    setStyleSheet(styleSheet);
    m_floatPanel->setStyleSheet(styleSheet);
}

void ZDockFloatPanel::resizeEvent(QResizeEvent* event)
{
    emit panelResizeEvent(event);
}

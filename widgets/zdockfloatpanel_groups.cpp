// ZDockFloatPanel: panel groups, moving and closing panels, and keeping the
// groups in Settings.ini.
#include "zdockfloatpanel.h"
#include "zthemeicon.h"

#include "zappsettings.h"
#include "zcollapsibleframe.h"
#include "zdialogprovider.h"
#include "zlog.h"
#include "ztabbar.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSettings>

namespace {
// These strings are the layout of the settings file. loadGroup and saveGroup share them, and
// changing one makes groups stored earlier unreadable. The default group lies under a key of its
// own, so rewriting the array leaves it alone.
const QString kPanelGroup = QStringLiteral("RightPanel");
const QString kDefaultGroupKey = QStringLiteral("defaultGroup");
const QString kGroupArray = QStringLiteral("RightPanelGroup");
const QString kGroupNameKey = QStringLiteral("groupname");
const QString kPanelsKey = QStringLiteral("panels");
// Far more groups than panels exist; a longer list is a damaged or hostile
// file.
const int kMaxGroups = 64;
} // namespace

QString ZDockFloatPanel::translatedGroupName(const QString& group) const
{
    // Looks the name up at run time in this class's translation context, the one used by
    // kKnownGroupNames. An ASCII name without a translation comes back unchanged.
    return tr(group.toLatin1().constData());
}

void ZDockFloatPanel::addGroupEntries(const QString& group, const QString& shownName)
{
    // The move entry goes to the move menu, the switch entry to the group menu.
    const QIcon icon = zThemeIcon(QStringLiteral("panelgroup"));
    const auto makeEntry = [&](QMenu* menu) {
        auto* entry = new QAction(icon, shownName, this);
        entry->setToolTip(shownName);
        // The group name is stored twice on purpose: onMoveFrame overwrites the data of the move
        // entries with a panel id, so onMoveFrameAction reads the group from the icon text. In the
        // group menu the data stays the group name for switchToGroupAction.
        entry->setIconText(group);
        entry->setData(group);
        menu->addAction(entry);
        return entry;
    };
    connect(makeEntry(m_moveMenu), &QAction::triggered, this, &ZDockFloatPanel::onMoveFrameAction);
    connect(makeEntry(m_groupMenu), &QAction::triggered, this, &ZDockFloatPanel::switchToGroupAction);
}

// Needs the tab bar, both menus and m_closeAction to exist. It clears nothing beforehand, so a
// second call would add the tabs and entries again.
void ZDockFloatPanel::loadGroup()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(kPanelGroup);
    m_currentGroup = settings.value(kDefaultGroupKey).toString();
    // The array lies at the top level of the file, so the group must be left before it is read.
    settings.endGroup();

    const int size = ZAppSettings::beginReadArray(settings, kGroupArray, kMaxGroups);
    if (size > 0)
        m_groupMenu->addSeparator();
    m_moveMenu->addAction(m_closeAction);
    m_moveMenu->addSeparator();
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString name = settings.value(kGroupNameKey).toString();
        if (name.isEmpty())
            continue;
        QStringList panels = settings.value(kPanelsKey).toStringList();
        // An empty value reads as one empty id: no panels.
        panels.removeAll(QString());
        // The first element of a name wins.
        if (!panels.isEmpty() && !m_groups.contains(name))
            m_groups.insert(name, panels);
        // A group without panels gets no entry in m_groups but still has its tab and menu entries,
        // so panels can be moved into it.
        const QString shownName = translatedGroupName(name);
        const int tab = m_groupTabs->addTab(zThemeIcon(QStringLiteral("panelgroup")), shownName);
        m_groupTabs->setTabData(tab, name);
        addGroupEntries(name, shownName);
    }
    settings.endArray();
    m_groupMenu->addSeparator();
}

// Writes the whole of m_groups, including ids whose panels are not open. QMap runs in ascending
// key order, so the next loadGroup adds the tabs sorted by name, "default" before "tools".
void ZDockFloatPanel::saveGroup()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Elements of a longer earlier array must not linger past the new size.
    settings.remove(kGroupArray);
    settings.beginWriteArray(kGroupArray, m_groups.size());
    int index = 0;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        settings.setArrayIndex(index++);
        settings.setValue(kGroupNameKey, it.key());
        settings.setValue(kPanelsKey, it.value());
    }
    settings.endArray();
    // Write errors show up in status() only once the data has gone to the file, so sync comes
    // first.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        ZLOG_WARN() << "panel groups not saved:" << ZAppSettings::settingsFilePath();
}

// Sets the frame and its action aside, alive, for restoreAllPanel. Once out of m_frames, the id is
// passed over by showGroupFrames and expand.
void ZDockFloatPanel::onCloseFrame(const QString& id)
{
    ZCollapsibleFrame* frame = m_frames.take(id);
    if (!frame)
        return;
    frame->hide();
    m_closedFrames.insert(id, frame);
    if (m_panelActions.contains(id))
        m_closedActions.insert(id, m_panelActions.take(id));
    QString group;
    if (findGroupOf(id, &group))
        m_groups[group].removeAll(id);
}

void ZDockFloatPanel::onMoveFrame(const QString& id)
{
    // One menu serves all panels and its slot learns only which entry was chosen, so the panel's
    // id is stamped on the entries before the menu opens.
    for (QAction* entry : m_moveMenu->actions())
        entry->setData(id);
    ZDialogProvider::instance()->execMenu(m_moveMenu, QCursor::pos());
}

void ZDockFloatPanel::onMoveFrameAction()
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    const QString target = entry->iconText();
    const QString id = entry->data().toString();
    QString from;
    // The target is excepted, so moving a panel to the group it is in keeps its position. With "a"
    // as ["x", "y"] and "b" as ["z"], moving "x" to "b" gives ["y"] and ["z", "x"].
    if (findGroupOf(id, &from, &target))
        m_groups[from].removeAll(id);
    // Creates the list if the target had no panels so far.
    QStringList& ids = m_groups[target];
    if (!ids.contains(id))
        ids.append(id);
    switchToTab(target);
    saveGroup();
}

void ZDockFloatPanel::onConfigFrame(const QString& id)
{
    // Triggers the action passed to addPanelWidget as if the user had chosen it; a panel
    // registered without one is ignored.
    if (QAction* action = m_configActions.value(id))
        action->activate(QAction::Trigger);
}

void ZDockFloatPanel::onClosePanelWidgetAction()
{
}

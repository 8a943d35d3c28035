/*
 * Builds the drop-down buttons of the main tool bar and collects actions and submenus per menu id
 * until they go into the menus. initGui sets up empty lists, setupMenu creates a menu and a button
 * for each id, addChildMenu queues entries, and freshMenuList hands each queue to fillMenu
 * together with its order from the settings. The menu id is the index into these lists, so ids are
 * checked before a list is changed.
 */
#include "zmenumanager.h"

#include "zappsettings.h"
#include "zlog.h"
#include "zmenubutton.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

namespace {
const int kMainMenus = Menu_End;
const int kFirstIconMenu = Menu_Create;
const char* const kIconNames[] = {"newnote", "orgnize", "share", "syncbig"};
}

ZMenuManager* ZMenuManager::getInstance()
{
    // Has no parent and is not deleted here, so its life does not hang on a window's.
    static ZMenuManager* instance = new ZMenuManager(nullptr);
    return instance;
}

ZMenuManager::ZMenuManager(QObject* parent)
    : QObject(parent)
{
    initGui();
}

void ZMenuManager::initGui()
{
    m_names = QStringList{"File", "Edit", "Network", "Tools", "Extensions", "View", "Help",
                          "Create", "Organize", "Share", "Sync", "UNDIFE"};
    // Translated once, here: a translator installed later leaves the titles as they are. Names and
    // titles have twelve entries, the last one for Menu_End.
    m_titles = QStringList{tr("File"), tr("Edit"), tr("Network"), tr("Tools"), tr("Extensions"),
                           tr("View"), tr("Help"), tr("Create"), tr("Organize"), tr("Share"),
                           tr("Sync"), QStringLiteral("UNDIFE")};
    m_topMenus.clear();
    m_menuButtons.clear();
    m_actionLists = QVector<QList<QAction*>>(kMainMenus);
    m_menuLists.clear();
    for (int i = 0; i < kMainMenus; ++i)
        m_menuLists.append(QList<QMenu*>());
    m_dirty = false;
    m_filled = false;
}

QString ZMenuManager::menuName(TolvarNote_Menu_t id) const
{
    return m_names.value(id);
}

QString ZMenuManager::menuTitle(TolvarNote_Menu_t id) const
{
    return m_titles.value(id);
}

QMenu* ZMenuManager::topMenu(TolvarNote_Menu_t id) const
{
    return m_topMenus.value(id);
}

QToolButton* ZMenuManager::menuButton(TolvarNote_Menu_t id) const
{
    return m_menuButtons.value(id);
}

bool ZMenuManager::validId(int id, const char* operation) const
{
    // Menu_End itself is refused: the registration lists have entries 0 to 10 only.
    if (id >= 0 && id < kMainMenus)
        return true;
    ZLOG_WARN() << operation << "with unknown menu id" << id;
    return false;
}

void ZMenuManager::setupMenu(QToolBar* bar)
{
    // The buttons take no keyboard, as a tool bar's own buttons do: the
    // commands of their menus stay with the window's keys (with the focus on
    // a button, a menu entry's key would be live a second time there).
    for (int id = 0; id < kFirstIconMenu; ++id) {
        auto* menu = new QMenu(bar);
        // Both loops append in id order, which is what makes the position in m_topMenus and
        // m_menuButtons equal to the id. A second call without initGui would append behind the
        // valid ids.
        m_topMenus.append(menu);
        auto* button = new ZMenuButton(bar);
        m_menuButtons.append(button);
        button->setText(m_titles.at(id));
        button->setMenu(menu);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
    }
    bar->addSeparator();
    for (int id = kFirstIconMenu; id < kMainMenus; ++id) {
        auto* menu = new QMenu(bar);
        m_topMenus.append(menu);
        auto* button = new QToolButton(bar);
        m_menuButtons.append(button);
        // Menu_Share is 9 and the first icon menu is 7, so it takes entry 2, "share". An icon the
        // theme lacks stays empty.
        button->setIcon(QIcon::fromTheme(QLatin1String(kIconNames[id - kFirstIconMenu]), QIcon()));
        button->setText(m_titles.at(id));
        // Sync gets no menu: its click triggers the default action that addChildMenu sets.
        if (id != Menu_Sync)
            button->setMenu(menu);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(button);
    }
}

void ZMenuManager::setTopMenu(TolvarNote_Menu_t id, QMenu* menu)
{
    // Before setupMenu there is no entry to replace, and the call does nothing.
    if (!validId(id, "setTopMenu") || id >= m_topMenus.size())
        return;
    m_topMenus[id] = menu;
    if (id != Menu_Sync && id < m_menuButtons.size())
        m_menuButtons.at(id)->setMenu(menu);
}

void ZMenuManager::addChildMenu(TolvarNote_Menu_t id, QAction* action)
{
    if (!validId(id, "addChildMenu"))
        return;
    m_actionLists[id].append(action);
    // The button exists only after setupMenu; a Sync action registered earlier is just listed.
    if (id == Menu_Sync && id < m_menuButtons.size()) {
        // A button lists every action it ever carried as a menu, so the one
        // replaced leaves it: the Sync button triggers, it never pops up.
        QToolButton* button = m_menuButtons.at(id);
        if (button->defaultAction() && button->defaultAction() != action)
            button->removeAction(button->defaultAction());
        button->setDefaultAction(action);
    }
    m_dirty = true;
}

void ZMenuManager::addChildMenu(TolvarNote_Menu_t id, QMenu* menu)
{
    if (!validId(id, "addChildMenu"))
        return;
    m_menuLists[id].append(menu);
    m_dirty = true;
}

void ZMenuManager::freshMenuList()
{
    // A second pass would add every entry again, so the menus are filled once. What is registered
    // afterwards stays in the lists without reaching a menu.
    if (!m_dirty || m_filled)
        return;
    m_filled = true;

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("MainMenu"));
    for (int id = 0; id < kMainMenus && id < m_topMenus.size(); ++id) {
        QMenu* menu = m_topMenus.at(id);
        if (!menu)
            continue;
        // The action list goes in by reference because fillMenu reorders it in place.
        fillMenu(menu, m_actionLists[id], m_menuLists.at(id),
                 settings.value(m_names.at(id)).toStringList());
    }
    settings.endGroup();
}

void ZMenuManager::fillMenu(QMenu* menu, QList<QAction*>& actions, const QList<QMenu*>& menus,
                            const QStringList& order)
{
    int j = 0;
    int l = 0;
    if (!order.isEmpty()) {
        // Actions named in the order list move to the front, in its sequence.
        int k = 0;
        // With actions A, B, C and the order C, A: C at 2 swaps with 0, giving C, B, A; then A at
        // 2 swaps with 1, giving C, A, B. Entries before k are already placed.
        for (const QString& entry : order) {
            for (int i = k; i < actions.size(); ++i) {
                if (actions.at(i)->objectName() == entry)
                    actions.swapItemsAt(i, k++);
            }
        }

        for (const QString& entry : order) {
            // Once the actions are used up, the rest of the order is ignored: later separators are
            // left out and the submenus follow below.
            if (j >= actions.size())
                break;
            if (entry == QLatin1String("separator")) {
                menu->addSeparator();
            } else if (actions.at(j)->objectName() == entry) {
                menu->addAction(actions.at(j++));
            } else if (l < menus.size() && menus.at(l)->objectName() == entry) {
                // Submenus are not sorted: an entry places one only if it is the next in
                // registration order.
                menu->addMenu(menus.at(l++));
            } else {
                // An action further on takes those before it along. With two actions named A, then
                // B, and the order A, B, the first A is placed by its entry; at B the second A is
                // next, so both it and B are added.
                int last = -1;
                for (int m = j; m < actions.size(); ++m) {
                    if (actions.at(m)->objectName() == entry)
                        last = m;
                }
                for (; last >= 0 && j <= last; ++j)
                    menu->addAction(actions.at(j));
            }
        }
    }
    for (; j < actions.size(); ++j)
        menu->addAction(actions.at(j));
    for (; l < menus.size(); ++l)
        menu->addMenu(menus.at(l));
}

#ifndef ZMENUMANAGER_H
#define ZMENUMANAGER_H

#include "tolvarnotegui_global.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

// The main menus; each is a drop-down button on the main tool bar.
enum TolvarNote_Menu_t {
    Menu_File = 0,
    Menu_Edit = 1,
    Menu_Network = 2,
    Menu_Tools = 3,
    Menu_Extensions = 4,
    Menu_View = 5,
    Menu_Help = 6,
    Menu_Create = 7,
    Menu_Organize = 8,
    Menu_Share = 9,
    Menu_Sync = 10,
    Menu_End = 11
};

// The registry behind the main tool bar's menu buttons. Every part of the
// window registers its actions and submenus under a main menu while it is
// built; once all have registered, freshMenuList fills the menus, in the
// order group "MainMenu" of Settings.ini gives per menu (object names and
// "separator"), else in registration order. Registered actions and submenus
// stay owned by whoever made them.
class TOLVARNOTEGUI_EXPORT ZMenuManager : public QObject
{
    Q_OBJECT
public:
    static ZMenuManager* getInstance();

    explicit ZMenuManager(QObject* parent = nullptr);

    void initGui();
    // Creates the menus and buttons of every main menu in the bar.
    void setupMenu(QToolBar* bar);
    void setTopMenu(TolvarNote_Menu_t id, QMenu* menu);
    void addChildMenu(TolvarNote_Menu_t id, QAction* action);
    void addChildMenu(TolvarNote_Menu_t id, QMenu* menu);
    // Fills the menus; only the first call after a registration does anything.
    void freshMenuList();

    // The key of a main menu in group "MainMenu", "UNDIFE" for the end marker.
    QString menuName(TolvarNote_Menu_t id) const;
    QString menuTitle(TolvarNote_Menu_t id) const;
    // Null before setupMenu and for ids outside the main menus.
    QMenu* topMenu(TolvarNote_Menu_t id) const;
    QToolButton* menuButton(TolvarNote_Menu_t id) const;

private:
    bool validId(int id, const char* operation) const;
    void fillMenu(QMenu* menu, QList<QAction*>& actions, const QList<QMenu*>& menus,
                  const QStringList& order);

    QStringList m_names;
    QStringList m_titles;
    QList<QMenu*> m_topMenus;
    QList<QToolButton*> m_menuButtons;
    QVector<QList<QAction*>> m_actionLists;
    QList<QList<QMenu*>> m_menuLists;
    bool m_dirty = false;
    bool m_filled = false;
};

#endif

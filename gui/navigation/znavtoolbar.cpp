/*
 * Lays flat tool buttons out from left to right in a bar of fixed height. Both public add methods
 * go through addButton(), which sets the common look, appends to the layout and records the button
 * in m_buttons, so the order of calls is the order on screen.
 */
#include "znavtoolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

ZNavToolBar::ZNavToolBar(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(22);
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
}

QToolButton* ZNavToolBar::addButton(Qt::ToolButtonStyle style)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(style);
    layout()->addWidget(button);
    m_buttons << button;
    return button;
}

QToolButton* ZNavToolBar::addMenuButton(const QString& icon, const QString& text, const QList<QAction*>& entries)
{
    QToolButton* button = addButton(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon::fromTheme(icon, QIcon()));
    button->setText(text);
    // QToolButton::setMenu() does not take ownership, so the menu is parented to the button and
    // dies with it.
    auto* menu = new QMenu(button);
    for (QAction* act : entries) {
        if (act)
            menu->addAction(act);
        else
            menu->addSeparator();
    }
    button->setMenu(menu);
    return button;
}

QToolButton* ZNavToolBar::addActionButton(QAction* action)
{
    QToolButton* button = addButton(Qt::ToolButtonTextBesideIcon);
    button->setDefaultAction(action);
    return button;
}

void ZNavToolBar::addStretch()
{
    // The cast relies on the constructor having installed a QHBoxLayout; QLayout itself has no
    // addStretch().
    static_cast<QHBoxLayout*>(layout())->addStretch(1);
}

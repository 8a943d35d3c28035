#include "ztabbar.h"

#include "zdialogprovider.h"
#include "ztabwidget.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>

ZTabBar::ZTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZTabBar::contextMenuRequested);
    setAcceptDrops(true);

    // Ctrl+1 ... Ctrl+9 select the first nine tabs, Ctrl+0 the tenth. A
    // window may hold several tab bars (the main window's left panel and
    // centre): the keys belong to the one whose widget holds the focus, as
    // window-wide keys on two bars would cancel each other out.
    for (int i = 1; i <= 10; ++i) {
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i % 10)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &ZTabBar::selectTabAction);
        m_shortcuts.append(shortcut);
    }

    setTabsClosable(false);
    connect(this, &QTabBar::tabCloseRequested, this, &ZTabBar::closeTab);
    setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    setMovable(true);
    setShape(QTabBar::TriangularNorth);

    m_closeCurrentAction = new QAction(tr("Close Current Tab"), this);
    m_closeCurrentAction->setShortcut(QKeySequence::Close);
    connect(m_closeCurrentAction, &QAction::triggered, this, &ZTabBar::onCloseTab);

    m_closeOthersAction = new QAction(tr("Close Other Tabs"), this);
    connect(m_closeOthersAction, &QAction::triggered, this, &ZTabBar::onCloseOtherTabs);
}

ZTabBar::~ZTabBar() = default;

void ZTabBar::setOwner(ZTabWidget* owner)
{
    m_owner = owner;
    // The focus is on a page rather than on the bar: the keys follow the
    // focus inside the whole tab widget. A bar on its own keeps them.
    QWidget* scope = owner ? static_cast<QWidget*>(owner) : this;
    for (QShortcut* shortcut : qAsConst(m_shortcuts))
        shortcut->setParent(scope);
}

void ZTabBar::setContextMenu(QMenu* menu, bool addCloseEntries)
{
    m_contextMenu = menu;
    if (menu && addCloseEntries) {
        menu->addSeparator();
        menu->addAction(m_closeCurrentAction);
        menu->addAction(m_closeOthersAction);
        menu->addSeparator();
    }
}

void ZTabBar::selectTabAction()
{
    auto* shortcut = qobject_cast<QShortcut*>(sender());
    const int index = m_shortcuts.indexOf(shortcut);
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void ZTabBar::onCloseTab()
{
    emit closeTab(currentIndex());
}

void ZTabBar::onCloseOtherTabs()
{
    emit closeOtherTabs(currentIndex());
}

void ZTabBar::reloadTab()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        emit reloadTab(action->data().toInt());
}

void ZTabBar::contextMenuRequested(const QPoint& pos)
{
    if (m_owner)
        m_closeCurrentAction->setEnabled(m_owner->isCloseabled(currentIndex()));
    if (m_contextMenu)
        ZDialogProvider::instance()->execMenu(m_contextMenu, mapToGlobal(pos));
}

void ZTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStart = event->pos();
    QTabBar::mousePressEvent(event);
}

void ZTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClickEvent(event);
}

void ZTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton) {
        const QPoint diff = event->pos() - m_dragStart;
        // A drag straight upwards starts an empty move drag; sideways drags
        // are QTabBar's own tab moves.
        if (diff.manhattanLength() > 8 && diff.x() >= -2 && diff.x() <= 2 && diff.y() < -10) {
            auto* drag = new QDrag(this);
            drag->exec(Qt::MoveAction);
        }
    }
    QTabBar::mouseMoveEvent(event);
}

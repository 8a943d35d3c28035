/*
 * Connects the tab bar's signals and the tab actions to slots, and gives closing a tab one common
 * path. closeOtherTabs, closeTabOf and windowCloseRequested end in closeTab, which turns fixed
 * pages away, asks the page, and then emits tabClosed, tabsChanged and, once no tab is left,
 * lastTabClosed. Fixed pages are remembered by pointer and not by index, so moving tabs does not
 * change which ones are fixed.
 */
#include "ztabwidget.h"

#include "ztabbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>

ZTabWidget::ZTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    m_tabBar = new ZTabBar(this);
    setElideMode(Qt::ElideRight);
    m_tabBar->setOwner(this);
    connect(m_tabBar, &ZTabBar::closeTab, this, &ZTabWidget::closeTab);
    connect(m_tabBar, &ZTabBar::closeOtherTabs, this, &ZTabWidget::closeOtherTabs);
    connect(m_tabBar, qOverload<int>(&ZTabBar::reloadTab), this, &ZTabWidget::reloadTab);
    connect(m_tabBar, &ZTabBar::reloadAllTabs, this, &ZTabWidget::reloadAllTabs);
    connect(m_tabBar, &QTabBar::tabMoved, this, &ZTabWidget::moveTab);
    connect(m_tabBar, &ZTabBar::doubleClickEvent, this, &ZTabWidget::onDoubleClickEvent);
    setTabBar(m_tabBar);

    m_closeTabAction = new QAction(QIcon(QStringLiteral(":/closetab.png")), tr("Close Current Tab"), this);
    m_closeTabAction->setIconVisibleInMenu(false);
    // triggered carries a bool; the lambda drops it, so that closeTab gets its default -1 and not
    // false turned into index 0.
    connect(m_closeTabAction, &QAction::triggered, this, [this] { closeTab(); });

    // Next takes Ctrl+Less and previous Ctrl+Greater.
    m_nextTabAction = new QAction(tr("Show Next Tab"), this);
    m_nextTabAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_BraceRight),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                                   QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
                                   QKeySequence(Qt::CTRL | Qt::Key_Less)});
    connect(m_nextTabAction, &QAction::triggered, this, &ZTabWidget::nextTab);

    m_previousTabAction = new QAction(tr("Show Previous Tab"), this);
    m_previousTabAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_BraceLeft),
                                       QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                       QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
                                       QKeySequence(Qt::CTRL | Qt::Key_Greater)});
    connect(m_previousTabAction, &QAction::triggered, this, &ZTabWidget::previousTab);
}

ZTabWidget::~ZTabWidget() = default;

void ZTabWidget::newTab(QWidget* page, const QString& label)
{
    const int index = addTab(page, label);
    setCurrentIndex(index);
    // The first page already becomes current inside addTab, so setCurrentIndex changes nothing
    // there; the signal is sent by hand for that case.
    if (count() == 1)
        emit currentChanged(currentIndex());
    emit tabsChanged(label);
}

void ZTabWidget::closeTab(int index)
{
    if (index < 0)
        index = currentIndex();
    if (index < 0 || index >= count())
        return;

    QWidget* page = widget(index);
    if (m_fixedPages.contains(page)) {
        // A fixed page is asked to return to its normal view instead.
        QTimer::singleShot(1, page, SLOT(onNormalView()));
        return;
    }

    // The page may refuse to go (an editor keeping edits it could not
    // write): it is asked as a window would be, with a close event.
    QCloseEvent request;
    // A QCloseEvent starts out accepted, so a page that does nothing about it agrees to go.
    // sendEvent returns only after the page has answered.
    QCoreApplication::sendEvent(page, &request);
    if (!request.isAccepted())
        return;

    // Emitted while the page still has its tab, so receivers can look up its index; removeTab
    // itself does not delete the page.
    emit tabClosed(page);
    removeTab(index);
    // index now names the tab that slid into the gap: closing 1 of tabs 0 to 2 reports the old tab
    // 2, closing 2 reports an empty text.
    emit tabsChanged(index < count() ? tabText(index) : QString());
    if (count() == 0)
        emit lastTabClosed();
}

bool ZTabWidget::closeTabOf(QWidget* page)
{
    for (QWidget* child = page; child; child = child->parentWidget()) {
        // A page sits in the tab widget's stack, two levels down.
        QWidget* stack = child->parentWidget();
        auto* tabs = stack ? qobject_cast<ZTabWidget*>(stack->parentWidget()) : nullptr;
        const int index = tabs ? tabs->indexOf(child) : -1;
        if (index >= 0) {
            tabs->closeTab(index);
            // True means that a tab was found, even if its page refused to close.
            return true;
        }
    }
    return false;
}

void ZTabWidget::closeOtherTabs(int index)
{
    // Without this check -1 would make the first loop close every tab.
    if (index == -1)
        return;
    // Counting down keeps the indexes still to come valid. For index 2 of five tabs the order is
    // 4, 3, 1, 0.
    for (int i = count() - 1; i > index; --i)
        closeTab(i);
    for (int i = index - 1; i >= 0; --i)
        closeTab(i);
}

void ZTabWidget::reloadTab(int)
{
}

void ZTabWidget::reloadAllTabs()
{
}

void ZTabWidget::moveTab(int, int)
{
}

void ZTabWidget::nextTab()
{
    if (count() == 0)
        return;
    const int next = currentIndex() + 1;
    setCurrentIndex(next >= count() ? 0 : next);
}

void ZTabWidget::previousTab()
{
    if (count() == 0)
        return;
    const int previous = currentIndex() - 1;
    setCurrentIndex(previous < 0 ? count() - 1 : previous);
}

void ZTabWidget::onDoubleClickEvent(QMouseEvent*)
{
    emit maxMinTabReq();
}

void ZTabWidget::windowCloseRequested()
{
    const int index = currentIndex();
    if (index < 0 || count() == 1)
        return;
    closeTab(index);
}

void ZTabWidget::setFixTab(QWidget* page)
{
    if (!m_fixedPages.contains(page))
        m_fixedPages.append(page);
}

bool ZTabWidget::isCloseabled(int index) const
{
    QWidget* page = widget(index);
    return !(page && m_fixedPages.contains(page));
}

void ZTabWidget::updateTabText(QWidget* page, const QString& text)
{
    const int index = indexOf(page);
    if (index >= 0)
        setTabText(index, text);
}

void ZTabWidget::clear()
{
    // Bypasses closeTab: pages are not asked, fixed ones go too, and the closing signals stay
    // silent.
    QTabWidget::clear();
}

void ZTabWidget::setTabContextMenu(QMenu* menu, bool addCloseEntries)
{
    m_tabBar->setContextMenu(menu, addCloseEntries);
}

void ZTabWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ZTabWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    emit maxMinTabReq();
}

#include "zmenubutton.h"

#include <QMenu>
#include <QPointer>

namespace {
// The button whose menu was opened last; reads as null once it is destroyed.
QPointer<ZMenuButton>& lastPopped()
{
    static QPointer<ZMenuButton> button;
    return button;
}
}

ZMenuButton::ZMenuButton(QWidget* parent)
    : QToolButton(parent)
{
}

ZMenuButton::~ZMenuButton() = default;

void ZMenuButton::tryPopupMenu()
{
    QPointer<ZMenuButton>& last = lastPopped();
    if (last && last != this && last->menu() && last->menu()->isVisible()) {
        last->menu()->hide();
        last.clear();
    }
    if (menu() && !menu()->isVisible()) {
        last = this;
        showMenu();
    }
}

void ZMenuButton::mousePressEvent(QMouseEvent*)
{
    tryPopupMenu();
}

void ZMenuButton::enterEvent(QEvent*)
{
    tryPopupMenu();
}

#ifndef ZMENUBUTTON_H
#define ZMENUBUTTON_H

#include "tolvarnotewidget_global.h"

#include <QToolButton>

// A tool button that opens its menu as soon as the mouse enters it or
// presses on it. Opening closes the menu another such button opened before,
// so moving along a row of these buttons behaves like a menu bar. A menu that
// closes while the pointer rests on its button (Escape, a click outside)
// opens again by hovering only once the pointer has left the button; so does
// a button that another popup uncovered as it closed over it. A click
// on the button whose menu the hover has just opened (the pointer still on
// the button) is the click that meant to open it: the menu stays open.
class TOLVARNOTEWIDGET_EXPORT ZMenuButton : public QToolButton
{
public:
    explicit ZMenuButton(QWidget* parent = nullptr);
    ~ZMenuButton() override;

    // Hides another button's open menu, then opens this button's menu when
    // it has one that is not open yet.
    void tryPopupMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Watches the open menu for the click on this button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pointerOnButton() const;
    bool onButton(const QPoint& globalPos) const;
    void popupMenu(bool byHover);

    // While a menu the hover opened is up and the pointer has stayed on the
    // button: its next press there keeps the menu open.
    bool m_hoverFresh = false;
    // The release of that press is the menu's no more than the press was.
    bool m_swallowRelease = false;
    // This button's menu is on its way up: asked for, not shown yet.
    bool m_opening = false;

    // Set when the menu closed under a resting pointer: entering does not
    // open it until the pointer has left.
    bool m_waitForLeave = false;
};

#endif

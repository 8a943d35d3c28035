#ifndef ZMENUBUTTON_H
#define ZMENUBUTTON_H

#include "tolvarnotewidget_global.h"

#include <QToolButton>

// A tool button that opens its menu as soon as the mouse enters it or
// presses on it. Opening closes the menu another such button opened before,
// so moving along a row of these buttons behaves like a menu bar. A menu that
// closes while the pointer rests on its button (Escape, a click outside)
// opens again by hovering only once the pointer has left the button.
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

private:
    bool pointerOnButton() const;

    // Set when the menu closed under a resting pointer: entering does not
    // open it until the pointer has left.
    bool m_waitForLeave = false;
};

#endif

#ifndef ZMENUBUTTON_H
#define ZMENUBUTTON_H

#include "tolvarnotewidget_global.h"

#include <QToolButton>

// A tool button that opens its menu as soon as the mouse enters it or
// presses on it. Opening closes the menu another such button opened before,
// so moving along a row of these buttons behaves like a menu bar.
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
};

#endif

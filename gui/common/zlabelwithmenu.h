#ifndef ZLABELWITHMENU_H
#define ZLABELWITHMENU_H

#include "tolvarnotegui_global.h"

#include <QLabel>

class QMenu;

// The icon label at the left end of a window's tool bar: pressing it opens
// its menu at the label's place. The menu stays owned by whoever made it.
class TOLVARNOTEGUI_EXPORT ZLabelWithMenu : public QLabel
{
    Q_OBJECT
public:
    explicit ZLabelWithMenu(QWidget* parent = nullptr);

    void setMenu(QMenu* menu);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QMenu* m_menu = nullptr;
};

#endif

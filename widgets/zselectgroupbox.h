#ifndef ZSELECTGROUPBOX_H
#define ZSELECTGROUPBOX_H

#include "tolvarnotewidget_global.h"

#include <QGroupBox>

// A group box that a press selects (light cyan); it never deselects itself.
class TOLVARNOTEWIDGET_EXPORT ZSelectGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit ZSelectGroupBox(QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

signals:
    void selected();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_selected = false;
};

#endif

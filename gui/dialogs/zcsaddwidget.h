#ifndef ZCSADDWIDGET_H
#define ZCSADDWIDGET_H

#include "tolvarnotegui_global.h"

#include <QWidget>

// The cloud storage configuration frame, shown as a centre tab or inside a
// dialog (dialog mode).
class TOLVARNOTEGUI_EXPORT ZCSAddWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZCSAddWidget(bool dialogMode, QWidget* parent = nullptr);
    ~ZCSAddWidget() override;

    bool isDialogMode() const { return m_dialogMode; }

private:
    bool m_dialogMode = false;
};

#endif

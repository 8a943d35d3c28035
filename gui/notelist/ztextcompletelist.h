#ifndef ZTEXTCOMPLETELIST_H
#define ZTEXTCOMPLETELIST_H

#include "tolvarnotegui_global.h"

#include <QListView>

// The search box's completion popup. Return, Enter and Right choose the
// current entry (as a press); Left, and Up on the first row, hand the focus
// back to the box.
class TOLVARNOTEGUI_EXPORT ZTextCompleteList : public QListView
{
    Q_OBJECT
public:
    explicit ZTextCompleteList(QWidget* parent = nullptr);

signals:
    void escList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#endif

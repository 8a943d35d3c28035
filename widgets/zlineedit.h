#ifndef ZLINEEDIT_H
#define ZLINEEDIT_H

#include "tolvarnotewidget_global.h"

#include <QLineEdit>

// A line edit that hands every key press to its owner instead of editing:
// the owner sets the text itself.
class TOLVARNOTEWIDGET_EXPORT ZLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZLineEdit(QWidget* parent = nullptr);

signals:
    void keyPressed(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#endif

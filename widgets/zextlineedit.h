#ifndef ZEXTLINEEDIT_H
#define ZEXTLINEEDIT_H

#include "tolvarnotewidget_global.h"

#include <QTextEdit>

// The one-line editor of a renaming row: sized like a line edit; Escape,
// Return, Enter and losing the focus all commit (there is no cancel).
class TOLVARNOTEWIDGET_EXPORT ZExtLineEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit ZExtLineEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void commitTxt();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

#endif

#ifndef ZSTYLETEXTEDIT_H
#define ZSTYLETEXTEDIT_H

#include "tolvarnotewidget_global.h"

#include <QTextEdit>

// A plain text edit for style sheet text: tab stops four blanks wide, and
// pasted or dropped text arrives as plain text.
class TOLVARNOTEWIDGET_EXPORT ZStyleTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit ZStyleTextEdit(QWidget* parent = nullptr);
};

#endif

#ifndef ZASCIIDIALOG_H
#define ZASCIIDIALOG_H

#include "ztextgriddialog.h"

// The grid of one-line ASCII art from assets/ASCII.txt.
class TOLVAREDITOR_EXPORT ZAsciiDialog : public ZTextGridDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZAsciiDialog(QWidget* parent = nullptr);
    static Grid grid();
};

#endif

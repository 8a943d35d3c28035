#ifndef ZPHRASEDIALOG_H
#define ZPHRASEDIALOG_H

#include "ztextgriddialog.h"

// The grid of stock phrases from assets/phrase.txt, or the file of the "app.language" variant.
class TOLVAREDITOR_EXPORT ZPhraseDialog : public ZTextGridDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZPhraseDialog(QWidget* parent = nullptr);
    static Grid grid();
};

#endif

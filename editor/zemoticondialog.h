#ifndef ZEMOTICONDIALOG_H
#define ZEMOTICONDIALOG_H

#include "ztextgriddialog.h"

// The grid of text emoticons from assets/emoticon.txt, or the file of the "app.language" variant.
class TOLVAREDITOR_EXPORT ZEmoticonDialog : public ZTextGridDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZEmoticonDialog(QWidget* parent = nullptr);
    static Grid grid();
};

#endif

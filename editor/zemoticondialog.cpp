#include "zemoticondialog.h"

ZEmoticonDialog::ZEmoticonDialog(QWidget* parent)
    : ZTextGridDialog(grid(), parent)
{
    setWindowTitle(tr("Insert Emoticon"));
}

ZTextGridDialog::Grid ZEmoticonDialog::grid()
{
    return {QStringLiteral("/assets/emoticon.txt"),
            QStringLiteral("/assets/emoticon.") + language() + QStringLiteral(".txt"),
            9, 48, 48};
}

/*
 * Hands the shared text grid dialog a general emoticon file, a second one named after language(),
 * and its grid figures.
 */
#include "zemoticondialog.h"

ZEmoticonDialog::ZEmoticonDialog(QWidget* parent)
    : ZTextGridDialog(grid(), parent)
{
    setWindowTitle(tr("Insert Emoticon"));
}

ZTextGridDialog::Grid ZEmoticonDialog::grid()
{
    return {QStringLiteral("/emoticon.txt"),
            QStringLiteral("/emoticon.") + language() + QStringLiteral(".txt"),
            9, 48, 48};
}

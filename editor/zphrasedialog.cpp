#include "zphrasedialog.h"

ZPhraseDialog::ZPhraseDialog(QWidget* parent)
    : ZTextGridDialog(grid(), parent)
{
    setWindowTitle(tr("Insert Phrase"));
}

ZTextGridDialog::Grid ZPhraseDialog::grid()
{
    return {QStringLiteral("/assets/phrase.txt"),
            QStringLiteral("/assets/phrase.") + language() + QStringLiteral(".txt"),
            5, 90, 32};
}

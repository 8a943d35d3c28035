/*
 * Feeds the shared text grid dialog with the phrase files, the second of them named after
 * language().
 */
#include "zphrasedialog.h"

ZPhraseDialog::ZPhraseDialog(QWidget* parent)
    : ZTextGridDialog(grid(), parent)
{
    setWindowTitle(tr("Insert Phrase"));
}

ZTextGridDialog::Grid ZPhraseDialog::grid()
{
    return {QStringLiteral("/phrase.txt"),
            QStringLiteral("/phrase.") + language() + QStringLiteral(".txt"),
            5, 90, 32};
}

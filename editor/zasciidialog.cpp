/*
 * Gives the shared text grid dialog its art file and grid figures, then titles the window.
 */
#include "zasciidialog.h"

ZAsciiDialog::ZAsciiDialog(QWidget* parent)
    : ZTextGridDialog(grid(), parent)
{
    setWindowTitle(tr("Insert ASCII Art"));
}

ZTextGridDialog::Grid ZAsciiDialog::grid()
{
    return {QStringLiteral("/ASCII.txt"), QString(), 13, 32, 32};
}

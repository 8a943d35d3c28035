/*
 * Measures the tab stops once, from the font at construction, so a later font change does not move
 * them.
 */
#include "zstyletextedit.h"

#include <QFontMetricsF>

ZStyleTextEdit::ZStyleTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setTabStopDistance(4 * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    setAcceptRichText(false);
}

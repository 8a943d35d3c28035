#ifndef ZKEYTEXTFILTER_H
#define ZKEYTEXTFILTER_H

#include "tolvareditor_global.h"

#include <QObject>

class QWidget;

// Keeps key presses from typing control characters into a note. A key such
// as Escape, Backspace or Delete carries a control character as its text;
// an editing widget that inserts a key's text as it comes would put it
// into the body. Installed on an editing widget, the filter hands every key
// press whose text holds such characters on without them (tab and line
// breaks stay); the key itself, its modifiers and its native codes are
// kept, so the widget's own key handling is unchanged.
class TOLVAREDITOR_EXPORT ZKeyTextFilter : public QObject
{
    Q_OBJECT
public:
    explicit ZKeyTextFilter(QObject* parent = nullptr);

    // Installs a filter owned by the widget.
    static void install(QWidget* widget);
    // The text without the characters a key may not type: C0 and C1
    // controls and DEL, except tab, line feed and carriage return.
    static QString typeableText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

#endif

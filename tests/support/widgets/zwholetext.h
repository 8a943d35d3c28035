#ifndef ZWHOLETEXT_H
#define ZWHOLETEXT_H

#include <QStringList>

class QWidget;

// Whether a person sees each text of a window whole: every shown label,
// button, check box and radio button is given at least the room its text
// asks for (a word-wrapped label the height its lines need at its width),
// and lies inside its parent. Answers what is cut, as "<class> "<text>":
// <room> < <needed>".
namespace ZWholeText {

QStringList cutTexts(QWidget* window);

} // namespace ZWholeText

#endif

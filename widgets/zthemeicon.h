#ifndef ZTHEMEICON_H
#define ZTHEMEICON_H

#include "tolvarnotewidget_global.h"

#include <QIcon>
#include <QString>

// The icon of the current theme under the name; for the few names that the
// library's own buttons use, a theme that lacks the name gives the style's
// matching standard icon, so that no button is left blank.
TOLVARNOTEWIDGET_EXPORT QIcon zThemeIcon(const QString& name);

#endif

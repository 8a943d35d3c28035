#ifndef ZGRADIENTSTYLESHEET_H
#define ZGRADIENTSTYLESHEET_H

#include "tolvarnotewidget_global.h"

#include <QGradient>
#include <QString>

// A gradient as style sheet text: qlineargradient(...), qradialgradient(...)
// or qconicalgradient(...) with its spread, geometry and stops. The style
// sheet fills the widget's box with it, as a gradient in
// QGradient::ObjectBoundingMode would.
TOLVARNOTEWIDGET_EXPORT QString zGradientStyleSheet(const QGradient& gradient);

#endif

#ifndef ZEDITORICON_H
#define ZEDITORICON_H

#include "tolvareditor_global.h"

#include <QIcon>

// Icons of the editors' tool buttons: the current icon theme's icon of the
// name (all begin with "editor_"), else the editor library's own.
class TOLVAREDITOR_EXPORT ZEditorIcon
{
public:
    static QIcon icon(const QString& name);
};

#endif

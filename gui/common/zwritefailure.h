#ifndef ZWRITEFAILURE_H
#define ZWRITEFAILURE_H

#include "tolvarnotegui_global.h"

#include <QString>

class QWidget;

// How the window says that a store write did not happen: the line goes to
// the log and the text to the user, through the dialog provider. The caller
// then leaves its view as the store is (a rename reverts, a deleted row
// stays, an unsaved editor stays dirty).
class TOLVARNOTEGUI_EXPORT ZWriteFailure
{
public:
    static void tell(QWidget* parent, const QString& title, const QString& text);
};

#endif

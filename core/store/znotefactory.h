#ifndef ZNOTEFACTORY_H
#define ZNOTEFACTORY_H

#include "tolvarnotecore_global.h"

#include <QObject>

// Declared for the library's interface; it has no behaviour.
class TOLVARNOTECORE_EXPORT ZNoteFactory : public QObject
{
    Q_OBJECT
public:
    explicit ZNoteFactory(QObject* parent = nullptr);
};

#endif

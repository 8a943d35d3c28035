/*
 * Hands the parent to QObject, which deletes the factory with it.
 */
#include "znotefactory.h"

ZNoteFactory::ZNoteFactory(QObject* parent)
    : QObject(parent)
{
}

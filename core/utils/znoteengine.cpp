/*
 * Passes its three arguments on to ZZipEngine and adds no behaviour.
 */
#include "znoteengine.h"

ZNoteEngine::ZNoteEngine(QString archivePath, QString fullPath, QString entryName)
    : ZZipEngine(archivePath, fullPath, entryName)
{
}

ZNoteEngine::~ZNoteEngine()
{
}

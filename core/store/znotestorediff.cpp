/*
 * Builds the patch result without a QObject parent, so none deletes it.
 */
#include "znotestorediff.h"

ZNoteStoreDiff::ZNoteStoreDiff() : QObject(nullptr)
{
}

ZNoteStoreDiff::~ZNoteStoreDiff()
{
    noteList.clear();
    attachList.clear();
}

#include "tolvarnotedata.h"

// Made by rcc from tolvarnotedata.qrc; its static initialiser registers the
// tree at load time and unregisters it at unload.
int qInitResources_tolvarnotedata();

TolvarNoteData::TolvarNoteData()
{
}

bool TolvarNoteData::init()
{
    return qInitResources_tolvarnotedata() != 0;
}

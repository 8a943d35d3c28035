#include "znotetemplate.h"

namespace {
QList<ZNoteTemplate*>& templeList()
{
    static QList<ZNoteTemplate*> list;
    return list;
}
}

ZNoteTemplate::ZNoteTemplate(QObject* parent) : QObject(parent) {}

QList<ZNoteTemplate*> ZNoteTemplate::GetTempleList()
{
    return templeList();
}

void ZNoteTemplate::AddTemple(ZNoteTemplate* t)
{
    templeList().append(t);
}

// Opening and closing stores, the example store and files opened from outside.
#include "znotemaingui.h"

#include "zlog.h"

ZNoteStore* ZNoteMainGui::loadNoteStore(const QString& fileName)
{
    Q_UNUSED(fileName);
    return nullptr;
}

void ZNoteMainGui::closeNoteStore(ZNoteStore* store)
{
    Q_UNUSED(store);
}

void ZNoteMainGui::thumbnailNoteStore(ZNoteStore* store)
{
    Q_UNUSED(store);
}

void ZNoteMainGui::doLoadExampleStore()
{
}

void ZNoteMainGui::openConfigWizard()
{
}

void ZNoteMainGui::onOpenNoteFile(const QString& path)
{
    ZLOG_DEBUG() << "open note file:" << path;
}

/*
 * Fills note template records from JSON descriptors and keeps one list of them for the whole
 * process. Both public loaders end in load(), which finds the descriptor, reads it and only then
 * changes the object. The first GetTempleList() call scans one language folder under each root,
 * where ZTemplateDescriptor::collect calls back into the loaders.
 */
#include "znotetemplate.h"

#include "zappsettings.h"
#include "zlog.h"
#include "ztemplatedescriptor.h"

#include <QDir>
#include <QFile>

namespace {

const char* const kNoteDescriptorStem = "tolvarnote_template";

QList<ZNoteTemplate*>& noteTemplateList()
{
    static QList<ZNoteTemplate*> list;
    return list;
}

bool gNoteListBuilt = false;

} // namespace

ZNoteTemplate::ZNoteTemplate(QObject* parent) : QObject(parent) {}

bool ZNoteTemplate::loadFromfile(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    return load(path, false);
}

bool ZNoteTemplate::loadFromFolder(const QString& path)
{
    return load(path, true);
}

bool ZNoteTemplate::load(const QString& path, bool fromFolder)
{
    const QString descriptor = ZTemplateDescriptor::find(path, QLatin1String(kNoteDescriptorStem));
    if (descriptor.isEmpty())
        return false;

    QVariantMap map;
    if (!ZTemplateDescriptor::readRecord(descriptor,
                                         fromFolder ? ZTemplateDescriptor::DirectUtf8
                                                    : ZTemplateDescriptor::TextStream,
                                         "NoteTemplate", &map))
        return false;
    const QString name = map.value(QStringLiteral("templeName")).toString();
    const QString icon = map.value(QStringLiteral("templeIcon")).toString();

    // Nothing is assigned until the descriptor has been found and accepted, so a failed load
    // changes no field. A missing script or initSchema is no failure: it reads as empty text or
    // false.
    script = map.value(QStringLiteral("script")).toString();
    initSchema = map.value(QStringLiteral("initSchema")).toBool();
    templePath = path;
    templeName = name;
    templeIcon = path + QLatin1Char('/') + icon;
    if (fromFolder)
        ZLOG_DEBUG() << "load NoteTemplate:" << templeName;
    return true;
}

QList<ZNoteTemplate*> ZNoteTemplate::GetTempleList()
{
    QList<ZNoteTemplate*>& list = noteTemplateList();
    if (gNoteListBuilt)
        return list;

    const QString language = ZTemplateDescriptor::language();
    const QStringList roots = ZTemplateDescriptor::roots(ZAppSettings::NoteTemplates, ZAppSettings::UserNoteTemplates);
    for (const QString& root : roots) {
        QString folder = root + QLatin1Char('/') + language;
        // Chosen for each root separately: with language "de", root/de is scanned if it exists,
        // otherwise root/en. An empty language needs its own test, because root + "/" would name
        // the root itself.
        if (language.isEmpty() || !QDir(folder).exists())
            folder = root + QStringLiteral("/en");
        ZLOG_DEBUG() << "load NoteTemplates:" << folder;
        ZTemplateDescriptor::collect(list, folder, QStringLiteral(".znt"));
    }
    gNoteListBuilt = true;
    return list;
}

// No check for duplicates here. A template added before the first GetTempleList() stays in front,
// and the scan then skips its path.
void ZNoteTemplate::AddTemple(ZNoteTemplate* t)
{
    noteTemplateList().append(t);
}

/*
 * Loads store templates from their JSON descriptors and keeps the process-wide list of them. A
 * record is filled by load(), whether it is reached from a direct call or from the scan that
 * listAll() runs once through ZTemplateDescriptor::collect. Templates added by hand share that
 * list with the scanned ones.
 */
#include "zstoretemplate.h"

#include "zappsettings.h"
#include "zlog.h"
#include "ztemplatedescriptor.h"

#include <QFile>

namespace {

const char* const kStoreDescriptorStem = "template";

QList<ZStoreTemplate*>& storeTemplateList()
{
    static QList<ZStoreTemplate*> list;
    return list;
}

bool gStoreListBuilt = false;

} // namespace

ZStoreTemplate::ZStoreTemplate(QObject* parent) : QObject(parent) {}

bool ZStoreTemplate::loadFromfile(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    return load(path, false);
}

bool ZStoreTemplate::loadFromFolder(const QString& path)
{
    return load(path, true);
}

bool ZStoreTemplate::load(const QString& path, bool fromFolder)
{
    QString generic;
    // find() sets generic even when it finds nothing, so the warning below can name the descriptor
    // that was looked for last.
    const QString descriptor = ZTemplateDescriptor::find(path, QLatin1String(kStoreDescriptorStem), &generic);
    if (descriptor.isEmpty()) {
        if (!fromFolder)
            ZLOG_WARN() << "no such file :" << generic;
        return false;
    }

    QVariantMap map;
    if (!ZTemplateDescriptor::readRecord(descriptor,
                                         fromFolder ? ZTemplateDescriptor::DirectUtf8
                                                    : ZTemplateDescriptor::TextStream,
                                         "StoreTemplate", &map))
        return false;
    // readRecord() has already refused an empty name or icon, so templeIcon below never ends in a
    // bare "/".
    const QString name = map.value(QStringLiteral("templeName")).toString();
    const QString icon = map.value(QStringLiteral("templeIcon")).toString();

    if (fromFolder)
        ZLOG_DEBUG() << "load templeName:" << name;
    else
        ZLOG_DEBUG() << "load templateName:" << name;
    isCustom = map.value(QStringLiteral("isCustom")).toBool();
    initSchema = map.value(QStringLiteral("initSchema")).toBool();
    templePath = path;
    templeName = name;
    templeIcon = path + QLatin1Char('/') + icon;
    return true;
}

QList<ZStoreTemplate*> ZStoreTemplate::listAll()
{
    QList<ZStoreTemplate*>& list = storeTemplateList();
    if (gStoreListBuilt)
        return list;

    // The roots are scanned directly, with no language sub-folder; only the descriptor's name
    // depends on the language. Paths are compared in full, so templates with the same folder name
    // under two different roots are both listed.
    const QStringList folders = ZTemplateDescriptor::roots(ZAppSettings::StoreTemplates, ZAppSettings::UserStoreTemplates);
    for (const QString& folder : folders) {
        ZLOG_DEBUG() << "load StoreTemplates:" << folder;
        ZTemplateDescriptor::collect(list, folder, QStringLiteral(".zst"));
    }
    // Set even if nothing was found: later calls return the list without looking at the disk
    // again.
    gStoreListBuilt = true;
    return list;
}

void ZStoreTemplate::AddTemple(ZStoreTemplate* t)
{
    storeTemplateList().append(t);
}

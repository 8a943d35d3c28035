#ifndef ZSTORETEMPLATE_H
#define ZSTORETEMPLATE_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QString>

// One store template: a folder or a .zst archive a new store can start
// from, described by template_<language>.json or template.json. The
// process-wide list is built once from StoreTemplates of the application
// folder.
class TOLVARNOTECORE_EXPORT ZStoreTemplate : public QObject
{
    Q_OBJECT
public:
    explicit ZStoreTemplate(QObject* parent = nullptr);

    // Load the record from the template at path (a .zst archive or a
    // folder); a failed load leaves the record as it was.
    bool loadFromfile(const QString& path);
    bool loadFromFolder(const QString& path);

    // The process-wide list, built on the first call.
    static QList<ZStoreTemplate*> listAll();
    static void AddTemple(ZStoreTemplate* t);

    bool isCustom = false;
    bool initSchema = false;
    QString templePath;   // folder or .zst archive, exactly as loaded
    QString templeIcon;   // templePath + "/" + the descriptor's icon
    QString templeName;

private:
    bool load(const QString& path, bool fromFolder);
};

Q_DECLARE_METATYPE(ZStoreTemplate*)

#endif

#ifndef ZNOTETEMPLATE_H
#define ZNOTETEMPLATE_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QString>

// One note template: a folder or a .znt archive a new note is filled from,
// described by tolvarnote_template_<language>.json or
// tolvarnote_template.json. The process-wide list of known templates is
// built once from NoteTemplates/<language> of the application folder.
class TOLVARNOTECORE_EXPORT ZNoteTemplate : public QObject
{
    Q_OBJECT
public:
    explicit ZNoteTemplate(QObject* parent = nullptr);

    // Load the record from the template at path (a .znt archive or a
    // folder); a failed load leaves the record as it was.
    bool loadFromfile(const QString& path);
    bool loadFromFolder(const QString& path);

    // The process-wide list, built on the first call.
    static QList<ZNoteTemplate*> GetTempleList();
    // Appends a template (one the user opened) to the list.
    static void AddTemple(ZNoteTemplate* t);

    bool initSchema = false;
    QString script;
    QString templePath;   // folder or .znt archive, exactly as loaded
    QString templeIcon;   // templePath + "/" + the descriptor's icon
    QString templeName;

private:
    bool load(const QString& path, bool fromFolder);
};

Q_DECLARE_METATYPE(ZNoteTemplate*)

#endif

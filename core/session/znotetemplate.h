#ifndef ZNOTETEMPLATE_H
#define ZNOTETEMPLATE_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QString>

// One note template: a folder or a .znt archive a new note is filled from.
class TOLVARNOTECORE_EXPORT ZNoteTemplate : public QObject
{
    Q_OBJECT
public:
    explicit ZNoteTemplate(QObject* parent = nullptr);

    // The process-wide list of known templates; listed templates live until
    // the process ends.
    static QList<ZNoteTemplate*> GetTempleList();
    static void AddTemple(ZNoteTemplate* t);

    bool initSchema = false;
    QString script;
    QString templePath;   // folder or .znt archive, exactly as loaded
    QString templeIcon;
    QString templeName;
};

Q_DECLARE_METATYPE(ZNoteTemplate*)

#endif

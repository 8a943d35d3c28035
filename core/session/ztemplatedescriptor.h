#ifndef ZTEMPLATEDESCRIPTOR_H
#define ZTEMPLATEDESCRIPTOR_H

#include "tolvarnotecore_global.h"
#include "zappsettings.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QVariantMap>

// What note templates and store templates share: the descriptor file of the
// user's language, reading it, and building a list of templates from the
// sub-folders and archives of one folder.
class TOLVARNOTECORE_EXPORT ZTemplateDescriptor
{
public:
    enum Decoding {
        TextStream,  // read as text with the codec "utf-8"
        DirectUtf8   // the file's bytes decoded as UTF-8
    };
    enum ReadResult {
        Read = 0,
        OpenFailed = -1,
        ParseFailed = -2
    };

    // The text of the setting app.language.
    static QString language();
    // The folder of the templates that ship, then the user's own folder when
    // it is another one (it is the same when the program is portable).
    static QStringList roots(ZAppSettings::Folder shipped, ZAppSettings::Folder user);
    // <path>/<stem>_<language>.json when it exists, else <path>/<stem>.json
    // when that exists, else empty. genericPath receives <path>/<stem>.json.
    static QString find(const QString& path, const QString& stem, QString* genericPath = nullptr);
    // Parses the JSON object of a descriptor file into map.
    static ReadResult read(const QString& file, Decoding decoding, QVariantMap* map);
    // read(), logging "open <kind> error:" or "parse <kind> error:" at WARN
    // with the descriptor path; also false when templeName or templeIcon is
    // missing or empty.
    static bool readRecord(const QString& file, Decoding decoding, const char* kind, QVariantMap* map);

    // Appends to list the templates of folder not listed yet (same path,
    // ignoring case): first its sub-folders through loadFromFolder, then its
    // files ending in suffix through loadFromfile, each in listing order.
    // T is constructed with a null parent; records that fail are not kept.
    template <class T>
    static void collect(QList<T*>& list, const QString& folder, const QString& suffix);

private:
    template <class T>
    static bool isListed(const QList<T*>& list, const QString& path);
};

template <class T>
bool ZTemplateDescriptor::isListed(const QList<T*>& list, const QString& path)
{
    for (T* t : list) {
        if (t && t->templePath.compare(path, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

template <class T>
void ZTemplateDescriptor::collect(QList<T*>& list, const QString& folder, const QString& suffix)
{
    const QDir dir(folder);
    T* spare = nullptr;
    const auto offer = [&](const QString& name, bool isFolder) {
        const QString path = folder + QLatin1Char('/') + name;
        if (isListed(list, path))
            return;
        if (!spare)
            spare = new T(nullptr);
        if (isFolder ? spare->loadFromFolder(path) : spare->loadFromfile(path)) {
            list.append(spare);
            spare = nullptr;
        }
    };
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : folders)
        offer(name, true);
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : files) {
        if (name.endsWith(suffix, Qt::CaseSensitive))
            offer(name, false);
    }
    delete spare;
}

#endif

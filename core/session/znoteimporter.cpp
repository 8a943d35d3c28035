// Import side of ZNoteImporter: note archives, HTML and text files, note
// folders and folder trees, and tagging by name.
#include "znoteimporter.h"

#include "archive.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "znotestoretransaction.h"
#include "znotetag.h"
#include "zuid.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>

namespace {

const QDir::Filters kFiles = QDir::Files | QDir::NoDotAndDotDot;
// Linked folders are not followed: a link back up the tree would never end.
const QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

// The file name up to its first "."; empty for a name that starts with one.
QString baseNameOf(const QFileInfo& info)
{
    return info.fileName().section(QLatin1Char('.'), 0, 0);
}

// Whether uid can name a new note of store: a uid the store keeps, a plain
// file name, and neither a row nor an archive of that name yet.
bool isFreeUid(ZNoteStore* store, const QString& uid)
{
    if (!ZUid::isAssigned(uid) || !ZUid::isFileName(uid))
        return false;
    if (QFileInfo::exists(store->getStoreRootPath() + QStringLiteral("/notes/") + uid
                          + QStringLiteral(".znf")))
        return false;
    QSqlQuery query(store->database());
    query.prepare(QStringLiteral("SELECT 1 FROM note WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    return !(query.exec() && query.next());
}

// The uid an imported note keeps: its own when free in store, else a new one.
QString importUid(ZNoteStore* store, const QString& uid)
{
    if (isFreeUid(store, uid))
        return uid;
    if (ZUid::isAssigned(uid))
        ZLOG_INFO() << "imported note uid taken, a new one given:" << uid;
    return ZUid::create();
}

// Reads a whole file as UTF-8 text; false when it cannot be opened.
bool readText(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_WARN() << "import read error:" << path << file.errorString();
        return false;
    }
    QTextStream in(&file);
    in.setCodec("utf-8");
    *text = in.readAll();
    return true;
}

// Plain text as an HTML body: escaped, line breaks kept.
QString textToHtml(const QString& text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>\n"));
    return html;
}

ZNote* newNote(ZNoteStore* store, uint contentType)
{
    ZNote* note = new ZNote;
    note->setStore(store);
    note->setContentType(contentType);
    return note;
}

} // namespace

ZNoteImporter::ZNoteImporter() : QObject(nullptr) {}

bool ZNoteImporter::isImportable(const QString& name)
{
    return name.endsWith(QLatin1String(".znf")) || name.endsWith(QLatin1String(".html"))
           || name.endsWith(QLatin1String(".htm")) || name.endsWith(QLatin1String(".txt"));
}

bool ZNoteImporter::isNoteFolder(const QFileInfo& info)
{
    const QString name = info.fileName();
    return info.isDir() && name.length() == 34 && name.indexOf(QLatin1Char('-'), 1) > 0;
}

int ZNoteImporter::evalImportFileSum(QFileInfo& info, int flags)
{
    if (!info.isDir())
        return info.exists() && isImportable(info.fileName()) ? 1 : 0;
    if (isNoteFolder(info))
        return 1;

    const QDir dir(info.filePath());
    int sum = 0;
    for (const QFileInfo& file : dir.entryInfoList(kFiles, QDir::Unsorted)) {
        if (isImportable(file.fileName()))
            ++sum;
    }
    if (flags & ImportSubFolders) {
        for (QFileInfo sub : dir.entryInfoList(kFolders, QDir::Unsorted))
            sum += evalImportFileSum(sub, flags);
    }
    return sum;
}

int ZNoteImporter::importFile(QFileInfo& info, ZNoteCategory* category, int flags)
{
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store) {
        ZLOG_WARN() << "null store" << (category ? category->getName() : QString());
        return -1;
    }
    // The whole import is one store write: one transaction, the archives
    // synced once at its end.
    ZNoteStoreBulk bulk(store);
    if (!bulk.isActive()) {
        ZLOG_ERROR() << "import could not begin a store write:" << info.filePath();
        return 0;
    }
    const int count = importEntry(info, category, flags);
    if (!bulk.commit()) {
        ZLOG_ERROR() << "import not stored:" << info.filePath();
        return 0;
    }
    return count;
}

int ZNoteImporter::importEntry(QFileInfo& info, ZNoteCategory* category, int flags)
{
    ZNoteStore* store = category->getStore();
    if (!info.isDir()) {
        ZNote* note = newNote(store, ZNOTE_TYPE_ZNF);
        const QString base = baseNameOf(info);
        if (info.fileName().endsWith(QLatin1String(".znf"))) {
            // A note archive named after the note it holds. It is copied in
            // under its own uid when that is free, else under a new one, so
            // the archive of another note is never written to.
            const bool namedByUid = !QUuid(base).isNull() || base.length() == 34;
            if (!namedByUid)
                note->setName(base);
            note->setUid(importUid(store, base));
            QFile source(info.filePath());
            QByteArray image;
            if (!source.open(QIODevice::ReadOnly) || (image = source.readAll()).size() != source.size()) {
                ZLOG_WARN() << "import read error:" << info.filePath();
                delete note;
                return 0;
            }
            if (!addArchiveNote(note, category, image))
                return 0;
        } else {
            QString text;
            if (!readText(info.filePath(), &text)) {
                delete note;
                return 0;
            }
            note->setName(base);
            // The body is set before the note has a uid, so the new
            // archive is written once, holding it.
            note->setContent(info.fileName().endsWith(QLatin1String(".txt")) ? textToHtml(text) : text);
            if (!store->importNote(note, category, nullptr, true)) {
                delete note;
                return 0;
            }
        }
        emit noteImported(note);
        return 1;
    }

    if (isNoteFolder(info))
        return importNoteFolder(info, category) ? 1 : 0;

    ZNoteCategory* target = category;
    if (!(flags & ImportIntoCategory)) {
        target = new ZNoteCategory;
        target->setName(info.fileName());
        target->setDesc(info.fileName());
        target->setFlag(0);
        target->setParentUid(category->getUid());
        target->setStore(store);
        if (!store->insertCategory(target, category)) {
            ZLOG_WARN() << "import category error:" << info.filePath();
            delete target;
            return 0;
        }
    }
    flags &= ~ImportIntoCategory;

    const QDir dir(info.filePath());
    int sum = 0;
    for (QFileInfo file : dir.entryInfoList(kFiles, QDir::Unsorted)) {
        if (isImportable(file.fileName()))
            sum += importEntry(file, target, flags);
    }
    if (flags & ImportSubFolders) {
        for (QFileInfo sub : dir.entryInfoList(kFolders, QDir::Unsorted))
            sum += importEntry(sub, target, flags);
    }
    return sum;
}

bool ZNoteImporter::importNoteFolder(const QFileInfo& info, ZNoteCategory* category)
{
    ZNoteStore* store = category->getStore();

    // Every file below the folder under its bare name.
    QMap<QString, QString> files;
    QDirIterator it(info.filePath(), kFiles, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(it.fileName(), it.filePath());
    }

    // A folder without a page of its own but one .htm file holds a note
    // whose body was kept in its row (a plain text note).
    const QStringList pages = QStringList(files.keys()).filter(QRegExp(QStringLiteral("\\.htm$")));
    if (!files.contains(QLatin1String("index.htm")) && pages.size() == 1) {
        QString text;
        if (!readText(files.value(pages.first()), &text))
            return false;
        ZNote* note = newNote(store, ZNOTE_TYPE_TEXT);
        note->setUid(importUid(store, info.fileName()));
        note->setContent(text);
        if (!store->importNote(note, category, nullptr, true)) {
            delete note;
            return false;
        }
        emit noteImported(note);
        return true;
    }

    QMap<QString, QByteArray> entries;
    for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
        QFile source(file.value());
        if (!source.open(QIODevice::ReadOnly)) {
            ZLOG_ERROR() << "[ZZipUtil] Error appending file" << file.value() << "to archive:"
                         << info.filePath();
            return false;
        }
        entries.insert(file.key(), source.readAll());
    }
    const QByteArray image = archiveImage(entries);
    if (image.isNull())
        return false;
    ZNote* note = newNote(store, ZNOTE_TYPE_ZNF);
    note->setUid(importUid(store, info.fileName()));
    if (!addArchiveNote(note, category, image))
        return false;
    emit noteImported(note);
    return true;
}

QByteArray ZNoteImporter::archiveImage(const QMap<QString, QByteArray>& entries)
{
    // Room for the entries as they are: compressed they rarely need more,
    // so the image is not copied as it grows.
    qint64 total = 0;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
        total += entry.value().size() + 2 * entry.key().size() + 128;
    QByteArray image;
    if (total < 0x7fff0000)
        image.reserve(int(total) + 1024);
    QBuffer buffer(&image);
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    bool ok = true;
    for (auto entry = entries.constBegin(); ok && entry != entries.constEnd(); ++entry)
        ok = archive.add(entry.key(), entry.value());
    if (!ok)
        archive.discard();
    if (!archive.close() || !ok) {
        ZLOG_WARN() << "error zip: import archive";
        return QByteArray();
    }
    return image;
}

bool ZNoteImporter::addArchiveNote(ZNote* note, ZNoteCategory* category, const QByteArray& image)
{
    ZNoteStore* store = category->getStore();
    const QString archivePath = store->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid()
                                + QStringLiteral(".znf");
    // The archive and the row go in together, or neither does.
    ZNoteStoreTransaction transaction(store);
    if (!transaction.isActive() || !store->putArchive(archivePath, image)) {
        ZLOG_WARN() << "import archive write error:" << archivePath;
        transaction.rollback();
        delete note;
        return false;
    }
    if (!store->importNote(note, category, nullptr, true)) {
        transaction.rollback();
        delete note;
        return false;
    }
    // The store holds the note from here on, even if this write fails.
    return transaction.commit();
}

int ZNoteImporter::addNoteTag(const QString& name, ZNote* note)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store) {
        ZLOG_DEBUG() << "null store";
        return -1;
    }
    TagsByName tags = tagsByName(store);
    tagNoteNamed(name, note, tags);
    return 0;
}

ZNoteImporter::TagsByName ZNoteImporter::tagsByName(ZNoteStore* store)
{
    TagsByName tags;
    const QList<ZNoteTag*> list = store->fetchTagList();
    for (ZNoteTag* tag : list)
        tags.insert(tag->getName(), tag);
    return tags;
}

bool ZNoteImporter::tagNoteNamed(const QString& name, ZNote* note, TagsByName& tags)
{
    ZNoteStore* store = note->getStore();
    ZNoteTag* tag = tags.value(name);
    if (!tag) {
        tag = new ZNoteTag;
        tag->setStore(store);
        tag->setName(name);
        if (!store->insertTag(tag)) {
            ZLOG_WARN() << "import tag not stored:" << name;
            delete tag;
            return false;
        }
        tags.insert(name, tag);
    }
    return store->tagNote(note, tag);
}

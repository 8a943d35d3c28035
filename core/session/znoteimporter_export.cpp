// Export side of ZNoteImporter: a note to a file, and notes, categories and
// stores into folder trees.
#include "znoteimporter.h"

#include "archive.h"
#include "zfilewriter.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zpagefilenames.h"
#include "zpathguard.h"
#include "zregularfile.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

typedef QList<QPair<QString, QByteArray>> Entries;

const char* const kBodyEntry = "index.htm";

// The archive that holds a note's body: its own single-note file, or
// <store root>/notes/<uid>.znf; empty when the uid names no plain file.
QString archiveOf(ZNote* note)
{
    if (note->getContentType() & ZNOTE_TYPE_SINGLE)
        return note->filePath;
    if (!note->getStore() || !ZUid::isFileName(note->getUid()))
        return QString();
    return note->getStore()->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid()
           + QStringLiteral(".znf");
}

// Whether the note's body lives in its row rather than in an archive.
bool isColumnNote(ZNote* note)
{
    return !(note->getContentType() & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE));
}

// Whether the note is plain text kept in its row: its body is text, not a page.
bool isTextNote(ZNote* note)
{
    return isColumnNote(note) && (note->getContentType() & ZNOTE_TYPE_TEXT);
}

// A page that shows text as it is: escaped, its line breaks and blanks kept.
// The parser drops one line break right after <pre>, so one is given to it.
QByteArray textPage(const QString& text)
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
                          "</head><body><pre style=\"white-space: pre-wrap\">\n%1</pre></body></html>")
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

// Whether the file system holds an entry of that name, a link that leads
// nowhere too.
bool existsOnDisk(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Every entry of an archive, read in one walk of its directory (an archive
// of many pictures is not searched from its start for each); false when the
// archive holds nothing or cannot be read whole.
bool readEntries(const QString& archivePath, kavlo::ArchiveEntries* entries)
{
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    const bool ok = archive.readAll(entries) && !entries->isEmpty();
    archive.close();
    if (!ok)
        ZLOG_WARN() << "export read error:" << archivePath;
    return ok;
}

// The entries under their names as text, for writing as they are named; of
// entries stored under one name the first, the one the note shows.
Entries namedEntries(const kavlo::ArchiveEntries& entries)
{
    Entries named;
    named.reserve(entries.size());
    QSet<QByteArray> seen;
    for (const kavlo::ArchiveEntry& entry : entries) {
        if (!seen.contains(entry.storedName)) {
            seen.insert(entry.storedName);
            named.append(qMakePair(entry.name, entry.data));
        }
    }
    return named;
}

// Writes each entry below folder under its name. Names that would leave the
// folder or hold a NUL are skipped with a WARN line; skip (a path) is never
// written. Existing files are replaced only with replace set; otherwise they stay.
// made, when given, receives the files that did not exist before.
bool writeEntries(const Entries& entries, const QString& folder, bool replace,
                  const QString& skip = QString(), QStringList* made = nullptr)
{
    bool ok = true;
    for (const auto& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.first;
        // A NUL names no file on disk.
        if (entry.first.contains(QChar(0))) {
            ZLOG_WARN() << "entry whose name holds a NUL skipped:"
                        << QString(entry.first).replace(QChar(0), QLatin1String("\\0")) << folder;
            continue;
        }
        if (!ZPathGuard::isEntryName(entry.first) || !ZPathGuard::isBelow(path, folder)) {
            ZLOG_WARN() << "entry outside the target folder skipped:" << entry.first << folder;
            continue;
        }
        if (QDir::cleanPath(path) == QDir::cleanPath(skip))
            continue;
        if (!QDir().mkpath(QFileInfo(path).path()))
            ok = false;
        else if (replace)
            ok = ZFileWriter::writeFile(path, entry.second) && ok;
        else if (ZFileWriter::writeNewFile(path, entry.second)) {
            if (made)
                made->append(path);
        } else if (!existsOnDisk(path)) {
            ok = false;
        }
    }
    return ok;
}

// A name beside a page that nothing has: base followed by suffix, numbered
// when that is taken; with make the folder is made under it. "" when no
// name is free or the folder cannot be made.
QString pageFolderBeside(const QString& folder, const QString& base, const QString& suffix, bool make)
{
    for (int n = 1; n <= 100; ++n) {
        const QString name = base + suffix + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (existsOnDisk(folder + QLatin1Char('/') + name))
            continue;
        return !make || QDir(folder).mkdir(name) ? name : QString();
    }
    return QString();
}

// Takes away a files folder of a page export; a link is never entered.
void removePageFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || !QDir(path).removeRecursively())
        ZLOG_WARN() << "folder of a page export not removed:" << path;
}

// Moves each named file from staged into filesFolder, an existing file of
// that name first into aside. What was moved is listed in placed and
// movedAside, so that a failure can be taken back.
bool placePageFiles(const QStringList& names, const QString& filesFolder, const QString& staged,
                    const QString& aside, QStringList* placed, QStringList* movedAside)
{
    QDir dir;
    for (const QString& name : names) {
        const QString current = filesFolder + QLatin1Char('/') + name;
        if (existsOnDisk(current)) {
            if (!dir.rename(current, aside + QLatin1Char('/') + name)) {
                ZLOG_WARN() << "file of an earlier page not moved aside:" << current;
                return false;
            }
            movedAside->append(name);
        }
        if (!dir.rename(staged + QLatin1Char('/') + name, current)) {
            ZLOG_WARN() << "file of the page not placed:" << current;
            return false;
        }
        placed->append(name);
    }
    return true;
}

// Takes back what placePageFiles did: the new files go back to staged, the
// earlier ones to their places.
void takeBackPageFiles(const QString& filesFolder, const QString& staged, const QString& aside,
                       const QStringList& placed, const QStringList& movedAside)
{
    QDir dir;
    for (const QString& name : placed) {
        if (!dir.rename(filesFolder + QLatin1Char('/') + name, staged + QLatin1Char('/') + name))
            ZLOG_WARN() << "file of a failed export not taken back:" << filesFolder + QLatin1Char('/') + name;
    }
    for (const QString& name : movedAside) {
        if (!dir.rename(aside + QLatin1Char('/') + name, filesFolder + QLatin1Char('/') + name))
            ZLOG_WARN() << "file of an earlier page not put back:" << aside + QLatin1Char('/') + name;
    }
}

// Folder names for sibling categories: each name made safe, and names that
// are taken already (ignoring case) numbered "Name (2)", "Name (3)" ...
QStringList siblingFolderNames(const QList<ZNoteCategory*>& categories)
{
    QStringList names;
    QSet<QString> taken;
    for (ZNoteCategory* category : categories) {
        const QString base = ZPathGuard::fileName(category->getName(), category->getUid());
        QString name = base;
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        taken.insert(name.toLower());
        names << name;
    }
    return names;
}

// The folder that holds a page's files: "<page name>_files" beside it.
QString pageFilesFolder(const QString& page)
{
    QString base = QFileInfo(page).completeBaseName();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    return ZPathGuard::fileName(base.isEmpty() ? QStringLiteral("page") : base, QStringLiteral("page"))
           + QStringLiteral("_files");
}

// The attributes by which a page refers to a file: src, href or background.
const QRegularExpression& referenceAttribute()
{
    static const QRegularExpression attribute(
        QStringLiteral("\\b(?:src|href|background)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return attribute;
}

// The group of a match of referenceAttribute that holds the value.
int referenceGroup(const QRegularExpressionMatch& match)
{
    int group = 1;
    while (group < 3 && match.capturedStart(group) < 0)
        ++group;
    return group;
}

// The names a reference's value may give a file by: as written (without a
// leading "./"), with its ampersands as the page writes them, or
// percent-encoded.
QStringList referenceForms(QString value)
{
    if (value.startsWith(QLatin1String("./")))
        value.remove(0, 2);
    return {value, QString(value).replace(QLatin1String("&amp;"), QLatin1String("&")),
            QUrl::fromPercentEncoding(value.toUtf8())};
}

// The stored name a percent-encoded reference gives byte for byte: it tells
// apart entries whose names are no text (a NUL, bytes that are no UTF-8)
// and read as the same text.
QByteArray storedReference(QString value)
{
    if (value.startsWith(QLatin1String("./")))
        value.remove(0, 2);
    return QByteArray::fromPercentEncoding(value.toUtf8());
}

// The names of the files in filesName that the page at path refers to, in
// any of the forms a reference may take; none when the page is no plain
// file or cannot be read whole within the bound.
QSet<QString> namesPageGives(const QString& path, const QString& filesName)
{
    QSet<QString> names;
    QFile file;
    if (!ZRegularFile::open(file, path))
        return names;
    const QByteArray bytes = file.read(ZNoteImporter::kMaxSourceBytes + 1);
    if (bytes.size() > ZNoteImporter::kMaxSourceBytes || file.error() != QFileDevice::NoError) {
        ZLOG_WARN() << "earlier page not read, every file beside it is kept:" << path;
        return names;
    }
    const QString prefix = filesName + QLatin1Char('/');
    QRegularExpressionMatchIterator it = referenceAttribute().globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (const QString& form : referenceForms(match.captured(referenceGroup(match)))) {
            if (form.startsWith(prefix))
                names.insert(form.mid(prefix.size()));
        }
    }
    return names;
}

// The names in a page's files folder that a file of the page may not take
// (in lower case): every entry there but a plain file the earlier page
// names (in named), so neither a file of the user's nor a folder, link or
// pipe is ever taken for a file of the page.
QSet<QString> reservedNames(const QString& filesFolder, const QSet<QString>& named)
{
    QSet<QString> names;
    const QFileInfo info(filesFolder);
    if (info.isSymLink() || !info.isDir())
        return names;
    const QFileInfoList found = QDir(filesFolder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : found) {
        if (entry.isSymLink() || !entry.isFile() || !named.contains(entry.fileName()))
            names.insert(entry.fileName().toLower());
    }
    return names;
}

// The entries a page's body refers to by a relative name (in a src, href or
// background attribute) under the names they get in filesFolder, none of
// them one of taken (lower case); the body is changed to refer to them
// there. Entries it does not refer to are not listed.
Entries pageFiles(QString* body, const kavlo::ArchiveEntries& entries, const QString& filesFolder,
                  const QSet<QString>& taken)
{
    ZPageFileNames names(taken);
    // Looked up by the name as stored first, then as text; the first of
    // entries of one name is the one shown.
    QHash<QByteArray, int> byStoredName;
    QHash<QString, int> byName;
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).storedName != kBodyEntry) {
            byStoredName.insert(entries.at(i).storedName, i);
            byName.insert(entries.at(i).name, i);
        }
    }
    QHash<int, QString> chosen; // entry index -> file name
    Entries files;
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator it = referenceAttribute().globalMatch(*body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int group = referenceGroup(match);
        int index = byStoredName.value(storedReference(match.captured(group)), -1);
        for (const QString& form : referenceForms(match.captured(group))) {
            if (index >= 0)
                break;
            index = byName.value(form, -1);
        }
        if (index < 0)
            continue;
        if (!chosen.contains(index)) {
            chosen.insert(index, names.give(entries.at(index).name));
            files.append(qMakePair(chosen.value(index), entries.at(index).data));
        }
        result += body->midRef(copied, match.capturedStart(group) - copied);
        result += QString::fromLatin1(QUrl::toPercentEncoding(filesFolder) + '/'
                                      + QUrl::toPercentEncoding(chosen.value(index)));
        copied = match.capturedEnd(group);
    }
    if (copied > 0) {
        result += body->midRef(copied);
        *body = result;
    }
    return files;
}

} // namespace

bool ZNoteImporter::copyFile(const QString& from, const QString& to)
{
    if (ZFileWriter::copyFile(from, to))
        return true;
    ZLOG_WARN() << "copy error:" << from << to;
    return false;
}

bool ZNoteImporter::isNoteExportTarget(const QString& target)
{
    for (const char* ending : {".znf", ".htm", ".html"}) {
        if (target.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int ZNoteImporter::exportTolvarNote(ZNote* note, const QString& target)
{
    if (!note || !note->getStore() || target.isEmpty())
        return -1;

    if (!isNoteExportTarget(target)) {
        ZLOG_WARN() << "note export refused, the name has no known ending:" << target;
        return -1;
    }
    // A link in the chosen file's place is not written through: what it
    // leads to is no file the user chose.
    if (QFileInfo(target).isSymLink()) {
        ZLOG_WARN() << "note export refused, the target is a link:" << target;
        return -1;
    }
    const bool asArchive = target.endsWith(QLatin1String(".znf"), Qt::CaseInsensitive);
    const bool asPage = !asArchive;

    if (isColumnNote(note)) {
        // The body lives in the row: the page is the body itself, or for a
        // plain text note a page that shows its text as typed.
        const QByteArray body = isTextNote(note) ? textPage(note->getContent(true)) : note->getContent(true).toUtf8();
        if (asPage)
            return ZFileWriter::writeFile(target, body) ? 0 : -1;
        QByteArray zip;
        if (!ZZipEngine::compressContentToArchive(zip, body, QLatin1String(kBodyEntry)))
            return -1;
        return ZFileWriter::writeFile(target, zip) ? 0 : -1;
    }

    const QString archive = archiveOf(note);
    if (archive.isEmpty() || !QFileInfo(archive).isFile()) {
        ZLOG_WARN() << "no such file:" << archive;
        return -1;
    }
    if (asArchive)
        return copyFile(archive, target) ? 0 : -1;

    kavlo::ArchiveEntries entries;
    if (!readEntries(archive, &entries))
        return -1;
    QByteArray page;
    bool hasPage = false;
    // Of two pages in one archive, the first is the note's, as everywhere.
    for (const auto& entry : qAsConst(entries)) {
        if (entry.storedName == kBodyEntry) {
            page = entry.data;
            hasPage = true;
            break;
        }
    }
    // An archive without a page has nothing to export as one.
    if (!hasPage) {
        ZLOG_WARN() << "archive holds no page:" << archive;
        return -1;
    }
    // Only what the page shows goes with it, into a folder of its own
    // beside it and under names chosen here: an entry's name never makes a
    // hidden file or a folder of its choice, nor takes the name of anything
    // there but a file the earlier page names.
    const QString folder = QFileInfo(target).absolutePath();
    const QString filesName = pageFilesFolder(target);
    const QString filesFolder = folder + QLatin1Char('/') + filesName;
    QString body = QString::fromUtf8(page);
    // A file there is the page's to replace only when the earlier page
    // names it; every other name stays its owner's.
    const QSet<QString> named = existsOnDisk(filesFolder) && existsOnDisk(target)
                                    ? namesPageGives(target, filesName)
                                    : QSet<QString>();
    const Entries files = pageFiles(&body, entries, filesName, reservedNames(filesFolder, named));
    entries.clear();
    if (files.isEmpty())
        return ZFileWriter::writeFile(target, page) ? 0 : -1;
    page = body.toUtf8();

    // The files go into a new folder and the page is written beside its
    // old self; only then do the files take their places in the page's
    // files folder and the page that of the old one. Afterwards every file
    // the page names is the note's; what else the folder holds stays as it
    // was. A failed export leaves the old page and its files as they were.
    if (!QFileInfo(folder).isDir()) {
        ZLOG_WARN() << "no folder for the page:" << folder;
        return -1;
    }
    const QFileInfo filesInfo(filesFolder);
    const bool folderExisted = existsOnDisk(filesFolder);
    if (filesInfo.isSymLink() || (folderExisted && !filesInfo.isDir()) || !ZPathGuard::isBelow(filesFolder, folder)) {
        ZLOG_WARN() << "export folder outside the page's folder or not a folder:" << filesFolder;
        return -1;
    }
    // A files folder goes with the page it served: replacing that page (as
    // the user agreed to) replaces the files it names. One standing without
    // its page is not the export's to write into.
    if (folderExisted && !existsOnDisk(target)) {
        ZLOG_WARN() << "page not exported, a folder of its files' name stands without it:" << filesFolder;
        return -1;
    }
    const QString staged = pageFolderBeside(folder, filesName, QStringLiteral(".new"), true);
    if (staged.isEmpty()) {
        ZLOG_WARN() << "export folder not made beside:" << target;
        return -1;
    }
    const QString stagedPath = folder + QLatin1Char('/') + staged;
    ZFileWriter pageWriter(target);
    if (!writeEntries(files, stagedPath, false) || !pageWriter.open() || !pageWriter.write(page)) {
        ZLOG_WARN() << "page not exported, what it wrote is taken back:" << target;
        removePageFolder(stagedPath);
        return -1;
    }
    QDir dir(folder);
    if (!folderExisted) {
        const bool placed = dir.rename(staged, filesName);
        if (!placed || !pageWriter.commit()) {
            ZLOG_WARN() << "page not exported, what it wrote is taken back:" << target;
            if (placed && !dir.rename(filesName, staged))
                ZLOG_WARN() << "files folder of a failed export not moved aside:" << filesFolder;
            removePageFolder(stagedPath);
            return -1;
        }
        return 0;
    }

    // Into the existing folder, file by file: an earlier file of a name the
    // page uses waits aside until the page is in place.
    const QString aside = pageFolderBeside(folder, filesName, QStringLiteral(".old"), true);
    if (aside.isEmpty()) {
        ZLOG_WARN() << "page not exported, no folder beside it for its earlier files:" << target;
        removePageFolder(stagedPath);
        return -1;
    }
    const QString asidePath = folder + QLatin1Char('/') + aside;
    QStringList names;
    for (const auto& file : files)
        names << file.first;
    QStringList placed;
    QStringList movedAside;
    if (!placePageFiles(names, filesFolder, stagedPath, asidePath, &placed, &movedAside) || !pageWriter.commit()) {
        ZLOG_WARN() << "page not exported, what it wrote is taken back:" << target;
        takeBackPageFiles(filesFolder, stagedPath, asidePath, placed, movedAside);
        removePageFolder(stagedPath);
        // Anything still aside is a file of the user's that could not be put
        // back: it stays there.
        if (!dir.rmdir(aside))
            ZLOG_WARN() << "earlier files of the page kept aside:" << asidePath;
        return -1;
    }
    removePageFolder(asidePath);
    if (!dir.rmdir(staged))
        ZLOG_WARN() << "folder of a page export not removed:" << stagedPath;
    return 0;
}

int ZNoteImporter::exportNote(ZNote* note, const QString& folder, int flags)
{
    if (!note || !QFileInfo(folder).isDir())
        return -1;
    const QString uid = note->getUid();
    const QString noteFolder = folder + QLatin1Char('/') + uid;
    if (!ZUid::isFileName(uid) || !ZPathGuard::isBelow(noteFolder, folder)) {
        ZLOG_WARN() << "note uid is not a file name:" << uid;
        return -1;
    }

    if (!isColumnNote(note)) {
        // A store's note archive, or the archive of a single-note file.
        const QString archive = archiveOf(note);
        // A note whose body is gone is not exported: the export is not whole.
        if (!QFileInfo(archive).isFile()) {
            ZLOG_WARN() << "no such file:" << archive;
            return -1;
        }
        kavlo::ArchiveEntries entries;
        if (!readEntries(archive, &entries) || !QDir().mkpath(noteFolder))
            return -1;
        return writeEntries(namedEntries(entries), noteFolder, true) ? 0 : -1;
    }

    // Plain text notes, as text files, and any other note whose body is in
    // its row, as the page it is.
    const QString title = note->getName();
    const QString name = (flags & ExportTitleNames) && !title.isEmpty()
                             ? ZPathGuard::fileName(title, uid)
                             : uid;
    const QString path =
        noteFolder + QLatin1Char('/') + name + (isTextNote(note) ? QStringLiteral(".txt") : QStringLiteral(".htm"));
    if (!QDir().mkpath(noteFolder) || !ZPathGuard::isBelow(path, noteFolder))
        return -1;
    return ZFileWriter::writeFile(path, note->getContent(true).toUtf8()) ? 0 : -1;
}

QString ZNoteImporter::listTarget(ZNote* note, const QString& folder, int flags, bool make)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if ((flags & ExportByCategory) && store) {
        // A note whose category is gone goes into the folder itself.
        if (ZNoteCategory* category = store->loadCategory(note->getCategoryId(), false)) {
            const QString sub = folder + QLatin1Char('/')
                                + ZPathGuard::fileName(category->getName(), category->getUid());
            if (ZPathGuard::isBelow(sub, folder) && (!make || QDir().mkpath(sub)))
                return sub;
        }
    }
    return folder;
}

int ZNoteImporter::exportNote(QList<ZNote*> notes, const QString& folder, int flags)
{
    QDir().mkpath(folder);
    int result = 0;
    for (ZNote* note : qAsConst(notes))
        result += exportNote(note, listTarget(note, folder, flags, true), flags);
    return result;
}

QStringList ZNoteImporter::exportedBefore(const QList<ZNote*>& notes, const QString& folder, int flags)
{
    QStringList found;
    for (ZNote* note : notes) {
        if (!note)
            continue;
        const QString noteFolder = listTarget(note, folder, flags, false) + QLatin1Char('/') + note->getUid();
        if (existsOnDisk(noteFolder) && !found.contains(noteFolder))
            found << noteFolder;
    }
    return found;
}

int ZNoteImporter::exportNote(ZNoteCategory* category, const QString& folder, int flags)
{
    if (!category)
        return -1;
    return exportCategory(category, folder,
                          ZPathGuard::fileName(category->getName(), category->getUid()), flags);
}

int ZNoteImporter::exportCategory(ZNoteCategory* category, const QString& folder,
                                  const QString& name, int flags)
{
    if (!category)
        return -1;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // A folder that exists already is never exported into.
    if (!ZPathGuard::isBelow(path, folder) || !QDir(folder).mkdir(name)) {
        ZLOG_WARN() << "export folder exists or cannot be made:" << path;
        emit categoryNotExported(category, path);
        return -1;
    }
    int result = exportNote(category->fetchNoteList(), path, flags);
    if (flags & ExportSubCategories)
        result += exportChildren(category->getChildList(), path, flags);
    return result;
}

int ZNoteImporter::exportChildren(const QList<ZNoteCategory*>& children, const QString& folder,
                                  int flags)
{
    const QStringList names = siblingFolderNames(children);
    int result = 0;
    for (int i = 0; i < children.size(); ++i)
        result += exportCategory(children.at(i), folder, names.at(i), flags);
    return result;
}

int ZNoteImporter::exportStore(ZNoteStore* store, const QString& folder, int)
{
    if (!store)
        return -1;
    ZNoteCategory* root = store->getRootCategory();
    const QString target = folder + QLatin1Char('/') + ZPathGuard::fileName(root->getName(), root->getUid());
    if (!ZPathGuard::isBelow(target, folder) || !QDir().mkpath(target))
        return -1;
    int result = exportNote(root->fetchNoteList(), target, ExportAll);
    root->fetchSubCategorys();
    result += exportChildren(root->getChildList(), target, ExportAll | ExportSubCategories);
    return result;
}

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
#include <QTextStream>
#include <QTextCodec>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return !store->hasNoteRow(uid);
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

// Bytes as UTF-8 text, read as a text stream reads a file (a byte order
// mark goes).
QString utf8Text(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QString();
    QTextStream in(&buffer);
    in.setCodec("utf-8");
    return in.readAll();
}

// Whether a name read from a folder names its file again: a name whose
// bytes are not UTF-8 comes back with replacement characters, which name
// nothing.
bool hasReadableName(const QFileInfo& info)
{
    return !info.fileName().contains(QChar::ReplacementCharacter) || QFileInfo::exists(info.filePath());
}

// The entries of folder whose names are not UTF-8, with replacement
// characters where their bytes are not: a folder listing passes over them
// without a word. Hidden ones are left out, as the listing leaves them.
QList<QPair<QString, bool>> undecodableEntries(const QString& folder)
{
    QList<QPair<QString, bool>> names; // name, whether a folder
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        QTextCodec::ConverterState state;
        const QString text = utf8->toUnicode(name.constData(), name.size(), &state);
        if (state.invalidChars > 0)
            names.append(qMakePair(text, entry->d_type == DT_DIR));
    }
    ::closedir(dir);
    return names;
}

enum class ArchiveCheck { Note, NotNote, TooLarge };

// Whether bytes are a note archive: a zip archive that reads back whole and
// holds a page, with no entry larger than an entry read into memory may be
// (their stated sizes are looked at before anything is inflated; reading
// back whole proves them). The page goes to body.
ArchiveCheck checkNoteArchive(QByteArray bytes, QByteArray* body)
{
    if (bytes.isEmpty())
        return ArchiveCheck::NotNote;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return ArchiveCheck::NotNote;
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    // One pass over the directory: an archive may hold tens of thousands of
    // entries, and looking each up by name would take their square.
    if (archive.largestEntrySize() > kavlo::Archive::maxEntrySize()) {
        archive.close();
        return ArchiveCheck::TooLarge;
    }
    const bool whole = archive.entryList().contains(QStringLiteral("index.htm")) && archive.verify()
                       && archive.extract(QStringLiteral("index.htm"), body);
    archive.close();
    return whole ? ArchiveCheck::Note : ArchiveCheck::NotNote;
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
    return countImportable(info, flags, 0);
}

int ZNoteImporter::countImportable(const QFileInfo& info, int flags, int depth)
{
    if (!info.isDir())
        return info.exists() && isImportable(info.fileName()) ? 1 : 0;
    if (isNoteFolder(info))
        return 1;
    if (depth > kMaxFolderDepth)
        return 0;

    const QDir dir(info.filePath());
    int sum = 0;
    for (const QFileInfo& file : dir.entryInfoList(kFiles | QDir::NoSymLinks, QDir::Unsorted)) {
        if (isImportable(file.fileName()))
            ++sum;
    }
    if (flags & ImportSubFolders) {
        for (const QFileInfo& sub : dir.entryInfoList(kFolders, QDir::Unsorted))
            sum += countImportable(sub, flags, depth + 1);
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
    m_stopRequested = false;
    const int count = importEntry(info, category, flags, 0);
    if (!bulk.commit()) {
        ZLOG_ERROR() << "import not stored:" << info.filePath();
        return 0;
    }
    return count;
}

void ZNoteImporter::skip(const QString& path, const QString& reason)
{
    ZLOG_WARN() << "import skipped:" << path << reason;
    emit importSkipped(path, reason);
}

int ZNoteImporter::importEntry(QFileInfo& info, ZNoteCategory* category, int flags, int depth)
{
    if (!hasReadableName(info)) {
        skip(info.filePath(), tr("Its name is not valid UTF-8."));
        return 0;
    }
    // What a source holds is taken as it lies: a link inside it may lead
    // anywhere (a private key, a system file), so it is not followed (see
    // readSource). A source the user chose may be a link.
    if (!info.isDir())
        return importSingleFile(info, category, depth > 0) ? 1 : 0;

    if (isNoteFolder(info))
        return importNoteFolder(info, category) ? 1 : 0;
    if (depth > kMaxFolderDepth) {
        skip(info.filePath(), tr("It lies deeper than %1 folders.").arg(kMaxFolderDepth));
        return 0;
    }

    ZNoteStore* store = category->getStore();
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
            skip(info.filePath(), tr("Its category could not be stored."));
            return 0;
        }
    }
    flags &= ~ImportIntoCategory;

    const QDir dir(info.filePath());
    int sum = 0;
    for (const auto& entry : undecodableEntries(info.filePath())) {
        if (entry.second ? (flags & ImportSubFolders) != 0 : isImportable(entry.first))
            skip(info.filePath() + QLatin1Char('/') + entry.first, tr("Its name is not valid UTF-8."));
    }
    // Links, pipes and devices are listed too, so that they are told as
    // skipped rather than left out unseen.
    for (QFileInfo file : dir.entryInfoList(kFiles | QDir::System, QDir::Unsorted)) {
        if (m_stopRequested)
            return sum;
        if (isImportable(file.fileName()))
            sum += importEntry(file, target, flags, depth + 1);
    }
    if (flags & ImportSubFolders) {
        for (QFileInfo sub : dir.entryInfoList(kFolders, QDir::Unsorted)) {
            if (m_stopRequested)
                return sum;
            sum += importEntry(sub, target, flags, depth + 1);
        }
        for (const QFileInfo& link : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            if (link.isSymLink())
                skip(link.filePath(), linkReason());
        }
    }
    return sum;
}

QString ZNoteImporter::linkReason()
{
    return tr("It is a symbolic link, not a regular file; import does not follow links.");
}

bool ZNoteImporter::readSource(const QFileInfo& info, QByteArray* bytes, bool inside)
{
    const QString path = info.filePath();
    if (!info.exists()) {
        skip(path, tr("It cannot be read."));
        return false;
    }
    if (inside && info.isSymLink()) {
        skip(path, linkReason());
        return false;
    }
    // A pipe, a device or a socket may never end (or never start).
    if (!info.isFile()) {
        skip(path, tr("It is not a regular file."));
        return false;
    }
    if (info.size() > kMaxSourceBytes) {
        skip(path, tr("It is larger than %1 MB.").arg(kMaxSourceBytes >> 20));
        return false;
    }
    // Opened as what was looked at: a file swapped for a link or a pipe
    // since is not followed, nor waited on.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (inside ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const QString why = fd < 0 && errno == ELOOP ? linkReason() : tr("It is not a regular file.");
        if (fd >= 0)
            ::close(fd);
        ZLOG_WARN() << "import read error:" << path << why;
        skip(path, why);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ZLOG_WARN() << "import read error:" << path << file.errorString();
        skip(path, tr("It cannot be read: %1").arg(file.errorString()));
        return false;
    }
    // Bounded still: the file may have grown since it was looked at.
    *bytes = file.read(kMaxSourceBytes + 1);
    if (bytes->size() > kMaxSourceBytes) {
        bytes->clear();
        skip(path, tr("It is larger than %1 MB.").arg(kMaxSourceBytes >> 20));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        ZLOG_WARN() << "import read error:" << path << file.errorString();
        skip(path, tr("It cannot be read: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

bool ZNoteImporter::importSingleFile(const QFileInfo& info, ZNoteCategory* category, bool inside)
{
    ZNoteStore* store = category->getStore();
    QByteArray bytes;
    if (!readSource(info, &bytes, inside))
        return false;
    ZNote* note = newNote(store, ZNOTE_TYPE_ZNF);
    const QString base = baseNameOf(info);
    if (info.fileName().endsWith(QLatin1String(".znf"))) {
        // A note archive named after the note it holds. It is copied in
        // under its own uid when that is free, else under a new one, so
        // the archive of another note is never written to.
        QByteArray page;
        const ArchiveCheck check = checkNoteArchive(bytes, &page);
        if (check != ArchiveCheck::Note) {
            delete note;
            skip(info.filePath(), check == ArchiveCheck::TooLarge
                                      ? tr("A file in it is larger than %1 MB.").arg(kavlo::Archive::maxEntrySize() >> 20)
                                      : tr("It is not a note archive."));
            return false;
        }
        const bool namedByUid = !QUuid(base).isNull() || base.length() == 34;
        if (!namedByUid)
            note->setName(base);
        // Its preview text is stored with it, so its words are found at once.
        note->setDigest(ZNoteStore::bodyDigest(utf8Text(page), note->getContentType()));
        page.clear();
        note->setUid(importUid(store, base));
        if (!addArchiveNote(note, category, bytes)) {
            skip(info.filePath(), tr("The store refused the note."));
            return false;
        }
    } else {
        const QString text = utf8Text(bytes);
        bytes.clear();
        note->setName(base);
        // The body is set before the note has a uid, so the new
        // archive is written once, holding it.
        note->setContent(info.fileName().endsWith(QLatin1String(".txt")) ? textToHtml(text) : text);
        note->setDigest(ZNoteStore::bodyDigest(note->getContentDirect(), note->getContentType()));
        if (!store->importNote(note, category, nullptr, true)) {
            delete note;
            skip(info.filePath(), tr("The store refused the note."));
            return false;
        }
    }
    emit noteImported(note);
    return true;
}

bool ZNoteImporter::importNoteFolder(const QFileInfo& info, ZNoteCategory* category)
{
    ZNoteStore* store = category->getStore();

    // Every file below the folder under its bare name.
    QMap<QString, QFileInfo> files;
    bool linkedPage = false;
    QDirIterator it(info.filePath(), kFiles | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A link in a received note folder may name any file of this
        // machine, which would go into the archive and out with the next
        // synchronisation: the note comes without it.
        if (it.fileInfo().isSymLink()) {
            skip(it.filePath(), linkReason());
            linkedPage = linkedPage || it.fileName() == QLatin1String("index.htm");
        } else {
            files.insert(it.fileName(), it.fileInfo());
        }
    }
    // Its page (index.htm, or the one page of a note kept in its row) is
    // what makes the folder a note: without it the note would open as
    // damaged.
    const QStringList pages = QStringList(files.keys()).filter(QRegExp(QStringLiteral("\\.htm$")));
    // A plain text note is exported as its one text file.
    const QStringList texts = QStringList(files.keys()).filter(QRegExp(QStringLiteral("\\.txt$")));
    const bool textFile = !files.contains(QLatin1String("index.htm")) && pages.isEmpty() && texts.size() == 1;
    if (linkedPage || (!files.contains(QLatin1String("index.htm")) && pages.size() != 1 && !textFile)) {
        skip(info.filePath(), linkedPage ? tr("Its page index.htm is a symbolic link; import does not follow links.")
                                         : tr("It holds no page of a note (index.htm)."));
        return false;
    }
    // Files whose names are not UTF-8 cannot be read: the note comes without them.
    QDirIterator folders(info.filePath(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{info.filePath()};
    while (folders.hasNext()) {
        const QString folder = folders.next();
        if (folders.fileInfo().isSymLink())
            skip(folder, linkReason());
        else
            paths << folder;
    }
    for (const QString& path : qAsConst(paths)) {
        for (const auto& entry : undecodableEntries(path))
            skip(path + QLatin1Char('/') + entry.first, tr("Its name is not valid UTF-8."));
    }

    // Read whole or not at all; together no larger than one source, as the
    // files say before anything is read, and as they are read (a file may
    // grow meanwhile).
    qint64 total = 0;
    for (const QFileInfo& file : qAsConst(files))
        total += file.size();
    if (total > kMaxSourceBytes) {
        skip(info.filePath(), tr("Its files together are larger than %1 MB.").arg(kMaxSourceBytes >> 20));
        return false;
    }
    QMap<QString, QByteArray> entries;
    total = 0;
    for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
        QByteArray bytes;
        if (!hasReadableName(file.value())) {
            skip(file.value().filePath(), tr("Its name is not valid UTF-8."));
            skip(info.filePath(), tr("A file of the note cannot be read."));
            return false;
        }
        if (!readSource(file.value(), &bytes, true)) {
            skip(info.filePath(), tr("A file of the note cannot be read."));
            return false;
        }
        total += bytes.size();
        if (total > kMaxSourceBytes) {
            skip(info.filePath(), tr("Its files together are larger than %1 MB.").arg(kMaxSourceBytes >> 20));
            return false;
        }
        entries.insert(file.key(), bytes);
    }

    // A folder without a page of its own but one .htm file (or one .txt
    // file) holds a note whose body was kept in its row (a plain text note).
    if (!files.contains(QLatin1String("index.htm"))) {
        ZNote* note = newNote(store, ZNOTE_TYPE_TEXT);
        note->setUid(importUid(store, info.fileName()));
        note->setContent(utf8Text(entries.value(textFile ? texts.first() : pages.first())));
        note->setDigest(ZNoteStore::bodyDigest(note->getContentDirect(), note->getContentType()));
        if (!store->importNote(note, category, nullptr, true)) {
            delete note;
            skip(info.filePath(), tr("The store refused the note."));
            return false;
        }
        emit noteImported(note);
        return true;
    }

    const QString digest = ZNoteStore::bodyDigest(utf8Text(entries.value(QStringLiteral("index.htm"))), ZNOTE_TYPE_ZNF);
    const QByteArray image = archiveImage(entries);
    entries.clear();
    if (image.isNull()) {
        skip(info.filePath(), tr("Its archive could not be made."));
        return false;
    }
    ZNote* note = newNote(store, ZNOTE_TYPE_ZNF);
    note->setDigest(digest);
    note->setUid(importUid(store, info.fileName()));
    if (!addArchiveNote(note, category, image)) {
        skip(info.filePath(), tr("The store refused the note."));
        return false;
    }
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

/*
 * Carries a note's fields and finds its body by the content type bits: in the object itself, in
 * the store's archive for the uid, or in a single archive at filePath. Archive bodies go through
 * the store's pool, which getContent() and setContent() ask first and from which a single file is
 * saved. A page that reports an unreadable body is pooled like a real one, so the store's
 * unreadable mark has to be kept in step with it. A snapshot of the stored fields serves as the
 * base when newer stored values are merged in.
 */
#include "znote.h"

#include "archive.h"
#include "zlog.h"
#include "znotecontent.h"
#include "znotestore.h"
#include "znotetemplate.h"
#include "zuid.h"
#include "zstylemap.h"
#include "zzipengine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

ZNote::ZNote() = default;

// Copies no field: the new note starts from the defaults, and values are carried over by operator=
// alone. The base is built anew because a QObject cannot be copied.
ZNote::ZNote(const ZNote&) : ZThing() {}

ZNote::~ZNote()
{
    if (m_store && !m_uid.isEmpty())
        m_store->removeContentFromCachePool(m_uid);
}

ZNote& ZNote::operator=(ZNote& other)
{
    // Digest, sequence, times, hash, body, file path and the stored snapshot are not carried over.
    setUid(other.getUid());
    m_categoryId = other.m_categoryId;
    setName(other.getName());
    // getIcon() would return the store's default for a note without an icon and make it this
    // note's own.
    setIcon(other.getIconDirect());
    m_noteflag = other.m_noteflag;
    setStyleValues(other.getStyleValues());
    // Bits are added, not replaced, so a kind this note already has is kept.
    m_contentType |= other.m_contentType;
    m_store = other.m_store;
    return *this;
}

QString ZNote::emptyNotePage()
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=UTF-8\"></head><body></body></html>");
}

QString ZNote::unreadableNotePage()
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=UTF-8\"></head><body><p><b>The text of this note cannot be read: its file is "
                          "damaged.</b></p><p>The file is kept as it is, and this page is never saved over it.</p>"
                          "</body></html>");
}

QString ZNote::tooLargeNotePage()
{
    // Shifting by 20 divides by 1048576, so a limit of 67108864 bytes would be shown as 64 MB.
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=UTF-8\"></head><body><p><b>The text of this note is too large to show: "
                          "it is larger than %1 MB.</b></p><p>The file is kept as it is, and this page is never "
                          "saved over it.</p></body></html>")
        .arg(kavlo::Archive::maxEntrySize() >> 20);
}

ZNoteStore* ZNote::getStore() const
{
    return m_store.data();
}

void ZNote::setStore(ZNoteStore* store)
{
    m_store = store;
}

QString ZNote::noteResourceHost()
{
    return QStringLiteral("tolvarnote");
}

QString ZNote::getUid() { return m_uid; }
void ZNote::setUid(const QString& value) { m_uid = value; }
QString ZNote::getName() { return m_name; }
void ZNote::setName(const QString& value) { m_name = value; }

QString ZNote::getIcon()
{
    if (!m_icon.isEmpty())
        return m_icon;
    // With a store its setting is the answer; the built-in picture serves a note that has no
    // store.
    if (m_store)
        return m_store->getSetting(QStringLiteral("znote_icon"));
    return QStringLiteral(":/tolvarnote.png");
}

void ZNote::setIcon(const QString& value) { m_icon = value; }
QString ZNote::getIconDirect() { return m_icon; }
QString ZNote::getDigest() { return m_digest; }
void ZNote::setDigest(const QString& value) { m_digest = value; }
QString ZNote::getCategoryId() { return m_categoryId; }
void ZNote::setCategoryId(const QString& value) { m_categoryId = value; }
uint ZNote::getContentType() { return m_contentType; }
// Adds bits and cannot clear one, so passing 0 changes nothing.
void ZNote::setContentType(uint value) { m_contentType |= value; }
int ZNote::getSeq() { return m_seq; }
void ZNote::setSeq(int value) { m_seq = value; }
int ZNote::getNoteflag() { return m_noteflag; }
void ZNote::setNoteflag(int value) { m_noteflag = value; }
QString ZNote::getCreatetime() { return m_createtime; }
void ZNote::setCreatetime(const QString& value) { m_createtime = value; }
QString ZNote::getModifytime() { return m_modifytime; }
void ZNote::setModifytime(const QString& value) { m_modifytime = value; }
QString ZNote::getMd5sum() { return m_md5sum; }
void ZNote::setMd5sum(const QString& value) { m_md5sum = value; }

QString ZNote::getStyleValues() { return ZStyleMap::toText(m_style); }
void ZNote::setStyleValues(const QString& text) { ZStyleMap::fromText(m_style, text); }
QString ZNote::getStyle(const QString& key) { return ZStyleMap::value(m_style, key, m_store); }
void ZNote::setStyle(const QString& key, const QString& value) { m_style.insert(key, value); }

QString ZNote::getIconFile()
{
    // The uid becomes part of a path, so it must pass as a file name before it is joined.
    if (!m_store || !ZUid::isFileName(m_uid))
        return QString();
    return m_store->getStoreRootPath() + QStringLiteral("/thumbnails/") + m_uid + QStringLiteral(".png");
}

QString ZNote::getContent(bool noCache)
{
    // The pool goes first because it may hold edited text that the archive does not have yet.
    if (m_store && !m_uid.isEmpty()) {
        if (ZNoteContent* cached = m_store->getContentFromCachePool(m_uid))
            return cached->getContent();
    }
    return loadContent(noCache);
}

// Does not look in the pool for an archive body: fromTemplate() relies on this to read the archive
// again after writing to it.
QString ZNote::loadContent(bool)
{
    if (m_uid.isEmpty())
        return QString();
    // A note of neither archive kind has its body in m_content, with or without a store.
    if (!(m_contentType & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE)))
        return m_content;

    QString archive;
    // The single file wins when both bits are set.
    if (m_contentType & ZNOTE_TYPE_SINGLE) {
        archive = filePath;
    } else {
        if (!m_store)
            return emptyNotePage();
        archive = m_store->noteArchivePath(m_uid);
        if (archive.isEmpty())
            return emptyNotePage();
    }
    QByteArray bytes;
    const ZZipEngine::EntryRead read = ZZipEngine::readEntry(archive, QStringLiteral("index.htm"), &bytes);
    if (read == ZZipEngine::EntryRead_Missing) {
        // No archive yet, or a whole one without a body (pictures put in
        // before the first save): an empty page.
        if (m_store)
            m_store->setBodyUnreadable(m_uid, false);
        return emptyNotePage();
    }
    if (read != ZZipEngine::EntryRead_Read) {
        // A body that cannot be read, or is too large to hold: a page that
        // says so, which a save never puts in its place.
        const bool tooLarge = read == ZZipEngine::EntryRead_TooLarge;
        ZLOG_ERROR() << (tooLarge ? "note body too large to show:" : "note body cannot be read:") << archive;
        const QString notice = tooLarge ? tooLargeNotePage() : unreadableNotePage();
        if (m_store) {
            // Mark and page belong together: once pooled, the notice looks like any other body,
            // and the mark alone tells that it must not be saved. Unlike in setContent(), the body
            // is not marked as edited.
            m_store->setBodyUnreadable(m_uid, true);
            ZNoteContent* content = new ZNoteContent(nullptr);
            content->setContent(notice);
            m_store->putContent2CachePool(m_uid, content);
        }
        return notice;
    }
    // Lifts a mark left by an earlier failed read, so that the note can be saved again.
    if (m_store)
        m_store->setBodyUnreadable(m_uid, false);
    QString text;
    {
        // Decoded as a text stream reads a file (a byte order mark goes).
        QBuffer buffer(&bytes);
        if (buffer.open(QIODevice::ReadOnly)) {
            QTextStream in(&buffer);
            in.setCodec("utf-8");
            text = in.readAll();
        }
    }
    // Lets go of the raw bytes before pooling, as a large body would otherwise be held in both
    // forms.
    bytes.clear();

    if (m_store) {
        ZNoteContent* content = new ZNoteContent(nullptr);
        content->setContent(text);
        m_store->putContent2CachePool(m_uid, content);
    }
    return text;
}

void ZNote::setContent(const QString& text)
{
    if (!(m_contentType & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE))) {
        m_content = text;
        return;
    }
    // An archive body waits in the store's pool for saving, so without a store the call changes
    // nothing.
    if (!m_store)
        return;
    if (!m_uid.isEmpty()) {
        if (ZNoteContent* cached = m_store->getContentFromCachePool(m_uid)) {
            cached->setContent(text);
            m_store->markContentEdited(m_uid);
            return;
        }
        ZNoteContent* content = new ZNoteContent(nullptr);
        content->setContent(text);
        m_store->putContent2CachePool(m_uid, content);
        // The mark has to follow the put, because a body enters the pool as not edited. Left
        // unmarked, it could be pushed out before it is saved and the edit would be lost.
        m_store->markContentEdited(m_uid);
        return;
    }
    // Without a uid there is no key for the pool, so the text is kept in the object.
    m_content = text;
}

void ZNote::releaseWrittenBody()
{
    // A note kept in its row is left alone, since getContent() answers from m_content.
    if (m_contentType & ZNOTE_TYPE_ZNF)
        m_content = QString();
}

ZNoteFields ZNote::fields() const
{
    // The values are matched by position, and all are strings, so a swapped pair would compile
    // without complaint.
    return ZNoteFields{m_name, ZStyleMap::toText(m_style), m_digest, m_content};
}

void ZNote::markStored()
{
    // Call this when the fields equal what is stored: takeStored() treats each later difference
    // from this snapshot as a change made here.
    m_stored = fields();
    m_hasStored = true;
}

void ZNote::takeStored(const ZNoteFields& stored, bool exact)
{
    // Taken before the fields below are overwritten, so the merges all see the values as they were
    // on entry.
    const ZNoteFields now = fields();
    // Without a snapshot there is no base to tell own changes from stored ones, so the stored
    // values are taken whole, as with exact.
    const bool asStored = exact || !m_hasStored;
    m_name = asStored ? stored.title : ZNoteFields::merged(m_stored.title, now.title, stored.title);
    m_digest = asStored ? stored.digest : ZNoteFields::merged(m_stored.digest, now.digest, stored.digest);
    const QString style = asStored ? stored.style : ZNoteFields::mergedStyle(m_stored.style, now.style, stored.style);
    // Emptied first, so that no key of the old style can outlast the new text.
    m_style.clear();
    ZStyleMap::fromText(m_style, style);
    // Only a note kept in its row holds its body here.
    if (!(m_contentType & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE)))
        m_content = asStored ? stored.content : ZNoteFields::merged(m_stored.content, now.content, stored.content);
    // The new base is what is stored, not the merged result. A change made here and not yet saved
    // therefore still differs from the base and counts as this note's own at the next merge.
    m_stored = stored;
    m_hasStored = true;
}

bool ZNote::saveNote(bool saveContent)
{
    if (m_contentType & ZNOTE_TYPE_SINGLE) {
        ZNoteContent* cached = m_store ? m_store->getContentFromCachePool(m_uid) : nullptr;
        // No pooled body means there is nothing to write, which counts as success; a note without
        // a store ends here too.
        if (!cached)
            return true;
        // The pooled text may then be the notice page, and writing it would replace the body it
        // reports on.
        if (m_store->isBodyUnreadable(m_uid)) {
            ZLOG_ERROR() << "note body could not be read, the page shown for it is not saved:" << filePath;
            return false;
        }
        const QByteArray bytes = cached->getContent().toUtf8();
        const bool saved = ZZipEngine::updateContentToArchive(filePath, bytes, QStringLiteral("index.htm"));
        // Cleared only after a write that worked: after a failed one the pool may hold the sole
        // copy of the edit and must not push it out.
        if (saved)
            m_store->contentPool().setEdited(m_uid, false);
        return saved;
    }
    if (!m_store)
        return false;
    return m_store->saveNote(m_uid, this, saveContent);
}

QString ZNote::getContentResPath()
{
    if (m_contentType & ZNOTE_TYPE_SINGLE)
        return QUrl::fromLocalFile(filePath).toString() + QStringLiteral("/");
    // The location is turned back into a file path: a uid that is not a
    // plain file name gives none.
    if (!ZUid::isFileName(m_uid))
        return QString();
    const QString rootId = m_store ? m_store->getSetting(QStringLiteral("root_id")) : QString();
    return QStringLiteral("note://") + noteResourceHost() + QStringLiteral("/") + rootId
           + QStringLiteral("/notes/") + m_uid + QStringLiteral(".znf/");
}

bool ZNote::fromTemplate(ZNoteTemplate* temple)
{
    if (!temple)
        return false;
    const QString location = temple->templePath;
    QStringList names;
    // A location that is neither a folder nor a path with "znt" in it leaves the list empty, so
    // nothing is copied and no script runs.
    if (QFileInfo(location).isDir()) {
        names = QDir(location).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    } else if (location.indexOf(QLatin1String("znt")) > 0) {
        names = ZZipEngine::getFileList(location);
    }

    bool result = false;
    if (m_store) {
        const QString archive = m_store->noteArchivePath(m_uid);
        if (archive.isEmpty()) {
            ZLOG_WARN() << "note uid is not a file name:" << m_uid;
            // Emptying the list skips both the copying and the script further down.
            names.clear();
        }
        for (const QString& name : qAsConst(names)) {
            // Names with this prefix, the script among them, serve the template itself and stay
            // out of the note.
            if (name.startsWith(QLatin1String("tolvarnote_")))
                continue;
            // Through the store's own archive write, with the row's hash.
            QFile source(location + QStringLiteral("/") + name);
            result = source.open(QIODevice::ReadOnly);
            const QByteArray bytes = result ? source.readAll() : QByteArray();
            // The size is compared so that a read cut short is not stored as if it were the whole
            // file.
            result = result && bytes.size() == source.size()
                     && m_store->addNoteArchiveEntry(m_uid, name, bytes);
            // The file just added may be the body, "index.htm". Reading it again puts the new text
            // in the pool, where getContent() would otherwise still find an older one.
            if (result)
                loadContent();
        }
    }

    if (names.contains(QStringLiteral("tolvarnote_template.js"))) {
        QFile script(location + QStringLiteral("/tolvarnote_template.js"));
        if (script.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(script.readAll());
            script.close();
            // The user chose this template, so its script counts as approved.
            if (!text.isEmpty() && m_store && m_store->approveScript(text)) {
                m_store->applyScript(text, this, 1, static_cast<QObject*>(temple));
                // The script may have changed the page (a date put in): the
                // preview follows it.
                const QString digest = ZNoteStore::bodyDigest(getContent(), m_contentType);
                // The digest comes from getContent(), so a change the script made to the pooled
                // text counts even before it is saved. Nothing is saved when the preview stayed
                // the same.
                if (result && digest != m_digest) {
                    setDigest(digest);
                    if (!saveNote(false))
                        ZLOG_WARN() << "preview of a note filled by its template not saved:" << m_uid;
                }
            }
        }
    }
    return result;
}

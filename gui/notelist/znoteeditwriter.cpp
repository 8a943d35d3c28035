#include "znoteeditwriter.h"

#include "zcontentpool.h"
#include "znote.h"
#include "znotecontent.h"
#include "znotestore.h"

namespace {

// What a note shows as its text, taken before an edit goes into it.
class StoredNoteText
{
public:
    explicit StoredNoteText(ZNote* note)
        : m_note(note)
        , m_store(note->getStore())
        , m_uid(note->getUid())
        , m_direct(note->getContentDirect())
        , m_digest(note->getDigest())
        , m_styles(note->getStyleValues())
    {
        if (ZNoteContent* pooled = pooledContent()) {
            m_pooled = true;
            m_pooledText = pooled->getContent();
            m_edited = m_store->contentPool().isEdited(m_uid);
        }
    }

    void restore()
    {
        if (m_store && !m_uid.isEmpty()) {
            ZNoteContent* pooled = pooledContent();
            if (m_pooled) {
                if (!pooled) {
                    pooled = new ZNoteContent(nullptr);
                    m_store->putContent2CachePool(m_uid, pooled);
                }
                pooled->setContent(m_pooledText);
                m_store->contentPool().setEdited(m_uid, m_edited);
            } else if (pooled) {
                // The body is read from the archive again when next asked for.
                m_store->removeContentFromCachePool(m_uid);
            }
        }
        // Bodies kept in the object itself (a column note, a note before its
        // uid) go back there; for an archive note this keeps what it held.
        if (!(m_note->getContentType() & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE)) || m_uid.isEmpty())
            m_note->setContent(m_direct);
        m_note->setDigest(m_digest);
        // No styles of its own are written as an empty map.
        m_note->setStyleValues(m_styles.isEmpty() ? QStringLiteral("{}") : m_styles);
    }

private:
    ZNoteContent* pooledContent() const
    {
        return m_store && !m_uid.isEmpty() ? m_store->getContentFromCachePool(m_uid) : nullptr;
    }

    ZNote* m_note;
    ZNoteStore* m_store;
    QString m_uid;
    QString m_direct;
    QString m_digest;
    QString m_styles;
    bool m_pooled = false;
    QString m_pooledText;
    bool m_edited = false;
};

} // namespace

bool ZNoteEditWriter::write(ZNote* note, const Edit& edit)
{
    if (!note)
        return false;
    StoredNoteText before(note);
    note->setContent(edit.body);
    if (edit.withFont)
        note->setStyle(QStringLiteral("znote_fontstyle"), edit.font);
    note->setDigest(edit.digest);
    if (note->saveNote(true))
        return true;
    before.restore();
    return false;
}

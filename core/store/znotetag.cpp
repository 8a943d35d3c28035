/*
 * Keeps a tag's fields in memory: the setters change only the object, and the store gets them when
 * save() hands the tag over. The store pointer also feeds the icon fallback and the style lookup,
 * so set it before relying on either.
 */
#include "znotetag.h"

#include "znotestore.h"
#include "zstylemap.h"

ZNoteTag::ZNoteTag() = default;

QString ZNoteTag::getUid() { return m_uid; }
void ZNoteTag::setUid(const QString& value) { m_uid = value; }
QString ZNoteTag::getName() { return m_name; }
void ZNoteTag::setName(const QString& value) { m_name = value; }

QString ZNoteTag::getIcon()
{
    // The tag's own icon comes first, then the store's tag_icon setting, even if that is empty;
    // the built-in picture serves only a tag without a store.
    if (!m_icon.isEmpty())
        return m_icon;
    if (m_store)
        return m_store->getSetting(QStringLiteral("tag_icon"));
    return QStringLiteral(":/tolvarnote.png");
}

void ZNoteTag::setIcon(const QString& value) { m_icon = value; }
QString ZNoteTag::getIconDirect() { return m_icon; }
QString ZNoteTag::getDesc() { return m_desc; }
void ZNoteTag::setDesc(const QString& value) { m_desc = value; }
int ZNoteTag::getFlag() { return m_flag; }
void ZNoteTag::setFlag(int value) { m_flag = value; }
int ZNoteTag::getSeq() { return m_seq; }
void ZNoteTag::setSeq(int value) { m_seq = value; }
int ZNoteTag::getNoteNum() { return m_noteNum; }
void ZNoteTag::setNoteNum(int num) { m_noteNum = num; }
QString ZNoteTag::getScript() { return m_script; }
void ZNoteTag::setScript(const QString& value) { m_script = value; }

QString ZNoteTag::getStyleValues() { return ZStyleMap::toText(m_style); }
void ZNoteTag::setStyleValues(const QString& text) { ZStyleMap::fromText(m_style, text); }
QString ZNoteTag::getStyle(const QString& key) { return ZStyleMap::value(m_style, key, m_store); }
void ZNoteTag::setStyle(const QString& key, const QString& value) { m_style.insert(key, value); }
QString ZNoteTag::getUserDatas() { return getStyleValues(); }
void ZNoteTag::setUserDatas(const QString& text) { setStyleValues(text); }

bool ZNoteTag::save()
{
    // Without a store this gives false and saveTag is not called.
    return m_store && m_store->saveTag(this);
}

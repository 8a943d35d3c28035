/*
 * Keeps one category's values in memory and leaves the work on rows, saving and fetching, to its
 * store. Children sit both in a list, which gives their order, and in a set, which answers
 * membership, so a change has to reach both. The virtual flag picks the route of a fetch: the
 * category's own store, or each store of the session in turn.
 */
#include "znotecategory.h"

#include "zinsertbyseq.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zstylemap.h"

ZNoteCategory::ZNoteCategory() = default;

// Takes over the values, the store and the parent pointer but not the children: this object keeps
// those it had, and the parent's list gains no entry for it.
ZNoteCategory& ZNoteCategory::operator=(ZNoteCategory& other)
{
    setUid(other.getUid());
    m_parentUid = other.m_parentUid;
    setName(other.getName());
    setIcon(other.getIconDirect());
    m_desc = other.m_desc;
    m_passwd = other.m_passwd;
    m_flag = other.m_flag;
    setStyleValues(other.getStyleValues());
    m_noteNum = other.m_noteNum;
    m_script = other.m_script;
    m_parent = other.m_parent;
    m_store = other.m_store;
    return *this;
}

QString ZNoteCategory::getUid() { return m_uid; }
void ZNoteCategory::setUid(const QString& value) { m_uid = value; }
QString ZNoteCategory::getName() { return m_name; }
void ZNoteCategory::setName(const QString& value) { m_name = value; }

QString ZNoteCategory::getIcon()
{
    // An icon of blanks alone still counts as set and comes back empty, without falling back to
    // the store's setting.
    if (!m_icon.isEmpty())
        return m_icon.trimmed();
    if (m_store)
        return m_store->getSetting(QStringLiteral("category_icon"));
    return QStringLiteral(":/tolvarnote.png");
}

void ZNoteCategory::setIcon(const QString& value) { m_icon = value; }
QString ZNoteCategory::getIconDirect() { return m_icon; }
void ZNoteCategory::setDefaultIcon(const QString&) {}
QString ZNoteCategory::getParentUid() { return m_parentUid; }
void ZNoteCategory::setParentUid(const QString& value) { m_parentUid = value; }
QString ZNoteCategory::getDesc() { return m_desc; }
void ZNoteCategory::setDesc(const QString& value) { m_desc = value; }
QString ZNoteCategory::getPasswd() { return m_passwd; }
void ZNoteCategory::setPasswd(const QString& value) { m_passwd = value; }
int ZNoteCategory::getFlag() { return m_flag; }
void ZNoteCategory::setFlag(int value) { m_flag = value; }
int ZNoteCategory::getNoteNum() { return m_noteNum; }
void ZNoteCategory::setNoteNum(int num) { m_noteNum = num; }
QString ZNoteCategory::getScript() { return m_script; }
void ZNoteCategory::setScript(const QString& value) { m_script = value; }

QString ZNoteCategory::getStyleValues() { return ZStyleMap::toText(m_style); }
void ZNoteCategory::setStyleValues(const QString& text) { ZStyleMap::fromText(m_style, text); }
QString ZNoteCategory::getStyle(const QString& key) { return ZStyleMap::value(m_style, key, m_store); }

void ZNoteCategory::setStyle(const QString& key, const QString& value)
{
    static const QString displayKey = QStringLiteral("category_display_style");
    // A display style equal to the store's setting is not kept as an entry of its own, so no old
    // value stays here when the setting changes. Only the comparison trims; the insert below keeps
    // value as given.
    if (key == displayKey && m_store && value.trimmed() == m_store->getSetting(displayKey)) {
        m_style.remove(key);
        return;
    }
    m_style.insert(key, value);
}

ZNoteCategory* ZNoteCategory::getParentCategory() { return m_parent; }
void ZNoteCategory::setParentCategory(ZNoteCategory* value) { m_parent = value; }
uint ZNoteCategory::getChildNum() { return uint(m_children.size()); }
int ZNoteCategory::childCount() { return m_children.size(); }

ZNoteCategory* ZNoteCategory::getChild(uint no)
{
    // With 3 children, 3 gives null, and so does -1, which arrives as a huge unsigned number.
    return no < uint(m_children.size()) ? m_children.at(int(no)) : nullptr;
}

QList<ZNoteCategory*> ZNoteCategory::getChildList() { return m_children; }

void ZNoteCategory::addChild(ZNoteCategory* value, int seq, bool isVirtual)
{
    if (!value || m_childSet.contains(value))
        return;
    insertBySeq(m_children, value, seq);
    m_childSet.insert(value);
    // A virtual child keeps the parent it has, so listing it here does not move it in the tree.
    if (!isVirtual)
        value->setParentCategory(this);
}

void ZNoteCategory::removeChild(ZNoteCategory* value)
{
    m_childSet.remove(value);
    if (m_children.removeOne(value))
        value->setParentCategory(nullptr);
}

// Deletes no child and, unlike removeChild(), leaves their parent pointers as they are.
void ZNoteCategory::clearChild()
{
    m_children.clear();
    m_childSet.clear();
}

int ZNoteCategory::row()
{
    if (!m_parent)
        return 0;
    // -1 when the parent's list does not hold this node, as after the parent's clearChild().
    return m_parent->m_children.indexOf(this);
}

bool ZNoteCategory::save()
{
    return m_store && m_store->saveCategory(m_uid, this);
}

// A flag of 2 becomes 2 | 8 = 10 here, and unlockNote() takes it back to 2. Both empty the child
// list and change the object before saving, so the new flag stays in memory even when the result
// is false.
bool ZNoteCategory::lockNode()
{
    m_flag |= ZCATEGORY_LOCKED;
    clearChild();
    return save();
}

bool ZNoteCategory::unlockNote()
{
    m_flag &= ~ZCATEGORY_LOCKED;
    clearChild();
    return save();
}

QList<ZNote*> ZNoteCategory::fetchNoteList()
{
    QList<ZNote*> result;
    if (m_flag & ZCATEGORY_VIRTUAL) {
        const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
        for (ZNoteStore* store : stores)
            result.append(store->fetchNoteList(this));
    } else if (!m_store) {
        return result;
    } else {
        result = m_store->fetchNoteList(this);
    }
    m_noteNum = result.size();
    return result;
}

uint ZNoteCategory::fetchSubCategorys()
{
    if (!(m_flag & ZCATEGORY_VIRTUAL))
        return m_store ? m_store->fetchSubCategorys(this) : 0;

    clearChild();
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        for (ZNoteCategory* link : store->fetchVirtualSubCategorys(this)) {
            // Appended directly, not with addChild(): the links stay in the order the stores give
            // them, and their parent pointers are not touched here.
            m_children.append(link);
            m_childSet.insert(link);
        }
    return uint(m_children.size());
}

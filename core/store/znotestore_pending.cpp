// Store operations not written yet: each answers the "nothing done" result.
// Remove an operation from here when its real implementation lands.
#include "znotestore.h"

#include "zextdata.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecounter.h"
#include "znotetag.h"
#include "zstat.h"

// scripts
bool ZNoteStore::applyScript(QString, QObject*, int, ...) { return false; }
QStringList ZNoteStore::pendingScripts() { return QStringList(); }
bool ZNoteStore::approveScript(const QString&) { return false; }
bool ZNoteStore::isScriptApproved(const QString&) { return false; }

// category editing
bool ZNoteStore::initFavoriteCategory() { return true; }
bool ZNoteStore::saveCategory(QString, ZNoteCategory*) { return false; }
bool ZNoteStore::insertCategory(ZNoteCategory*, ZNoteCategory*) { return false; }
bool ZNoteStore::deleteCategory(const QString&) { return false; }
bool ZNoteStore::deleteCategory(ZNoteCategory*) { return false; }
bool ZNoteStore::addCategory2Parent(ZNoteCategory*, ZNoteCategory*) { return false; }
bool ZNoteStore::moveCategoryBefore(ZNoteCategory*, ZNoteCategory*) { return false; }
bool ZNoteStore::moveCategoryAfter(ZNoteCategory*, ZNoteCategory*) { return false; }
bool ZNoteStore::moveCategoryFunc(ZNoteCategory*, ZNoteCategory*, bool) { return false; }
QString ZNoteStore::hashPassword(const QString&) { return QString(); }
bool ZNoteStore::checkPassword(const QString&, const QString&) { return false; }

// keyword search
QList<ZThing*> ZNoteStore::queryByKeyword(const QString&, int) { return QList<ZThing*>(); }

// notes: loading, listing, pool
ZNote* ZNoteStore::loadNote(const QString&) { return nullptr; }
uint ZNoteStore::getNoteCount() { return 0; }
QList<ZNote*> ZNoteStore::fetchNoteList(ZNoteCategory*) { return QList<ZNote*>(); }
QList<ZNote*> ZNoteStore::fetchNoteList() { return fetchNoteList(nullptr); }
QList<ZNote*> ZNoteStore::fetchNoteListByWhere(const QString&) { return QList<ZNote*>(); }
void ZNoteStore::initNoteList() {}
QList<ZNote*> ZNoteStore::makeTopNoteList(QList<ZNote*>& list) { return list; }
ZNoteContent* ZNoteStore::getContentFromCachePool(const QString& uid) { return m_contentPool.get(uid); }
bool ZNoteStore::putContent2CachePool(const QString& uid, ZNoteContent* content) { m_contentPool.put(uid, content); return true; }
void ZNoteStore::removeContentFromCachePool(const QString& uid) { m_contentPool.remove(uid); }
void ZNoteStore::markContentEdited(const QString& uid) { m_contentPool.setEdited(uid, true); }

// notes: creation and saving
bool ZNoteStore::saveNote(const QString&, ZNote*, bool) { return false; }
bool ZNoteStore::insertNote(ZNote*, ZNoteCategory*, ZNote*, bool) { return false; }
bool ZNoteStore::importNote(ZNote*, ZNoteCategory*, ZNote*, bool) { return false; }
bool ZNoteStore::copyNote(ZNote*, ZNoteCategory*, ZNote*, bool) { return false; }
bool ZNoteStore::replaceNoteWith(ZNote*, const QString&) { return false; }
bool ZNoteStore::addNoteFunc(ZNote*, ZNoteCategory*, ZNote*, bool) { return false; }
int ZNoteStore::checkStoreAll() { return 0; }

// trash
bool ZNoteStore::deleteNote(const QString&) { return false; }
bool ZNoteStore::deleteNote(ZNote*) { return false; }
bool ZNoteStore::restoreNote(const QString&) { return false; }
bool ZNoteStore::destoryNote(const QString&) { return false; }
bool ZNoteStore::emptyTrash() { return true; }

// placement
int ZNoteStore::getInsertNoteSeq(ZNoteCategory*, ZNote*, bool) { return 0; }
bool ZNoteStore::moveNoteFunc(ZNote*, ZNote*, bool) { return false; }
bool ZNoteStore::addNote2Category(ZNote*, ZNoteCategory*, ZNote*, bool) { return false; }
bool ZNoteStore::removeNoteOfCategory(ZNote*, ZNoteCategory*) { return false; }
bool ZNoteStore::moveNote2Category(ZNote*, ZNoteCategory*, ZNoteCategory*) { return false; }
bool ZNoteStore::moveNoteBefore(ZNote*, ZNote*) { return false; }
bool ZNoteStore::moveNoteAfter(ZNote*, ZNote*) { return false; }
bool ZNoteStore::moveNote2Top(ZNote*) { return true; }
bool ZNoteStore::moveNoteTop2Normal(ZNote*) { return true; }
void ZNoteStore::updateNotePosition(ZNote*, int) {}

// change journal
QString ZNoteStore::dumpHistory(int) { return QString(); }
ZNoteStoreDiff* ZNoteStore::patchHistory(const QString&) { return nullptr; }

// tags
void ZNoteStore::initTagList() {}
bool ZNoteStore::initTagTree() { return true; }
ZNoteTag* ZNoteStore::loadTag(const QString&) { return nullptr; }
bool ZNoteStore::saveTag(ZNoteTag*) { return false; }
bool ZNoteStore::insertTag(ZNoteTag*) { return false; }
bool ZNoteStore::deleteTag(const QString&) { return true; }
bool ZNoteStore::deleteTag(ZNoteTag*) { return false; }
QList<ZNoteTag*> ZNoteStore::fetchTagList() { return m_tagList; }
bool ZNoteStore::addSubTag(const QString&, const QString&, int) { return false; }
bool ZNoteStore::deleteSubTag(const QString&, const QString&) { return false; }
QList<ZNoteTag*> ZNoteStore::fetchTopTags() { return QList<ZNoteTag*>(); }
QList<ZNoteTag*> ZNoteStore::fetchSubTags(const QString&) { return QList<ZNoteTag*>(); }
QStringList ZNoteStore::fetchDescendantTagList(const QString&) { return QStringList(); }
bool ZNoteStore::moveSubTagBefore(ZNoteTag*, ZNoteTag*, ZNoteTag*) { return true; }
bool ZNoteStore::moveSubTagAfter(ZNoteTag*, ZNoteTag*, ZNoteTag*) { return true; }

// tag-note links
QList<ZNote*> ZNoteStore::fetchNoteOfTagList(ZNoteTag*, int) { return QList<ZNote*>(); }
uint ZNoteStore::getTaggedNoteCount(const QString&) { return 0; }
QList<ZNoteTag*> ZNoteStore::getNoteTagList(ZNote*) { return QList<ZNoteTag*>(); }
bool ZNoteStore::tagNote(ZNote*, ZNoteTag*) { return false; }
bool ZNoteStore::detagNote(ZNote*, ZNoteTag*) { return false; }
void ZNoteStore::updateTagNoteNum(ZNoteTag*) {}

// extension data and user data
ZExtData* ZNoteStore::loadExtData(const QString&) { return nullptr; }
QList<ZExtData*> ZNoteStore::queryExtDataBySrc(const QString&, int) { return QList<ZExtData*>(); }
QList<ZExtData*> ZNoteStore::queryExtDataByDest(const QString&, int) { return QList<ZExtData*>(); }
bool ZNoteStore::saveExtData(ZExtData*) { return false; }
bool ZNoteStore::insertExtData(ZExtData*) { return false; }
bool ZNoteStore::deleteExtData(const QString&) { return false; }
QString ZNoteStore::getUserData(const QString&) { return QString(); }
bool ZNoteStore::setUserData(const QString&, const QString&) { return false; }
void ZNoteStore::delUserData(const QString&) {}
int ZNoteStore::addAttachFile(const QString&) { return 0; }
int ZNoteStore::removeAttachFile(const QString&) { return 0; }

// statistics and current selection
void ZNoteStore::setCurrCategory(ZNoteCategory* category) { m_currCategory = category; }
void ZNoteStore::setCurrTag(ZNoteTag* tag) { m_currTag = tag; }
void ZNoteStore::setCurrNote(ZNote* note) { m_currNote = note; }
void ZNoteStore::updateThingStat(ZThing*, ZStatType_t) {}
bool ZNoteStore::loadAllStat() { return true; }
QList<ZStat*>* ZNoteStore::getStatList(int) { return nullptr; }
bool ZNoteStore::saveStatData() { return true; }
QList<ZNoteCounter*> ZNoteStore::fetchNoteCounter() { return QList<ZNoteCounter*>(); }
QList<ZNote*> ZNoteStore::getRecentNote() { return QList<ZNote*>(); }
QList<ZNoteCategory*> ZNoteStore::getRecentCategory() { return QList<ZNoteCategory*>(); }

// Store operations not written yet: each answers the "nothing done" result.
// Remove an operation from here when its real implementation lands.
#include "znotestore.h"

#include "zextdata.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecounter.h"
#include "znotetag.h"
#include "zstat.h"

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

// change journal
QString ZNoteStore::dumpHistory(int) { return QString(); }
ZNoteStoreDiff* ZNoteStore::patchHistory(const QString&) { return nullptr; }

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

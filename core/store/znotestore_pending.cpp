// Store operations not written yet: each answers the "nothing done" result.
// Remove an operation from here when its real implementation lands.
#include "znotestore.h"

#include "zextdata.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecounter.h"
#include "znotetag.h"
#include "zstat.h"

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

/*
 * Supplies the do-nothing defaults of the main window interface, so a window class can override
 * just the operations it offers. Pointers passed in are neither stored nor deleted here, and
 * callers must be ready for null results.
 */
#include "znotegui.h"

ZNoteGui::~ZNoteGui() = default;

void ZNoteGui::addMainMenu(QMenu*) {}
void ZNoteGui::registExtensionMenu(ZCommandParam*) {}
void ZNoteGui::registEditorMenu(ZCommandParam*) {}
void ZNoteGui::registZThingSelectedListener(const QString&, const QString&) {}
void ZNoteGui::registZThingContextMenu(const QString&, ZCommandParam*) {}
void ZNoteGui::registCloudStorage(const QString&, const QString&) {}
int ZNoteGui::addCustomToolButton(ZCommandParam*) { return 0; }
void ZNoteGui::addToolAction(QAction*) {}

int ZNoteGui::addTab2Left(ZTabMetaData*) { return 0; }
int ZNoteGui::addTab2Center(ZTabMetaData*) { return 0; }
int ZNoteGui::addTab2Right(ZTabMetaData*) { return 0; }
int ZNoteGui::addWidget2Right(ZTabMetaData*) { return 0; }
int ZNoteGui::removeWidget2Right(const QString&) { return 0; }
QStatusBar* ZNoteGui::getStatusBar() { return nullptr; }
void ZNoteGui::addStatusWidget(QWidget*) {}

// These defaults answer 0, whereas ZNoteGuiBroker answers -1 for the same operations while no
// window is registered; 0 therefore does not prove that anything was run or opened.
int ZNoteGui::runScript(const QString&) { return 0; }
int ZNoteGui::runScriptFile(const QString&) { return 0; }
int ZNoteGui::openCenterTab(ZThing*, const QString&) { return 0; }
int ZNoteGui::switchCenterTab(ZThing*) { return 0; }
int ZNoteGui::openRightPanel(const QString&) { return 0; }
int ZNoteGui::pasteText(const QString&) { return 0; }
int ZNoteGui::addSettingPanel(const QString&, const QIcon&, ZSettingPanel*) { return 0; }

ZNoteStore* ZNoteGui::loadNoteStore(const QString&) { return nullptr; }
void ZNoteGui::closeNoteStore(ZNoteStore*) {}
void ZNoteGui::preChangeStore(ZNoteStore*) {}
void ZNoteGui::thumbnailNoteStore(ZNoteStore*) {}
ZNoteCategory* ZNoteGui::getCurrCategory() { return nullptr; }
ZNote* ZNoteGui::getCurrNote() { return nullptr; }
ZNoteTag* ZNoteGui::getCurrTag() { return nullptr; }

void ZNoteGui::add2PoolList(ZThing*) {}
// A class that overrides just one of the two add2PoolList() overloads hides the other for calls
// made through its own type.
void ZNoteGui::add2PoolList(QList<ZNote*>) {}
void ZNoteGui::clearPoolList() {}
QList<ZThing*> ZNoteGui::getPoolList() { return QList<ZThing*>(); }
void ZNoteGui::changeGuiStyle(const QString&) {}
// 0 tells the sender that the message was not handled.
int ZNoteGui::onMessage(const QString&, const QMap<QString, QVariant>&) { return 0; }

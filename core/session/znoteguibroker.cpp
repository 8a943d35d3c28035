/*
 * Passes calls from the core and the plug-ins on to the window stored in target, checking for null
 * on each call, so the broker can be used before a window exists. The broker does not own the
 * window: whoever destroys it must see that target no longer points to it, since a null check
 * cannot detect a deleted object. Target must not be the broker itself either, or each forwarded
 * call would recurse without end.
 */
#include "znoteguibroker.h"

namespace {
ZNoteGuiBroker* brokerInstance = nullptr;
// Decides whether getInstance() creates a broker; the pointer's own value is not consulted.
bool brokerCreated = false;
}

// Creates the broker on the first call. A new broker starts with a null target, so a window has to
// be stored in it before calls have any effect.
ZNoteGuiBroker* ZNoteGuiBroker::getInstance()
{
    if (!brokerCreated) {
        brokerInstance = new ZNoteGuiBroker;
        brokerCreated = true;
    }
    return brokerInstance;
}

ZNoteGuiBroker::ZNoteGuiBroker() = default;

ZNoteGuiBroker::~ZNoteGuiBroker()
{
    // Lets the next getInstance() create a fresh broker instead of returning the deleted one.
    // Pointers obtained earlier do not follow; callers should ask again.
    brokerCreated = false;
}

void ZNoteGuiBroker::addMainMenu(QMenu* menu)
{
    if (target)
        target->addMainMenu(menu);
}

void ZNoteGuiBroker::registExtensionMenu(ZCommandParam* params)
{
    if (target)
        target->registExtensionMenu(params);
}

void ZNoteGuiBroker::registEditorMenu(ZCommandParam* params)
{
    if (target)
        target->registEditorMenu(params);
}

void ZNoteGuiBroker::registZThingSelectedListener(const QString& extensionId, const QString& typeName)
{
    if (target)
        target->registZThingSelectedListener(extensionId, typeName);
}

void ZNoteGuiBroker::registZThingContextMenu(const QString& typeName, ZCommandParam* command)
{
    if (target)
        target->registZThingContextMenu(typeName, command);
}

void ZNoteGuiBroker::registCloudStorage(const QString& extensionId, const QString& providerName)
{
    if (target)
        target->registCloudStorage(extensionId, providerName);
}

int ZNoteGuiBroker::addCustomToolButton(ZCommandParam* command)
{
    // The window's answer is dropped, so a caller cannot tell from the 0 whether a button was
    // added. The tab and widget methods below do the same.
    if (target)
        target->addCustomToolButton(command);
    return 0;
}

void ZNoteGuiBroker::addToolAction(QAction* action)
{
    if (target)
        target->addToolAction(action);
}

int ZNoteGuiBroker::addTab2Left(ZTabMetaData* meta)
{
    if (target)
        target->addTab2Left(meta);
    return 0;
}

int ZNoteGuiBroker::addTab2Center(ZTabMetaData* meta)
{
    if (target)
        target->addTab2Center(meta);
    return 0;
}

int ZNoteGuiBroker::addTab2Right(ZTabMetaData* meta)
{
    if (target)
        target->addTab2Right(meta);
    return 0;
}

int ZNoteGuiBroker::addWidget2Right(ZTabMetaData* meta)
{
    if (target)
        target->addWidget2Right(meta);
    return 0;
}

int ZNoteGuiBroker::removeWidget2Right(const QString& id)
{
    if (target)
        target->removeWidget2Right(id);
    return 0;
}

QStatusBar* ZNoteGuiBroker::getStatusBar()
{
    // Null can mean that no window is registered or that the window offers no status bar.
    return target ? target->getStatusBar() : nullptr;
}

void ZNoteGuiBroker::addStatusWidget(QWidget* widget)
{
    if (target)
        target->addStatusWidget(widget);
}

int ZNoteGuiBroker::runScript(const QString& scriptStr)
{
    // From here to addSettingPanel() the window's own answer is passed through, and -1 stands for
    // no window.
    return target ? target->runScript(scriptStr) : -1;
}

int ZNoteGuiBroker::runScriptFile(const QString& scriptFileStr)
{
    return target ? target->runScriptFile(scriptFileStr) : -1;
}

int ZNoteGuiBroker::openCenterTab(ZThing* thing, const QString& para)
{
    return target ? target->openCenterTab(thing, para) : -1;
}

int ZNoteGuiBroker::switchCenterTab(ZThing* thing)
{
    return target ? target->switchCenterTab(thing) : -1;
}

int ZNoteGuiBroker::openRightPanel(const QString& title)
{
    return target ? target->openRightPanel(title) : -1;
}

int ZNoteGuiBroker::pasteText(const QString& text)
{
    return target ? target->pasteText(text) : -1;
}

int ZNoteGuiBroker::addSettingPanel(const QString& nodeName, const QIcon& iconFile, ZSettingPanel* widget)
{
    return target ? target->addSettingPanel(nodeName, iconFile, widget) : -1;
}

ZNoteStore* ZNoteGuiBroker::loadNoteStore(const QString& fileName)
{
    // Null covers both a missing window and a window that answered null.
    return target ? target->loadNoteStore(fileName) : nullptr;
}

void ZNoteGuiBroker::closeNoteStore(ZNoteStore* store)
{
    if (target)
        target->closeNoteStore(store);
}

void ZNoteGuiBroker::preChangeStore(ZNoteStore* store)
{
    if (target)
        target->preChangeStore(store);
}

void ZNoteGuiBroker::thumbnailNoteStore(ZNoteStore* store)
{
    if (target)
        target->thumbnailNoteStore(store);
}

ZNoteCategory* ZNoteGuiBroker::getCurrCategory()
{
    return target ? target->getCurrCategory() : nullptr;
}

ZNote* ZNoteGuiBroker::getCurrNote()
{
    return target ? target->getCurrNote() : nullptr;
}

ZNoteTag* ZNoteGuiBroker::getCurrTag()
{
    return target ? target->getCurrTag() : nullptr;
}

void ZNoteGuiBroker::add2PoolList(ZThing* thing)
{
    if (target)
        target->add2PoolList(thing);
}

void ZNoteGuiBroker::add2PoolList(QList<ZNote*> list)
{
    if (target)
        target->add2PoolList(list);
}

void ZNoteGuiBroker::clearPoolList()
{
    if (target)
        target->clearPoolList();
}

QList<ZThing*> ZNoteGuiBroker::getPoolList()
{
    // The empty list is spelled with its type because both branches of the conditional need a
    // common type.
    return target ? target->getPoolList() : QList<ZThing*>();
}

void ZNoteGuiBroker::changeGuiStyle(const QString& styleName)
{
    if (target)
        target->changeGuiStyle(styleName);
}

int ZNoteGuiBroker::onMessage(const QString& msg, const QMap<QString, QVariant>& params)
{
    // Keeps two cases apart: -1 when no window is registered, and 0 when a window received the
    // message but did not handle it.
    return target ? target->onMessage(msg, params) : -1;
}

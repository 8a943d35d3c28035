#ifndef ZNOTEGUI_H
#define ZNOTEGUI_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class QAction;
class QIcon;
class QMenu;
class QStatusBar;
class QWidget;
class ZCommandParam;
class ZNote;
class ZNoteCategory;
class ZNoteStore;
class ZNoteTag;
class ZSettingPanel;
class ZTabMetaData;
class ZThing;

// The services of the main window as the core and the plug-ins see them.
// Every operation has a default that does nothing and answers 0, null or an
// empty list, so an implementation overrides only what it offers.
// Reach the window through ZNoteGuiBroker::getInstance().
class TOLVARNOTECORE_EXPORT ZNoteGui
{
public:
    virtual ~ZNoteGui();

    // Menus, commands and listeners.
    virtual void addMainMenu(QMenu* menu);
    virtual void registExtensionMenu(ZCommandParam* params);
    virtual void registEditorMenu(ZCommandParam* params);
    virtual void registZThingSelectedListener(const QString& extensionId, const QString& typeName);
    virtual void registZThingContextMenu(const QString& typeName, ZCommandParam* command);
    virtual void registCloudStorage(const QString& extensionId, const QString& providerName);
    virtual int addCustomToolButton(ZCommandParam* command);
    virtual void addToolAction(QAction* action);

    // Tabs, panels and the status bar.
    virtual int addTab2Left(ZTabMetaData* meta);
    virtual int addTab2Center(ZTabMetaData* meta);
    virtual int addTab2Right(ZTabMetaData* meta);
    virtual int addWidget2Right(ZTabMetaData* meta);
    virtual int removeWidget2Right(const QString& id);
    virtual QStatusBar* getStatusBar();
    virtual void addStatusWidget(QWidget* widget);

    // Scripts, centre tabs, the right panel, text and settings pages.
    virtual int runScript(const QString& scriptStr);
    virtual int runScriptFile(const QString& scriptFileStr);
    virtual int openCenterTab(ZThing* thing, const QString& para);
    virtual int switchCenterTab(ZThing* thing);
    virtual int openRightPanel(const QString& title);
    virtual int pasteText(const QString& text);
    virtual int addSettingPanel(const QString& nodeName, const QIcon& iconFile, ZSettingPanel* widget);

    // Stores and the current selection.
    virtual ZNoteStore* loadNoteStore(const QString& fileName);
    virtual void closeNoteStore(ZNoteStore* store);
    virtual void preChangeStore(ZNoteStore* store);
    virtual void thumbnailNoteStore(ZNoteStore* store);
    virtual ZNoteCategory* getCurrCategory();
    virtual ZNote* getCurrNote();
    virtual ZNoteTag* getCurrTag();

    // The object pool, the look and messages.
    virtual void add2PoolList(ZThing* thing);
    virtual void add2PoolList(QList<ZNote*> list);
    virtual void clearPoolList();
    virtual QList<ZThing*> getPoolList();
    virtual void changeGuiStyle(const QString& styleName);
    // A message addressed to the main window; 0 when it was not handled.
    virtual int onMessage(const QString& msg, const QMap<QString, QVariant>& params);
};

#endif

#ifndef ZNOTEGUIBROKER_H
#define ZNOTEGUIBROKER_H

#include "tolvarnotecore_global.h"
#include "znotegui.h"

// The one way core code and plug-ins reach the main window: forwards every
// operation to the registered window. While no window is registered,
// commands do nothing and queries answer 0, -1 (operations whose answer
// says whether the window did it), null or an empty list.
class TOLVARNOTECORE_EXPORT ZNoteGuiBroker : public ZNoteGui
{
public:
    static ZNoteGuiBroker* getInstance();
    ~ZNoteGuiBroker() override;

    void addMainMenu(QMenu* menu) override;
    void registExtensionMenu(ZCommandParam* params) override;
    void registEditorMenu(ZCommandParam* params) override;
    void registZThingSelectedListener(const QString& extensionId, const QString& typeName) override;
    void registZThingContextMenu(const QString& typeName, ZCommandParam* command) override;
    void registCloudStorage(const QString& extensionId, const QString& providerName) override;
    // The tab and button adders answer 0 whatever the window answered.
    int addCustomToolButton(ZCommandParam* command) override;
    void addToolAction(QAction* action) override;

    int addTab2Left(ZTabMetaData* meta) override;
    int addTab2Center(ZTabMetaData* meta) override;
    int addTab2Right(ZTabMetaData* meta) override;
    int addWidget2Right(ZTabMetaData* meta) override;
    int removeWidget2Right(const QString& id) override;
    QStatusBar* getStatusBar() override;
    void addStatusWidget(QWidget* widget) override;

    int runScript(const QString& scriptStr) override;
    int runScriptFile(const QString& scriptFileStr) override;
    int openCenterTab(ZThing* thing, const QString& para) override;
    int switchCenterTab(ZThing* thing) override;
    int openRightPanel(const QString& title) override;
    int pasteText(const QString& text) override;
    int addSettingPanel(const QString& nodeName, const QIcon& iconFile, ZSettingPanel* widget) override;

    ZNoteStore* loadNoteStore(const QString& fileName) override;
    void closeNoteStore(ZNoteStore* store) override;
    void preChangeStore(ZNoteStore* store) override;
    void thumbnailNoteStore(ZNoteStore* store) override;
    ZNoteCategory* getCurrCategory() override;
    ZNote* getCurrNote() override;
    ZNoteTag* getCurrTag() override;

    void add2PoolList(ZThing* thing) override;
    void add2PoolList(QList<ZNote*> list) override;
    void clearPoolList() override;
    QList<ZThing*> getPoolList() override;
    void changeGuiStyle(const QString& styleName) override;
    // -1 while no window is registered.
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override;

    // The main window; its constructor stores itself here.
    ZNoteGui* target = nullptr;

private:
    ZNoteGuiBroker();
    ZNoteGuiBroker(const ZNoteGuiBroker&) = delete;
    ZNoteGuiBroker& operator=(const ZNoteGuiBroker&) = delete;
};

#endif

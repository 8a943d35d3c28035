#ifndef ZFAKENOTEGUI_H
#define ZFAKENOTEGUI_H

#include "znotegui.h"

#include <QStringList>

class ZcsManager;

// A main window stand-in for tests of code that reaches the window through
// ZNoteGuiBroker: while it lives it is the broker's target (the previous
// target comes back when it goes). It records the calls the cloud and
// plug-in code makes, one line a call ("registCloudStorage <id> <provider>",
// "openRightPanel <id>", "loadNoteStore <file>", "preChangeStore <store
// name>", "thumbnailNoteStore <store name>", "closeNoteStore <store name>",
// "onMessage <name>", "openCenterTab <thing uid> <para>", "switchCenterTab
// <thing uid or (null)>"), answers getCurrCategory with currCategoryAnswer
// getCurrNote with currNoteAnswer and getCurrTag with currTagAnswer, keeps a pool as the object pool does
// (adding a present thing again adds nothing), and passes provider
// registrations on to a storage manager as the main window does.
class ZFakeNoteGui : public ZNoteGui
{
public:
    explicit ZFakeNoteGui(ZcsManager* manager = nullptr);
    ~ZFakeNoteGui() override;

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    void setManager(ZcsManager* manager) { m_manager = manager; }

    // Answers of the recorded queries.
    int openRightPanelAnswer = 0;
    int onMessageAnswer = 0;
    ZNoteStore* loadNoteStoreAnswer = nullptr;
    ZNoteCategory* currCategoryAnswer = nullptr;
    ZNoteTag* currTagAnswer = nullptr;
    ZNote* currNoteAnswer = nullptr;
    QList<ZThing*> pool;
    // The parameters of the last message.
    QMap<QString, QVariant> lastMessageParams;

    void registCloudStorage(const QString& extensionId, const QString& providerName) override;
    int openRightPanel(const QString& title) override;
    ZNoteStore* loadNoteStore(const QString& fileName) override;
    void closeNoteStore(ZNoteStore* store) override;
    void preChangeStore(ZNoteStore* store) override;
    void thumbnailNoteStore(ZNoteStore* store) override;
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override;
    int openCenterTab(ZThing* thing, const QString& para) override;
    int switchCenterTab(ZThing* thing) override;
    ZNoteCategory* getCurrCategory() override;
    ZNoteTag* getCurrTag() override;
    ZNote* getCurrNote() override;
    void add2PoolList(ZThing* thing) override;
    void add2PoolList(QList<ZNote*> list) override;
    void clearPoolList() override;
    QList<ZThing*> getPoolList() override;
    // Records "addTab2Center <name> <page class>" and keeps the page, which
    // goes with the fake.
    int addTab2Center(ZTabMetaData* meta) override;
    QList<ZTabMetaData*> centerTabs;

private:
    static QString nameOf(ZNoteStore* store);

    ZcsManager* m_manager;
    ZNoteGui* m_previous;
    QStringList m_calls;
};

#endif

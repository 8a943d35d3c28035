/*
 * Takes the broker's target slot for its lifetime, so code that asks the broker for a window lands
 * here. Requests to act are logged in m_calls, in call order, while the category, tag, note and
 * pool functions leave no line there. Tests set the public answer fields before running the code
 * under test. Pool entries and answers are not owned; the pages of centerTabs are.
 */
#include "zfakenotegui.h"

#include "zcsmanager.h"
#include "znote.h"
#include "znoteguibroker.h"
#include "znotestore.h"
#include "zthing.h"
#include "ztabmetadata.h"

#include <QWidget>

ZFakeNoteGui::ZFakeNoteGui(ZcsManager* manager)
    : m_manager(manager), m_previous(ZNoteGuiBroker::getInstance()->target)
{
    // The initializer list has already saved the old target; saving it after this line would make
    // the destructor put back a pointer to the dying fake.
    ZNoteGuiBroker::getInstance()->target = this;
}

ZFakeNoteGui::~ZFakeNoteGui()
{
    // Deletes the pages only, not the ZTabMetaData objects, which must still be alive here because
    // their widget is read from them.
    for (ZTabMetaData* meta : qAsConst(centerTabs)) {
        if (meta)
            delete meta->getWidget();
    }
    // A target installed later keeps its place. Nested fakes must go in reverse order of creation,
    // since each puts back the raw pointer it saved.
    if (ZNoteGuiBroker::getInstance()->target == this)
        ZNoteGuiBroker::getInstance()->target = m_previous;
}

QString ZFakeNoteGui::nameOf(ZNoteStore* store)
{
    return store ? store->getStoreName() : QStringLiteral("(null)");
}

void ZFakeNoteGui::registCloudStorage(const QString& extensionId, const QString& providerName)
{
    m_calls << QStringLiteral("registCloudStorage ") + extensionId + QLatin1Char(' ') + providerName;
    // Without a manager the registration is only logged.
    if (m_manager)
        m_manager->registerCloudStorage(extensionId, providerName);
}

int ZFakeNoteGui::openRightPanel(const QString& title)
{
    m_calls << QStringLiteral("openRightPanel ") + title;
    return openRightPanelAnswer;
}

ZNoteStore* ZFakeNoteGui::loadNoteStore(const QString& fileName)
{
    m_calls << QStringLiteral("loadNoteStore ") + fileName;
    return loadNoteStoreAnswer;
}

void ZFakeNoteGui::closeNoteStore(ZNoteStore* store)
{
    m_calls << QStringLiteral("closeNoteStore ") + nameOf(store);
}

void ZFakeNoteGui::preChangeStore(ZNoteStore* store)
{
    m_calls << QStringLiteral("preChangeStore ") + nameOf(store);
}

void ZFakeNoteGui::thumbnailNoteStore(ZNoteStore* store)
{
    m_calls << QStringLiteral("thumbnailNoteStore ") + nameOf(store);
}

int ZFakeNoteGui::onMessage(const QString& msg, const QMap<QString, QVariant>& params)
{
    m_calls << QStringLiteral("onMessage ") + msg;
    lastMessageParams = params;
    return onMessageAnswer;
}

int ZFakeNoteGui::openCenterTab(ZThing* thing, const QString& para)
{
    m_calls << QStringLiteral("openCenterTab ") + (thing ? thing->getUid() : QStringLiteral("(null)"))
                   + QLatin1Char(' ') + para;
    // A null thing is logged as "(null)" and fails here, whereas switchCenterTab answers 0 even
    // then.
    return thing ? 0 : -1;
}

int ZFakeNoteGui::switchCenterTab(ZThing* thing)
{
    m_calls << QStringLiteral("switchCenterTab ") + (thing ? thing->getUid() : QStringLiteral("(null)"));
    return 0;
}

ZNoteCategory* ZFakeNoteGui::getCurrCategory()
{
    return currCategoryAnswer;
}

ZNoteTag* ZFakeNoteGui::getCurrTag()
{
    return currTagAnswer;
}

ZNote* ZFakeNoteGui::getCurrNote()
{
    return currNoteAnswer;
}

void ZFakeNoteGui::add2PoolList(ZThing* thing)
{
    if (thing && !pool.contains(thing))
        pool.append(thing);
}

void ZFakeNoteGui::add2PoolList(QList<ZNote*> list)
{
    // Goes through the single-thing overload, so nulls and repeats drop out: a, null, a added to
    // an empty pool leaves just a.
    for (ZNote* note : list)
        add2PoolList(note);
}

void ZFakeNoteGui::clearPoolList()
{
    pool.clear();
}

QList<ZThing*> ZFakeNoteGui::getPoolList()
{
    return pool;
}

int ZFakeNoteGui::addTab2Center(ZTabMetaData* meta)
{
    // Rejected before logging, so a null meta leaves no line in m_calls.
    if (!meta)
        return -1;
    QWidget* page = meta->getWidget();
    m_calls << QStringLiteral("addTab2Center ") + meta->getName() + QLatin1Char(' ')
                   + QString::fromLatin1(page ? page->metaObject()->className() : "(null)");
    centerTabs << meta;
    // The index of the page just added: 0 for the first, 1 for the second.
    return centerTabs.size() - 1;
}

/*
 * Shows the tags, links and attachments of the selected note or category in a tab on the right.
 * Startup builds the widgets, ties every store to them and registers for selection messages. From
 * then on two paths fill the panels: onMessage when the selection changes, and followRecords after
 * a store has reloaded its rows. Both look through the open stores and let the last one with
 * matching records win, so the display stays the same whichever path ran.
 */
#include "tolvarnoteproperty.h"

#include "zattachviewer.h"
#include "zdialogprovider.h"
#include "zextdata.h"
#include "zlinkviewer.h"
#include "zlog.h"
#include "znote.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztabmetadata.h"
#include "ztageditor.h"

#include <QAction>
#include <QCursor>
#include <QGroupBox>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

QString TolvarNoteProperty::listenerId()
{
    return QStringLiteral("223441-a840-a368-8532-3eb8e414815f");
}

QString TolvarNoteProperty::panelId()
{
    return QStringLiteral("TolvarNoteProperty");
}

bool TolvarNoteProperty::install(const QString& path)
{
    ZLOG_DEBUG() << "Ext install" << path;
    return true;
}

bool TolvarNoteProperty::uninstall()
{
    ZLOG_DEBUG() << "Ext uninstall";
    return true;
}

bool TolvarNoteProperty::startup(const QString& extensionDir)
{
    Q_UNUSED(extensionDir);
    ZLOG_DEBUG() << "TolvarNoteProperty startup";
    // The panels must exist before the stores are connected, because connectStore skips a panel
    // that is null and would leave it without updates.
    initGui();
    ZNoteSession* session = ZNoteSession::getInstance();
    const QList<ZNoteStore*> stores = session->storeList;
    for (ZNoteStore* store : stores)
        connectStore(store);
    // Stores opened later are followed as well.
    connect(session, &ZNoteSession::storeLoaded, this, &TolvarNoteProperty::connectStore, Qt::UniqueConnection);
    ZNoteGuiBroker* broker = ZNoteGuiBroker::getInstance();
    broker->registZThingSelectedListener(listenerId(), QStringLiteral("ZNote"));
    broker->registZThingSelectedListener(listenerId(), QStringLiteral("ZNoteCategory"));
    return true;
}

// Serves both the stores present at startup and those announced later. The unique connections make
// a second call for the same store harmless: a record added once is still reported once to each
// panel.
void TolvarNoteProperty::connectStore(ZNoteStore* store)
{
    if (!store)
        return;
    for (ZExtDataPanel* panel : {static_cast<ZExtDataPanel*>(m_linkViewer.data()),
                                 static_cast<ZExtDataPanel*>(m_attachViewer.data())}) {
        if (!panel)
            continue;
        connect(store, &ZNoteStore::extDataAdded, panel, &ZExtDataPanel::onExtDataAdded, Qt::UniqueConnection);
        connect(store, &ZNoteStore::extDataDeleted, panel, &ZExtDataPanel::onExtDataDeleted, Qt::UniqueConnection);
    }
    connect(store, &ZNoteStore::categoriesReloaded, this, &TolvarNoteProperty::onStoreRowsReloaded,
            Qt::UniqueConnection);
}

// Gathers a burst of reloads into one refresh. If three stores reload in the same pass, the first
// queues followRecords and the other two find the flag set.
void TolvarNoteProperty::onStoreRowsReloaded()
{
    if (m_followPending)
        return;
    m_followPending = true;
    QTimer::singleShot(0, this, &TolvarNoteProperty::followRecords);
}

void TolvarNoteProperty::followRecords()
{
    // Cleared before any early return; otherwise a refresh that found nothing to do would block
    // all later ones.
    m_followPending = false;
    if (!m_linkViewer || !m_attachViewer)
        return;
    // onMessage gives both viewers the same uid, so asking the link viewer is enough. An empty uid
    // means that nothing is selected.
    const QString uid = m_linkViewer->currentUid();
    if (uid.isEmpty())
        return;
    // As a selection shows them: the last open store holding records of
    // the uid has its records shown.
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (const auto& [panel, type] : {std::make_pair(static_cast<ZExtDataPanel*>(m_linkViewer.data()), 0),
                                      std::make_pair(static_cast<ZExtDataPanel*>(m_attachViewer.data()),
                                                     int(ZEXTDATA_ATTACHMENT))}) {
        QList<ZExtData*> records;
        for (ZNoteStore* store : stores) {
            if (!store || !store->isDatabaseOpen())
                continue;
            const QList<ZExtData*> found = store->queryExtDataBySrc(uid, type);
            if (found.isEmpty())
                continue;
            // The records returned by a query belong to the caller, so those of an earlier store
            // are freed before a later store's take their place.
            qDeleteAll(records);
            records = found;
        }
        // Called even with an empty list, so that records which vanished in the reload also vanish
        // from the panel.
        panel->followRecords(records);
    }
}

// Builds the three parts in one scrolling column and hands the finished tab to the broker, whose
// result is returned. The action has this object as parent, while the widgets are reached through
// the scroll area given to the tab.
int TolvarNoteProperty::initGui()
{
    auto* scroll = new QScrollArea;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // A click on the panel (a right click for the Tags box's menu) leaves
    // the keyboard in the text the user is writing: only the panel's own
    // entries take it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* box = new QGroupBox;
    scroll->setWidget(box);
    m_contentLayout = new QVBoxLayout(box);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_tagEditor = new ZTagEditor;
    m_linkViewer = new ZLinkViewer;
    m_attachViewer = new ZAttachViewer;
    for (QWidget* part : {static_cast<QWidget*>(m_tagEditor.data()), static_cast<QWidget*>(m_linkViewer.data()),
                          static_cast<QWidget*>(m_attachViewer.data())}) {
        part->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        part->setMinimumHeight(40);
        m_contentLayout->addWidget(part);
    }

    m_configAction = new QAction(tr("Config"), this);
    connect(m_configAction, &QAction::triggered, this, &TolvarNoteProperty::onConfigAction);

    auto* meta = new ZTabMetaData;
    meta->setType(ZTabMeta_Extension);
    meta->setName(tr("Property"));
    meta->setId(panelId());
    meta->setWidget(scroll);
    meta->setConfigAction(m_configAction);
    meta->setIcon(QIcon::fromTheme(QStringLiteral("document-link"), QIcon()));
    return ZNoteGuiBroker::getInstance()->addWidget2Right(meta);
}

// The tag editor's menu is the only configuration offered, so without the editor the action does
// nothing.
void TolvarNoteProperty::onConfigAction()
{
    if (m_tagEditor)
        ZDialogProvider::instance()->execMenu(m_tagEditor->styleMenu(), QCursor::pos());
}

// The selected thing's tags (a note's), links and attachments; when several
// open stores hold records for it, the last of them is shown.
int TolvarNoteProperty::onMessage(const QString& name, const QMap<QString, QVariant>& params)
{
    if (name != QLatin1String("zthingSelected") || !m_linkViewer || !m_attachViewer)
        return 0;
    const QString uid = params.value(QStringLiteral("uid")).toString();
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    ZNote* note = nullptr;
    bool links = false;
    bool attachments = false;
    for (ZNoteStore* store : stores) {
        // The note comes from the first store that knows the uid, and the search stops there,
        // unlike the records below, where a later store replaces an earlier one.
        if (!note)
            note = store->loadNote(uid);
        const QList<ZExtData*> linkList = store->queryExtDataBySrc(uid, 0);
        if (!linkList.isEmpty()) {
            m_linkViewer->setExtDataList(uid, linkList);
            links = true;
        }
        const QList<ZExtData*> attachList = store->queryExtDataBySrc(uid, ZEXTDATA_ATTACHMENT);
        if (!attachList.isEmpty()) {
            m_attachViewer->setExtDataList(uid, attachList);
            attachments = true;
        }
    }
    // The strip shows the tags of the thing now selected: none for a
    // category, not those of the note selected before it.
    if (m_tagEditor) {
        if (note)
            m_tagEditor->onNoteChanged(note);
        else
            m_tagEditor->clearNote();
    }
    // No store had links, so the panel gets an empty list under the new uid. Without this it would
    // go on showing the previous selection, and followRecords would refresh for the wrong uid.
    if (!links)
        m_linkViewer->setExtDataList(uid, {});
    if (!attachments)
        m_attachViewer->setExtDataList(uid, {});
    return 0;
}

// The tab is taken out of the window first and its parts are released afterwards. Pointers are
// tested because a part may already be gone, and deleteLater lets events in progress finish before
// the objects go.
bool TolvarNoteProperty::shutdown()
{
    ZNoteGuiBroker::getInstance()->removeWidget2Right(panelId());
    for (QObject* part : {static_cast<QObject*>(m_tagEditor.data()), static_cast<QObject*>(m_linkViewer.data()),
                          static_cast<QObject*>(m_attachViewer.data()), static_cast<QObject*>(m_configAction.data())}) {
        if (part)
            part->deleteLater();
    }
    return true;
}

// The views of the main window: the three navigation views of the left
// panel, the note list of the centre, the right panel and the object pool.
#include "znotemaingui.h"

#include "zcatalogview.h"
#include "ztreeview.h"
#include "zdateview.h"
#include "zdockfloatpanel.h"
#include "znoteeditor.h"
#include "znotelistactions.h"
#include "znotelistview.h"
#include "znotesession.h"
#include "znotetablemodel.h"
#include "zobjectpool.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztagview.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>

namespace {

// Left tabs are of kind 1, the note list of kind 2.
ZTabMetaData* makeTab(int type, const QString& name, QWidget* widget, const QString& icon, QObject* owner)
{
    auto* meta = new ZTabMetaData(owner);
    meta->setType(ZTabMetaType_t(type));
    meta->setName(name);
    meta->setWidget(widget);
    meta->setIcon(QIcon::fromTheme(icon, QIcon()));
    return meta;
}

} // namespace

void ZNoteMainGui::initDataView()
{
    initNoteView();
}

void ZNoteMainGui::initNoteView()
{
    m_catalogView = new ZCatalogView(nullptr);
    m_catalogView->setMainGui(this);
    addTab2Left(makeTab(1, tr("Category"), m_catalogView, QStringLiteral("category"), this));
    connect(m_catalogView, &ZCatalogView::catalogSelected, this, &ZNoteMainGui::onCatalogSelected);

    m_tagView = new ZTagView(nullptr);
    m_tagView->setObjectName(QStringLiteral("tagView"));
    m_tagView->setMainGui(this);
    addTab2Left(makeTab(1, tr("Tag"), m_tagView, QStringLiteral("tags"), this));
    connect(m_tagView, &ZTagView::listPressed, this, qOverload<ZNoteTag*, int>(&ZNoteMainGui::onTagBrowse));

    m_dateView = new ZDateView(nullptr);
    m_dateView->setObjectName(QStringLiteral("dateView"));
    m_dateView->setMainGui(this);
    addTab2Left(makeTab(1, tr("Date"), m_dateView, QStringLiteral("date"), this));
    connect(m_dateView, &ZDateView::noteListBrowse, this, &ZNoteMainGui::onNoteListBrowse);
    // A store opened after the start (the example store of a first run)
    // shows in the Date tab without a Refresh; a closed one leaves it.
    connect(this, &ZNoteMainGui::storeLoaded, m_dateView, &ZDateView::onStoresChanged);
    connect(this, &ZNoteMainGui::storeClosed, m_dateView, &ZDateView::onStoresChanged);

    for (const char* kind : {"ZNote", "ZNoteCategory", "ZTag"}) {
        delete m_contextMenus.value(QLatin1String(kind));
        m_contextMenus.insert(QLatin1String(kind), new QList<ZCommandParam*>());
    }

    // Each new left tab became current; the window opens on the first.
    m_leftTab->setCurrentIndex(0);

    m_noteListView = new ZNoteListView(nullptr);
    m_noteListView->setMainGui(this);
    addTab2Center(makeTab(2, tr("Note ListView"), m_noteListView, QStringLiteral("notelist"), this));
    m_centerTab->setFixTab(m_noteListView);
    // Alt+N makes a plain-text note wherever the focus is, also while a note
    // tab hides the grid and in a note's own window. The grid's action shows
    // the key in the menus; this one, in the windows, takes it.
    m_actNewTextNoteKey = new QAction(m_noteListView->noteActions()->newTextNoteAction()->text(), m_hostWindow);
    m_actNewTextNoteKey->setObjectName(QStringLiteral("actNewTextNoteKey"));
    m_actNewTextNoteKey->setShortcut(m_noteListView->noteActions()->newTextNoteAction()->shortcut());
    m_actNewTextNoteKey->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_actNewTextNoteKey, &QAction::triggered, this, &ZNoteMainGui::onNewTextNoteKey);
    m_hostWindow->addAction(m_actNewTextNoteKey);
    ZNoteEditor::setWindowActions({m_actNewNote, m_actNewTextNoteKey});

    connect(this, &ZNoteMainGui::storeLoaded, m_noteListView, &ZNoteListView::onStoreLoaded);
    connect(this, &ZNoteMainGui::storeClosed, m_noteListView, &ZNoteListView::onStoreClosed);
    // A script may close the database of a store the window shows; a sync
    // may swap it for another file.
    connect(this, &ZNoteMainGui::storeLoaded, this, [this](ZNoteStore* store) {
        connect(store, &ZNoteStore::dbClosing, this, &ZNoteMainGui::onStoreDbClosing, Qt::UniqueConnection);
        connect(store, &ZNoteStore::dbClosed, this, &ZNoteMainGui::onStoreDbClosed, Qt::UniqueConnection);
        connect(store, &ZNoteStore::dbSwapped, this, &ZNoteMainGui::onStoreDbSwapped, Qt::UniqueConnection);
    });
    connect(m_noteListView, &ZNoteListView::noteSelected, this, &ZNoteMainGui::notifyZThingSelected);
    // A note made in the category tree opens in the grid as the grid's own.
    connect(m_catalogView, &ZCatalogView::noteMaking, m_noteListView, &ZNoteListView::openWhenAdded);
    connect(m_noteListView, &ZNoteListView::editStatusChanged, this, &ZNoteMainGui::showEditStatus);
    // The status box counts the notes the list shows of the browsed
    // category, also after notes were added, deleted or restored there.
    // The category tree's counts (the category's, the trash's) changed with
    // them: it shows them at once.
    const auto recount = [this]() {
        if (m_catalogView && m_catalogView->treeView())
            m_catalogView->treeView()->viewport()->update();
        if (!m_summaryCategory)
            return;
        m_summaryNotes = m_noteListView->modelData().size();
        showCategorySummary();
    };
    connect(m_noteListView->noteModel(), &QAbstractItemModel::modelReset, this, recount);
    connect(m_noteListView->noteModel(), &QAbstractItemModel::rowsInserted, this, recount);
    connect(m_noteListView->noteModel(), &QAbstractItemModel::rowsRemoved, this, recount);
    connect(m_noteListView, &ZNoteListView::categoryReloadRequested, this,
            [this]() { onCatalogSelected(getCurrCategory()); });
    connect(m_noteListView, &ZNoteListView::catalogNodeRefreshRequested, this, &ZNoteMainGui::onCatalogNodeRefresh);
    connect(ZNoteSession::getInstance(), &ZNoteSession::storeRefused, this, &ZNoteMainGui::onStoreRefused,
            Qt::UniqueConnection);
    connect(ZNoteSession::getInstance(), &ZNoteSession::storeInUse, this, &ZNoteMainGui::onStoreInUse,
            Qt::UniqueConnection);
    connect(ZNoteSession::getInstance(), &ZNoteSession::storeNotOpened, this, &ZNoteMainGui::onStoreNotOpened,
            Qt::UniqueConnection);

    intDockGroup();

    QTimer::singleShot(100, this, &ZNoteMainGui::doLazyLoadGui);
}

void ZNoteMainGui::intDockGroup()
{
    m_rightPanel = new ZDockFloatPanel(m_hostWindow);
    m_rightPanel->setObjectName(QStringLiteral("rightPanel"));
    m_rightPanel->setAllowedAreas(Qt::RightDockWidgetArea);
    m_rightPanel->setMinimumWidth(220);
    m_hostWindow->addDockWidget(Qt::RightDockWidgetArea, m_rightPanel);
    m_rightPanel->hide();
    connect(m_rightPanel, &ZDockFloatPanel::panelResizeEvent, this, &ZNoteMainGui::onDockResizeEvent);
    connect(m_rightPanel, &ZDockFloatPanel::configExtension, this,
            qOverload<const QString&>(&ZNoteMainGui::onOpenSettingViewAction));
    connect(m_rightPanel, &ZDockFloatPanel::floatStatusChanged, this, &ZNoteMainGui::onRightPanelFloatChanged);

    m_objectPool = new ZObjectPool(m_hostWindow);
    m_objectPool->setObjectName(QStringLiteral("bottomDockWidget"));
    m_objectPool->setMainGui(this);
    connect(m_objectPool, &ZObjectPool::noteListBrowse, this, &ZNoteMainGui::onNoteListBrowse);
    connect(m_objectPool, &ZObjectPool::catalogRefreshRequested, this, &ZNoteMainGui::onCatalogRefresh);
    m_hostWindow->addDockWidget(Qt::BottomDockWidgetArea, m_objectPool);
    m_objectPool->hide();
}

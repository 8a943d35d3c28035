// The GUI services the core and the plug-ins reach through ZNoteGuiBroker.
#include "znotemaingui.h"

#include "zcatalogview.h"
#include "zcsmanager.h"
#include "zdockfloatpanel.h"
#include "zdockpanel.h"
#include "zlog.h"
#include "zmenutablistmodel.h"
#include "zmenuview.h"
#include "znotecelleditor.h"
#include "znotelistview.h"
#include "zobjectpool.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztagview.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSignalMapper>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>

void ZNoteMainGui::addMainMenu(QMenu* menu)
{
    Q_UNUSED(menu);
}

void ZNoteMainGui::registEditorMenu(ZCommandParam* params)
{
    Q_UNUSED(params);
}

void ZNoteMainGui::registCloudStorage(const QString& extensionId, const QString& providerName)
{
    ZcsManager::getInstance()->registerCloudStorage(extensionId, providerName);
}

int ZNoteMainGui::addCustomToolButton(ZCommandParam* command)
{
    Q_UNUSED(command);
    return 0;
}

void ZNoteMainGui::addToolAction(QAction* action)
{
    Q_UNUSED(action);
}

int ZNoteMainGui::addTab2Left(ZTabMetaData* meta)
{
    if (!meta)
        return -1;
    if (m_leftTabs.contains(meta)) {
        if (meta->getWidget())
            meta->getWidget()->setFocus(Qt::OtherFocusReason);
        return -1;
    }
    m_leftTabs.append(meta);

    const int index = m_leftTab->addTab(meta->getWidget(), meta->getName());
    m_leftTab->setCurrentIndex(index);
    m_leftTab->setTabIcon(index, meta->getIcon());
    m_leftTab->setTabToolTip(index, meta->getName());
    fitLeftPanelToTabs();

    auto* action = new QAction(meta->getIcon(), meta->getName(), this);
    meta->setConfigAction(action);
    m_leftSwitchMapper->setMapping(action, meta->getName());
    connect(action, &QAction::triggered, m_leftSwitchMapper, qOverload<>(&QSignalMapper::map));
    m_leftDock->addToolAction(action);
    m_leftPanelMenu->addAction(action);
    return index;
}

int ZNoteMainGui::addTab2Center(ZTabMetaData* meta)
{
    if (!meta)
        return -1;
    m_centerTabs.append(meta);

    const int index = m_centerTab->addTab(meta->getWidget(), meta->getName());
    m_centerTab->setCurrentIndex(index);
    m_centerTab->setTabIcon(index, meta->getIcon());
    m_centerTab->setTabToolTip(index, meta->getName());
    if (meta->getWidget())
        meta->getWidget()->setFocus(Qt::OtherFocusReason);

    refreshTabSwitchList();
    return index;
}

void ZNoteMainGui::refreshTabSwitchList()
{
    QList<ZTabMetaData*> tabs = m_centerTabs;
    m_tabSwitchModel->setList(tabs);
    m_tabSwitchMenu->setModel(m_tabSwitchModel, false);
}

int ZNoteMainGui::addTab2Right(ZTabMetaData* meta)
{
    if (!meta)
        return -1;
    m_rightWidgets.append(meta);
    if (m_rightPanel->addPanelWidget(meta->getName(), meta->getId(), meta->getWidget(), QString(),
                                     meta->getIcon(), meta->getConfigAction())) {
        if (meta->getWidget())
            meta->getWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    return 0;
}

int ZNoteMainGui::addWidget2Right(ZTabMetaData* meta)
{
    return addTab2Right(meta);
}

int ZNoteMainGui::removeWidget2Right(const QString& id)
{
    m_rightPanel->removePanelWidget(id);
    for (int i = 0; i < m_rightWidgets.size(); ++i) {
        if (m_rightWidgets.at(i) && m_rightWidgets.at(i)->getId() == id) {
            m_rightWidgets.removeAt(i);
            break;
        }
    }
    return 0;
}

QStatusBar* ZNoteMainGui::getStatusBar()
{
    return m_hostWindow->statusBar();
}

void ZNoteMainGui::addStatusWidget(QWidget* widget)
{
    if (widget)
        m_hostWindow->statusBar()->addWidget(widget, 0);
}

int ZNoteMainGui::openRightPanel(const QString& title)
{
    m_rightPanel->expand(title);
    return 0;
}

int ZNoteMainGui::pasteText(const QString& text)
{
    QWidget* page = m_centerTab->currentWidget();
    if (!page)
        return 0;
    if (auto* frame = qobject_cast<ZNoteCellEditor*>(page)) {
        frame->pasteText(text);
        return 0;
    }
    if (auto* list = qobject_cast<ZNoteListView*>(page))
        list->pasteText(text);
    else
        ZLOG_WARN() << "widget Selected" << page->metaObject()->className();
    return 0;
}

int ZNoteMainGui::addSettingPanel(const QString& nodeName, const QIcon& iconFile, ZSettingPanel* widget)
{
    m_settingPanels.insert(nodeName, widget);
    m_settingPanelIcons.insert(nodeName, iconFile);
    return 0;
}

void ZNoteMainGui::preChangeStore(ZNoteStore* store)
{
    // The store's database is about to be swapped for another file (a full
    // version, a snapshot, the way back): what its editors hold is written
    // now, and they close rather than write over the rows that come in; the
    // notes that are still there open where they were once those rows are
    // in. One whose edits cannot be written stays open with them.
    // Another copy's changes coming in by patches change rows in place and
    // close nothing: a sync round does not call this for them.
    if (store) {
        m_editorPlaces.take(store, this, ZEditorPlaces::Close);
        closeEditorsOf(store, KeepUnsaved);
        // The swap may fail or be refused before it is made: the notes
        // open again as they were once the step that asked for it is over.
        watchSwapAttempt(store);
    } else {
        saveEditorsOf(nullptr);
    }
    QList<ZNote*> none;
    m_noteListView->setModelData(none, false);
    m_centerTab->setCurrentWidget(m_noteListView);
    // The category tree stays as the user left it: it reads the store's
    // categories again, rows opened and the current row kept, once the store
    // has made them anew. The list shows its current category again then,
    // and at once when the store has changed already (a round readies the
    // window after it brought the change in).
    scheduleListReshow();
    m_tagView->onRefreshAction();
}

ZNoteCategory* ZNoteMainGui::getCurrCategory()
{
    return m_catalogView ? m_catalogView->getCurrCategory() : nullptr;
}

ZNote* ZNoteMainGui::getCurrNote()
{
    return m_noteListView ? m_noteListView->getCurrNote() : nullptr;
}

ZNoteTag* ZNoteMainGui::getCurrTag()
{
    if (!m_tagView || !m_tagView->isVisible())
        return nullptr;
    return m_tagView->getCurrTag();
}

void ZNoteMainGui::add2PoolList(ZThing* thing)
{
    m_objectPool->add2PoolList(thing);
}

void ZNoteMainGui::add2PoolList(QList<ZNote*> list)
{
    m_objectPool->add2PoolList(list);
}

void ZNoteMainGui::clearPoolList()
{
    m_objectPool->clearPoolList();
}

QList<ZThing*> ZNoteMainGui::getPoolList()
{
    return m_objectPool->getPoolList();
}

void ZNoteMainGui::setPoolList(QList<ZNote*> list)
{
    clearPoolList();
    m_objectPool->add2PoolList(list);
}

void ZNoteMainGui::changeGuiStyle(const QString& styleName)
{
    if (QStyle* style = QStyleFactory::create(styleName))
        QApplication::setStyle(style);
}

QToolBar* ZNoteMainGui::getCustomToolBar()
{
    return nullptr;
}

QToolButton* ZNoteMainGui::getCustomToolButton(const QString& btnType)
{
    Q_UNUSED(btnType);
    return nullptr;
}

void ZNoteMainGui::onTestBtn2()
{
}

// Browsing the selection of the navigation views and the centre tabs.
#include "znotemaingui.h"

#include "znotelistview.h"
#include "ztabwidget.h"

int ZNoteMainGui::openCenterTab(ZThing* thing, const QString& para)
{
    Q_UNUSED(thing);
    Q_UNUSED(para);
    return 0;
}

int ZNoteMainGui::switchCenterTab(ZThing* thing)
{
    Q_UNUSED(thing);
    return 0;
}

int ZNoteMainGui::switchCenterTab()
{
    return switchCenterTab(nullptr);
}

int ZNoteMainGui::closeCenterTab(ZThing* thing)
{
    Q_UNUSED(thing);
    return 0;
}

void ZNoteMainGui::onCatalogSelected(ZNoteCategory* category)
{
    Q_UNUSED(category);
}

void ZNoteMainGui::onTagBrowse(ZNoteTag* tag, int flag)
{
    Q_UNUSED(tag);
    Q_UNUSED(flag);
}

void ZNoteMainGui::onTagBrowse(ZNoteTag* tag)
{
    onTagBrowse(tag, 0);
}

void ZNoteMainGui::onTagSelected(ZNoteTag* tag)
{
    Q_UNUSED(tag);
}

void ZNoteMainGui::onNoteListBrowse(QList<ZNote*> notes)
{
    Q_UNUSED(notes);
}

void ZNoteMainGui::onCenterTabListMenuTriggered(const QModelIndex& index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::onCenterTabChanged(int index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::onCenterTabCloseRequested(int index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::onCenterTabClosed(QWidget* page)
{
    Q_UNUSED(page);
}

void ZNoteMainGui::onCenterTabbarChanged(const QVariant& data, uint flag, const QString& text)
{
    Q_UNUSED(data);
    Q_UNUSED(flag);
    Q_UNUSED(text);
}

void ZNoteMainGui::freshNoteViewWidth()
{
    if (m_noteListView)
        m_noteListView->freshNoteTableWidth(m_centerWidth);
}

void ZNoteMainGui::forceRefreshNoteView()
{
}

void ZNoteMainGui::onCatalogRefresh()
{
}

void ZNoteMainGui::onCatalogNodeRefresh()
{
}

void ZNoteMainGui::oncategoryChanged(ZNoteStore* store, ZNoteCategory* category)
{
    Q_UNUSED(store);
    Q_UNUSED(category);
}

void ZNoteMainGui::onCatalogDeleteed(ZNoteStore* store, const QString& uid)
{
    Q_UNUSED(store);
    Q_UNUSED(uid);
}

void ZNoteMainGui::onToNoteListView()
{
    if (m_noteListView)
        m_centerTab->setCurrentWidget(m_noteListView);
}

void ZNoteMainGui::onNewNoteWin()
{
}

void ZNoteMainGui::onOpenNote(ZNote* note)
{
    Q_UNUSED(note);
}

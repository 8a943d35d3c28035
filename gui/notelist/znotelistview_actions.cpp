// ZNoteListView: pressing cells, and the slots of the note actions, which
// the view's ZNoteListActions carries out.
#include "znotelistview.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "znewnoteplace.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"

// moveToCell also calls this, so moving with the keys announces a note just as a mouse press does.
// An index without a note, invalid ones included, falls through to the check for an empty grid.
void ZNoteListView::onNoteListPressed(const QModelIndex& index)
{
    // Cleared before the early return, so a press on an existing note also drops a flag left by an
    // earlier press.
    m_actions->setPressMadeNote(false);
    if (ZNote* note = zExactPointer<ZNote>(index.data(ZItemRole))) {
        emit noteSelected(QStringLiteral("ZNote"), note->getUid());
        emit noteSelectedEx(note);
        return;
    }
    // A press in an empty grid makes a note only where one can go; in the
    // trash it is just a press.
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    // The category may be null here, so takesNotes has to be asked first: getNoteNum is reached
    // only after it says yes. With one note or more in the category, a press on a blank cell does
    // nothing further.
    if (ZNewNotePlace::takesNotes(category) && category->getNoteNum() < 1) {
        // Set before the call, so that code running during the creation already sees that a press
        // caused it.
        m_actions->setPressMadeNote(true);
        newNoteAction(ZNOTE_TYPE_ZNF);
    }
}

// This slot and those below pass their arguments on unchanged. The key handler calls several of
// them, so a change in ZNoteListActions reaches the keys as well.
void ZNoteListView::newNoteAction(ZNoteType_t type, ZNoteTemplate* temple) { m_actions->newNoteAction(type, temple); }
void ZNoteListView::onNewNoteAction() { m_actions->onNewNoteAction(); }
void ZNoteListView::onNewExtNoteAction() { m_actions->onNewExtNoteAction(); }
void ZNoteListView::onNewTextNoteAction() { m_actions->onNewTextNoteAction(); }
void ZNoteListView::onNewNoteReq(const QPoint& pos) { m_actions->onNewNoteReq(pos); }
void ZNoteListView::onOpenNoteAction() { m_actions->onOpenNoteAction(); }
void ZNoteListView::onOpenNoteWinAction() { m_actions->onOpenNoteWinAction(); }
void ZNoteListView::onMakeNoteTopAction() { m_actions->onMakeNoteTopAction(); }
void ZNoteListView::onMakeNoteTopNormalAction() { m_actions->onMakeNoteTopNormalAction(); }
void ZNoteListView::onDeleteNoteAction() { m_actions->onDeleteNoteAction(); }
void ZNoteListView::onRestoreNoteAction() { m_actions->onRestoreNoteAction(); }
void ZNoteListView::onDestoryNoteAction() { m_actions->onDestoryNoteAction(); }
void ZNoteListView::onDestoryAllNoteAction() { m_actions->onDestoryAllNoteAction(); }
void ZNoteListView::onNoteHistoryAction() { m_actions->onNoteHistoryAction(); }
void ZNoteListView::onLockNodeAction() { m_actions->onLockNodeAction(); }
void ZNoteListView::onSelectNoteAction() { m_actions->onSelectNoteAction(); }
void ZNoteListView::onSelectAllNoteAction() { m_actions->onSelectAllNoteAction(); }
void ZNoteListView::onAddToFavoriteAction() { m_actions->onAddToFavoriteAction(); }
void ZNoteListView::onRemoveFavoriteAction() { m_actions->onRemoveFavoriteAction(); }
void ZNoteListView::onVirtualCatalogMenuTriggered(const QModelIndex& index)
{
    m_actions->onVirtualCatalogMenuTriggered(index);
}
void ZNoteListView::onCatalogMenuTriggered(const QModelIndex& index) { m_actions->onCatalogMenuTriggered(index); }
void ZNoteListView::onTagMenuTriggered(const QModelIndex& index) { m_actions->onTagMenuTriggered(index); }
void ZNoteListView::onTempleMenuTriggered(const QModelIndex& index) { m_actions->onTempleMenuTriggered(index); }
void ZNoteListView::showNoteContextMenu(const QPoint& pos) { m_actions->showNoteContextMenu(pos); }
void ZNoteListView::onNoteListMouseReleased(QMouseEvent* event) { m_actions->onNoteListMouseReleased(event); }

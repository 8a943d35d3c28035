// ZNoteListView: opening the current note in a tab, pressing cells and
// creating a note where the list asks for one.
#include "znotelistview.h"

#include "tolvartableview.h"
#include "zappsettings.h"
#include "zexactvariant.h"
#include "zguiclock.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zutils.h"
#include "zwritefailure.h"


void ZNoteListView::onOpenNoteAction()
{
    ZNote* note = getCurrNote();
    if (!m_gui || !note)
        return;
    m_gui->openCenterTab(note, QString());
    // The session is optional: without one the tab still opens and nothing records the current
    // note.
    if (ZNoteSession* session = ZNoteSession::getInstance())
        session->setCurrNote(note);
}

void ZNoteListView::onNoteListPressed(const QModelIndex& index)
{
    // A cell with a note reports it twice, by type name and uid and as a pointer, and ends there.
    // A cell that yields no note falls through to the category check below.
    if (ZNote* note = zExactPointer<ZNote>(index.data(ZItemRole))) {
        emit noteSelected(QStringLiteral("ZNote"), note->getUid());
        emit noteSelectedEx(note);
        return;
    }
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    // This compares the whole flag with 1, while newNoteAction tests bits 1 and 16. An empty
    // category with flag 16 therefore passes here and is turned away there without a message.
    if (category && category->getFlag() != 1 && category->getNoteNum() < 1)
        newNoteAction(ZNOTE_TYPE_ZNF);
}

// A new note in the current category, next to the current note; the store's
// noteAdded brings it into the grid with its editor open.
void ZNoteListView::newNoteAction(ZNoteType_t type, ZNoteTemplate* temple)
{
    // A category can only come from a gui, so once the check below has passed, m_gui is used
    // without another test.
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!category || !store || (category->getFlag() & (1 | 16)))
        return;
    m_gui->switchCenterTab(nullptr);
    ZNote* neighbour = getCurrNote();

    // The note belongs to this method until insertNote succeeds; a failed insert deletes it before
    // the user is told.
    ZNote* note = new ZNote;
    note->setContentType(uint(type));
    note->setStore(store);
    note->setName(QString());
    note->setCategoryId(category->getUid());
    QString style;
    if (ZAppSettings::getQuickValue(QStringLiteral("notelist.randomStyle")).toBool()) {
        const QStringList colours = ZUtils::listAllColor();
        // The clock picks the colour: with 10 colours and a time ending in 7 ms, the remainder is
        // 7 and the eighth colour is used. An empty list would make this a division by zero, hence
        // the check above.
        if (!colours.isEmpty())
            style = QStringLiteral("background-color :")
                    + colours.at(int(ZGuiClock::nowMs() % colours.size()));
    } else {
        style = ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString();
    }
    note->setStyle(QStringLiteral("znote_preview_style"), style);
    if (!store->insertNote(note, category, neighbour, true)) {
        delete note;
        ZWriteFailure::tell(this, tr("New Note"), tr("The new note could not be added to \"%1\".").arg(category->getName()));
        return;
    }
    if (temple)
        note->fromTemplate(temple);
    ZNoteTag* tag = m_gui->getCurrTag();
    // A tag that can't be set is reported but undoes nothing: the note stays stored and still
    // becomes the current one.
    if (tag && !store->tagNote(note, tag))
        ZWriteFailure::tell(this, tr("New Note"), tr("The new note could not be tagged \"%1\".").arg(tag->getName()));
    if (ZNoteSession* session = ZNoteSession::getInstance())
        session->setCurrNote(note);
}

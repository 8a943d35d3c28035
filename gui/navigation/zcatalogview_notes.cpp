/*
 * Gathers the notes of categories for the main window, creates notes, and opens the property page
 * or empties the trash. Most steps start from getCurrCategory() and pass the password check of
 * unlockCategory() before notes are handed over. A new note is filled in, announced, inserted in
 * its store and only then given its template.
 */
#include "zcatalogview.h"

#include "zcatalogproperty.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"
#include "znotestore.h"
#include "znotetemplate.h"
#include "znewnoteplace.h"
#include "znewnotetyping.h"
#include "zwritefailure.h"

#include <QPointer>

void ZCatalogView::onSelectChildNotesAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (!category || !category->getStore() || !m_mainGui || !unlockCategory(category))
        return;
    m_mainGui->add2PoolList(category->getStore()->fetchNoteList(category));
}

void ZCatalogView::onSelectNotesRecursiveAction() { doSelectNotesRecursive(getCurrCategory()); }

// Parents come before their children, with one add2PoolList() call per category. A refused
// password leaves out that category and all below it, but not its siblings: if A holds B and C and
// B is refused, the notes of A and C are still added.
void ZCatalogView::doSelectNotesRecursive(ZNoteCategory* category)
{
    if (!category || !category->getStore() || !m_mainGui || !unlockCategory(category))
        return;
    m_mainGui->add2PoolList(category->getStore()->fetchNoteList(category));
    const QList<ZNoteCategory*> children = category->getChildList();
    for (ZNoteCategory* child : children)
        doSelectNotesRecursive(child);
}

void ZCatalogView::newNoteAction(ZNoteType_t type, ZNoteTemplate* temple)
{
    ZNewNoteTyping::Command typing;
    // From here on the checked category is used, not the current one; null means there is no place
    // for a note.
    ZNoteCategory* category = ZNewNotePlace::check(getCurrCategory());
    if (!category)
        return;
    ZNote* currentNote = m_mainGui ? m_mainGui->getCurrNote() : nullptr;
    ZNoteStore* store = category->getStore();
    auto* note = new ZNote;
    note->setContentType(type);
    note->setStore(store);
    note->setName(QString());
    note->setCategoryId(category->getUid());
    // A note of another category is no place to insert next to.
    if (currentNote && currentNote->getCategoryId() != category->getUid())
        currentNote = nullptr;
    // Sent before the insert, so a receiver gets a note that is not yet in the store and is
    // deleted below if the store refuses it.
    emit noteMaking(note);
    if (!store->insertNote(note, category, currentNote, true)) {
        delete note;
        ZNewNotePlace::tellNotAdded(category, this);
        return;
    }
    // Reported only after the insert has succeeded, so typing never learns of a note that was
    // deleted.
    typing.made(note);
    if (temple)
        note->fromTemplate(temple);
}

void ZCatalogView::onNewExtNoteAction() { newNoteAction(ZNOTE_TYPE_ZNF); }

void ZCatalogView::onNewTextNoteAction() { newNoteAction(ZNOTE_TYPE_TEXT); }

void ZCatalogView::onTempleMenuTriggered(const QModelIndex& index)
{
    ZNoteTemplate* temple = zExactPointer<ZNoteTemplate>(index.data(ZItemRole));
    if (!temple)
        return;
    // Made once the menu is done with the chosen entry (the template's
    // script lets events through); what is typed meanwhile waits for it.
    const QPointer<ZNoteTemplate> chosen(temple);
    // The guarded pointer turns null if the template is deleted before this runs, and then no note
    // is made.
    ZNewNoteTyping::makeLater(this, [this, chosen]() {
        if (chosen)
            newNoteAction(ZNOTE_TYPE_ZNF, chosen);
    });
}

void ZCatalogView::onPropertyAction()
{
    ZNoteCategory* category = getCurrCategory();
    if (!category || (category->getFlag() & ZCATEGORY_LINK))
        return;
    // The root of a store has no page of its own here; the store's configuration stands in for it.
    if (category->getFlag() & ZCATEGORY_ROOT) {
        onConfigStoreAction();
        return;
    }
    auto* page = new ZCatalogProperty(this);
    page->setCategory(category);
    ZItemPropertyPage::openInCenter(page, category->getName(), QVariant::fromValue(category), m_mainGui);
}

void ZCatalogView::onDestoryAllNoteAction()
{
    ZNoteCategory* category = m_mainGui ? m_mainGui->getCurrCategory() : nullptr;
    if (!category || !category->getStore())
        return;
    if (!category->getStore()->emptyTrash())
        ZWriteFailure::tell(this, tr("Empty Trash"),
                            tr("Some notes could not be deleted; they stay in the trash."));
    // Runs after a failure too, since some notes may be gone and the tree has to show what is
    // left.
    onRefreshAction();
}

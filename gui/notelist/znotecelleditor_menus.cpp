/*
 * Fills the category and tag menus from a note store and carries out what the user picks there, or
 * does with the selected text, on the open note. The menu handlers turn a model index back into
 * its object or colour, and do nothing when that fails or no note is open. Colour and title
 * changes are set on the note and then go through the save methods, while moving, tagging and
 * deleting are asked of a store directly.
 */
#include "znotecelleditor.h"

#include "tolvareditorabs.h"
#include "zcolormenuviewmodel.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "zmovefollow.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zthingmenuviewmodel.h"
#include "zwritefailure.h"

QAbstractItemModel* ZNoteCellEditor::categoryModel() const
{
    return m_categoryModel;
}

QAbstractItemModel* ZNoteCellEditor::tagModel() const
{
    return m_tagModel;
}

QAbstractItemModel* ZNoteCellEditor::colorModel() const
{
    return m_colorModel;
}

void ZNoteCellEditor::fillMenus(ZNoteStore* store)
{
    m_menuStore = store;
    QList<ZThing*> categories;
    for (ZNoteCategory* category : store->fetchCategoryByType(0))
        categories.append(category);
    m_categoryModel->setList(categories);
    m_categoryMenu->setModel(m_categoryModel, false);
    QList<ZThing*> tags;
    for (ZNoteTag* tag : store->fetchTagList())
        tags.append(tag);
    m_tagModel->setList(tags);
    m_tagMenu->setModel(m_tagModel, false);
}

QString ZNoteCellEditor::colorStyleText(const QString& color)
{
    // An empty result means there is no colour to apply, and onColorMenuTriggered stops on it.
    // "Black" in any letter case becomes a transparent background, while "#ff0000" gives
    // "background-color :#ff0000".
    if (color.isEmpty())
        return QString();
    if (color.trimmed().compare(QLatin1String("black"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("background-color :transparent");
    return QStringLiteral("background-color :") + color;
}

void ZNoteCellEditor::onColorMenuTriggered(QModelIndex index)
{
    const QString style = colorStyleText(m_colorModel->data(index, ZItemRole).toString());
    if (style.isEmpty() || !m_note)
        return;
    // Set before saveOrRender, because both of its paths, the full save of a dirty editor and the
    // note-only write, take the style from the note.
    m_note->setStyle(QStringLiteral("znote_preview_style"), style);
    applyDisplayStyle(style);
    m_editor->repaint();
    m_editor->update();
    saveOrRender();
}

void ZNoteCellEditor::onColorActivated(int position)
{
    // With five colours, positions 0 to 4 pass; -1 and 5 are ignored.
    if (position < 0 || position >= m_colorList.size())
        return;
    QModelIndex index = m_colorModel->index(position, 0);
    onColorMenuTriggered(index);
}

void ZNoteCellEditor::onCatalogMenuTriggered(QModelIndex index)
{
    // fillMenus lists the categories as ZThing pointers, so the item is read back as that type
    // first and then narrowed; another kind of object gives null.
    ZNoteCategory* category =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_categoryModel->data(index, ZItemRole)));
    if (!category || !m_note)
        return;
    // The move is made by the category's store, not looked up through the note.
    ZNoteStore* store = category->getStore();
    if (!store)
        return;
    // A note in the trash leaves it with the move, and the lists follow, as
    // from the grid.
    if (store->chooseNoteCategory(m_note.data(), category)) {
        emit noteMoved(category);
        ZMoveFollow::noteMoved();
    } else
        reportSaveFailure(m_note.data(), tr("Could not move note \"%1\" to another category."));
}

void ZNoteCellEditor::onTagMenuTriggered(QModelIndex index)
{
    ZNoteTag* tag = qobject_cast<ZNoteTag*>(zExactPointer<ZThing>(m_tagModel->data(index, ZItemRole)));
    if (!tag || !m_note || !m_note->getStore())
        return;
    if (!m_note->getStore()->tagNote(m_note.data(), tag))
        reportSaveFailure(m_note.data(), tr("Could not tag note \"%1\"."));
}

void ZNoteCellEditor::onTagAction()
{
    if (!m_note || !m_note->getStore())
        return;
    const QString name = m_editor->getSelectedText();
    if (name.isEmpty())
        return;
    ZNoteStore* store = m_note->getStore();
    ZNoteTag* tag = nullptr;
    // Letter case is ignored, so selecting "Work" reuses an existing tag "work" instead of adding
    // a second one.
    for (ZNoteTag* t : store->fetchTagList()) {
        if (t && t->getName().compare(name, Qt::CaseInsensitive) == 0) {
            tag = t;
            break;
        }
    }
    if (!tag) {
        tag = new ZNoteTag;
        tag->setName(name);
        tag->setStore(store);
        // The new tag is still owned here until the store accepts it, so only a failed insert
        // deletes it.
        if (!store->insertTag(tag)) {
            delete tag;
            reportSaveFailure(m_note.data(), tr("Could not tag note \"%1\"."));
            return;
        }
    }
    if (!store->tagNote(m_note.data(), tag))
        reportSaveFailure(m_note.data(), tr("Could not tag note \"%1\"."));
}

void ZNoteCellEditor::onSetTitleThisAction()
{
    if (!m_note || !m_note->getStore())
        return;
    const QString title = m_editor->getSelectedText();
    if (title.isEmpty())
        return;
    m_note->setName(title);
    // With unsaved text in the editor this saves the whole note, new title included; otherwise the
    // note alone is written, without the thumbnail that saveOrRender would draw.
    writeNote();
}

void ZNoteCellEditor::onDeleteAction()
{
    if (!m_note || !m_note->getStore())
        return;
    // What was typed goes with the note into the trash: written later, it
    // would take the note back out. Edits that cannot be written keep it here.
    if (!saveData())
        return;
    if (!m_note->getStore()->deleteNote(m_note.data()))
        ZWriteFailure::tell(this, tr("Delete"), tr("\"%1\" could not be deleted.").arg(tabTitle()));
}

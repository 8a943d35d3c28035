/*
 * Carries out the changes a user makes to the current row's tag: adding, renaming, deleting,
 * linking, and setting icon and style. Each slot reads the current row anew and returns quietly if
 * it does not fit. Row changes go through the model, while icon and style are set on the tag,
 * saved, and put back if saving fails. Adding raises m_adding first, so that the notice of the new
 * tag does not rebuild the tree under the open editor.
 */
#include "ztagview.h"
#include "ztagproperty.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "znote.h"
#include "ziconeditordialog.h"
#include "znotegui.h"
#include "znotestore.h"
#include "znotetag.h"
#include "ztagitem.h"
#include "ztagtreemodel.h"
#include "ztreeview.h"
#include "zwritefailure.h"

#include <QAction>
#include <QSortFilterProxyModel>

// Making, naming, decorating, linking and removing tags from the tag tree.

namespace {

// The view index of the store row above (or at) the index.
QModelIndex storeRowOf(QModelIndex index)
{
    // Climbs until the parent is invalid. With store > A > B, starting at B gives A, then the
    // store row, and stops. An invalid index comes back unchanged.
    while (index.isValid() && index.parent().isValid())
        index = index.parent();
    return index;
}

} // namespace

// Makes the row current before editing, since the other slots act on the current row. In a hidden
// tree no editor is opened, and a row inserted before the call stays.
void ZTagView::editRow(const QModelIndex& viewIndex)
{
    if (!viewIndex.isValid() || !m_tree->isVisible())
        return;
    m_tree->selectionModel()->setCurrentIndex(viewIndex, QItemSelectionModel::ClearAndSelect);
    m_tree->scrollTo(viewIndex);
    m_tree->edit(viewIndex);
}

void ZTagView::onTagAddAction()
{
    // Raised before the insert, because a tag notice may arrive while the row is being made.
    m_adding = true;
    const QModelIndex storeRow = storeRowOf(currentViewIndex());
    // Nothing made: later tag notices rebuild the tree again.
    if (!storeRow.isValid() || !m_proxy->insertRows(0, 1, storeRow)) {
        m_adding = false;
        return;
    }
    m_tree->expand(storeRow);
    editRow(m_proxy->index(0, 0, storeRow));
}

// Unlike New Tag, the current row itself becomes the parent. On a store row this therefore adds a
// top-level tag.
void ZTagView::onAddSubTagAction()
{
    m_adding = true;
    const QModelIndex parent = currentViewIndex();
    if (!parent.isValid() || !m_proxy->insertRows(0, 1, parent)) {
        m_adding = false;
        return;
    }
    m_tree->expand(parent);
    editRow(m_proxy->index(0, 0, parent));
}

void ZTagView::onTagEditAction()
{
    const QModelIndex index = currentViewIndex();
    if (!getCurrTag() || !m_tree->isVisible())
        return;
    m_tree->edit(index);
}

// A top-level tag is deleted from its store after the user agrees; below
// another tag, only that link goes and the tag stays.
void ZTagView::onTagDeleteAction()
{
    ZTagItem* item = currentItem();
    ZNoteTag* tag = getCurrTag();
    if (!item || !tag)
        return;
    // A source index, because the rows are removed through the model and not through the proxy.
    const QModelIndex index = currentSourceIndex();
    // Tells the two cases apart by the parent. In store > A > B, the parent of A is a store row,
    // so A is deleted from the store; the parent of B is A, so only the link between them goes,
    // without a question.
    if (isStoreRow(item->getParentItem())) {
        const QMessageBox::StandardButton answer = ZDialogProvider::instance()->warning(
            this, tr("Delete"),
            tr("Delete the tag \"%1\" from its note store? Its notes are not deleted, "
               "and its sub-tags stay as top-level tags.")
                .arg(tag->getName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        // The store comes first: if it refuses, the row stays and the tree still matches the
        // store.
        if (!tag->getStore()->deleteTag(tag)) {
            ZDialogProvider::instance()->warning(this, tr("Delete"),
                                                 tr("The tag \"%1\" could not be deleted.").arg(tag->getName()),
                                                 QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        m_model->removeRows(index.row(), 1, index.parent());
        // Its sub-tags are top-level now.
        scheduleRebuild();
        return;
    }
    m_model->removeRows(index.row(), 1, index.parent());
}

void ZTagView::onTagIconAction()
{
    if (!getCurrTag())
        return;
    const QString appDir = ZAppSettings::folderPath(ZAppSettings::UserData);
    QString path = ZIconEditorDialog::OpenGetIconFile(
        {QStringLiteral(":/category.png"), QStringLiteral(":/tags.png"), QStringLiteral(":/custom/"),
         ZAppSettings::folderPath(ZAppSettings::CustomIcons) + QLatin1Char('/')},
        this);
    if (path.isEmpty())
        return;
    // Icons in the user data folder are kept relative to it. With "/u/data", the pick
    // "/u/data/icons/a.png" becomes "icons/a.png", while ":/tags.png" stays whole. The slash in
    // the test keeps a neighbour such as "/u/database" from matching.
    if (path.startsWith(appDir + QLatin1Char('/')))
        path = path.mid(appDir.size() + 1);
    // Asked again, since the current row may have changed while the dialog was open.
    ZNoteTag* tag = getCurrTag();
    if (!tag)
        return;
    const QString previous = tag->getIconDirect();
    tag->setIcon(path);
    if (!tag->save()) {
        // Undoes the change in memory, so the tree does not show an icon that was never saved.
        tag->setIcon(previous);
        ZWriteFailure::tell(this, tr("Set Icon"), tr("The icon of \"%1\" could not be saved.").arg(tag->getName()));
        return;
    }
    const QModelIndex index = currentSourceIndex();
    emit m_model->dataChanged(index, index);
}

// Remembers the node, not the tag. On a store row the earlier copy is kept.
void ZTagView::onCopyTagAction()
{
    ZTagItem* item = currentItem();
    if (item && !isStoreRow(item))
        setCopiedTag(item);
}

// Links the copied tag under the current one (it keeps its other parents),
// unless that would make a cycle or it is there already.
void ZTagView::onPasteTagAction()
{
    ZTagItem* copied = copiedTag();
    ZTagItem* current = currentItem();
    if (!copied || !current || !copied->getTag() || !current->getTag())
        return;
    const QString copiedUid = copied->getTag()->getUid();
    const QString currentUid = current->getTag()->getUid();
    // With A > B, pasting A under B is refused because A is among B's ancestors. Pasting B under A
    // is refused because B's node already hangs there.
    if (copiedUid == currentUid || current->getAncestorTagList().contains(copiedUid)
        || copied->getDescendantTagList().contains(currentUid) || copied->getParentItem() == current)
        return;
    if (isStoreRow(current))
        return;
    const QModelIndex viewIndex = currentViewIndex();
    // Tags of different stores are not linked; the row is then only closed and opened again.
    if (current->getTag()->getStore() == copied->getTag()->getStore())
        m_model->linkUnder(currentSourceIndex(), copied->getTag());
    m_tree->collapse(viewIndex);
    m_tree->expand(viewIndex);
}

// Store rows are accepted here, unlike when a tag is copied.
void ZTagView::onCopyStyleAction()
{
    if (ZTagItem* item = currentItem())
        setCopiedStyle(item);
}

// The copied style is saved with the tag and shown at once.
void ZTagView::onPasteStyleAction()
{
    ZTagItem* copied = copiedStyle();
    ZNoteTag* tag = getCurrTag();
    if (!copied || !copied->getTag() || !tag || tag->getStore() != copied->getTag()->getStore())
        return;
    const QString key = QStringLiteral("tag_display_style");
    // The whole style text is kept for undoing, although only one key is replaced.
    const QString previous = tag->getStyleValues();
    tag->setStyle(key, copied->getTag()->getStyle(key));
    if (!tag->save()) {
        // A tag that had no style text gets an empty JSON object back.
        tag->setStyleValues(previous.isEmpty() ? QStringLiteral("{}") : previous);
        ZWriteFailure::tell(this, tr("Paste Style"), tr("The style of \"%1\" could not be saved.").arg(tag->getName()));
        return;
    }
    const QModelIndex index = currentSourceIndex();
    emit m_model->dataChanged(index, index);
}

// Needs the main window, which setMainGui supplies; without it nothing happens.
void ZTagView::onTagSelectChildsAction()
{
    ZNoteTag* tag = getCurrTag();
    if (!tag || !tag->getStore() || !m_mainGui)
        return;
    for (ZNote* note : tag->getStore()->fetchNoteOfTagList(tag, 0))
        m_mainGui->add2PoolList(static_cast<ZThing*>(note));
}

void ZTagView::onPropertyAction()
{
    ZNoteTag* tag = getCurrTag();
    if (!tag)
        return;
    auto* page = new ZTagProperty;
    // The page gets its tag before it is opened.
    page->setTag(tag);
    ZItemPropertyPage::openInCenter(page, tag->getName(), QVariant::fromValue(tag), m_mainGui);
}

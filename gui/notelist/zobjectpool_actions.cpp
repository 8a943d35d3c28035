// ZObjectPool: the batch actions, the menus they choose from and the
// settings toggles.
#include "zobjectpool.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlog.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"
#include "znoteimporter.h"
#include "znotelink.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zscriptrunner.h"
#include "zstat.h"
#include "zthingmenuviewmodel.h"
#include "zusagepromotion.h"
#include "ztabtitle.h"
#include "zwritefailure.h"

#include <QAction>
#include <QDir>
#include <QSet>
#include <QSettings>
#include <QTimer>

void ZObjectPool::updateMenuView()
{
    // Without a current store the menus keep the lists they had.
    ZNoteStore* store = ZNoteSession::getInstance()->getCurrStore();
    if (!store)
        return;
    const QList<ZNoteCategory*> categories = store->fetchCategoryByType(0);
    QList<ZThing*> things(categories.begin(), categories.end());
    // The list goes through zPromoteByUsage before the model gets it, because the number returned
    // is the separator that belongs to this list. The tags below take the same steps.
    int promoted = zPromoteByUsage(things, store, ZSTAT_CATEGORY);
    m_categoryModel->setList(things);
    m_categoryMenu->setSeparators({promoted});
    m_categoryMenu->setModel(m_categoryModel, false);

    const QList<ZNoteTag*> tags = store->fetchTagList();
    things = QList<ZThing*>(tags.begin(), tags.end());
    promoted = zPromoteByUsage(things, store, ZSTAT_TAG);
    m_tagModel->setList(things);
    m_tagMenu->setSeparators({promoted});
    m_tagMenu->setModel(m_tagModel, false);
}

void ZObjectPool::updateDeTagList()
{
    // Each note is asked through its own store, so the pool may mix stores. Tags are told apart by
    // pointer and kept in the order first met: notes with A, B and B, C give A, B, C.
    QList<ZThing*> carried;
    QSet<ZNoteTag*> seen;
    for (ZNote* note : notes()) {
        ZNoteStore* own = note->getStore();
        if (!own)
            continue;
        for (ZNoteTag* tag : own->getNoteTagList(note)) {
            if (tag && !seen.contains(tag)) {
                seen.insert(tag);
                carried.append(tag);
            }
        }
    }
    m_deTagModel->setList(carried);
    m_deTagMenu->setModel(m_deTagModel, false);
}

void ZObjectPool::tellStopped(const QString& title, const QString& text)
{
    ZLOG_WARN() << "batch action ended by a stopped script:" << text;
    ZDialogProvider::instance()->warning(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ZObjectPool::afterAction()
{
    // Auto Close empties the pool as well, since onHidePoolAction clears before it hides; with
    // both on, the second clearing finds nothing to do. The handlers that collect failures return
    // before coming here, so the pool outlives a partial failure.
    if (m_actAutoClear->isChecked())
        onClearPoolAction();
    if (m_actAutoClose->isChecked())
        onHidePoolAction();
}

static ZNoteTag* tagAt(ZThingMenuViewModel* model, const QModelIndex& index)
{
    // The cast gives null for a thing that is not a tag; the callers turn that into a null store
    // and return.
    return qobject_cast<ZNoteTag*>(zExactPointer<ZThing>(model->data(index, ZItemRole)));
}

void ZObjectPool::onTagMenuTriggered(const QModelIndex& index)
{
    ZNoteTag* tag = tagAt(m_tagModel, index);
    ZNoteStore* store = tag ? tag->getStore() : nullptr;
    if (!store)
        return;
    QStringList failed;
    const QList<ZNote*> batch = notes();
    // Declared outside the loop because one object has to span the whole batch, and stopped() is
    // read again after the last note.
    ZScriptRunner::Batch scripts;
    int done = 0;
    for (ZNote* note : batch) {
        // The question comes before each note, so the note during which the stop came still
        // counts. If it comes in the third of five and that note is tagged, the message says 3 of
        // 5 and the last two are not touched.
        if (scripts.stopped())
            break;
        if (store->tagNote(note, tag))
            ++done;
        else
            failed << ZTabTitle::forNote(note);
    }
    // Asked again after the loop so that a stop in the last note is reported too. A stop goes
    // before failures: names already in failed are not listed then.
    if (scripts.stopped()) {
        tellStopped(tr("Add Tag"), tr("The script of the tag \"%1\" was stopped. %2 of %3 notes were tagged; "
                                      "the others were left as they were.")
                                       .arg(tag->getName())
                                       .arg(done)
                                       .arg(batch.size()));
        return;
    }
    // Failures keep the pool as it is, so the user sees which notes to try again.
    if (!failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Add Tag"),
                            tr("These notes could not be tagged \"%1\": %2").arg(tag->getName(), failed.join(tr(", "))));
        return;
    }
    afterAction();
}

void ZObjectPool::onDeTagMenuTriggered(const QModelIndex& index)
{
    ZNoteTag* tag = tagAt(m_deTagModel, index);
    ZNoteStore* store = tag ? tag->getStore() : nullptr;
    if (!store)
        return;
    QStringList failed;
    // The tag's own store takes it off each note, and one failure does not end the loop: all
    // failed titles end up in one message.
    for (ZNote* note : notes()) {
        if (!store->detagNote(note, tag))
            failed << ZTabTitle::forNote(note);
    }
    if (!failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Remove Tag"),
                            tr("The tag \"%1\" could not be taken off these notes: %2").arg(tag->getName(), failed.join(tr(", "))));
        return;
    }
    afterAction();
}

void ZObjectPool::onAddFavoriteAction()
{
    ZNoteStore* store = ZNoteSession::getInstance()->getCurrStore();
    if (!store)
        return;
    const QString id = store->getSetting(QStringLiteral("favorite_id"));
    ZNoteCategory* favourite = store->loadCategory(id, false);
    // The favourites category may not exist yet; it is then made and loaded once more under the
    // same id. A second null is reported below.
    if (!favourite && store->initFavoriteCategory())
        favourite = store->loadCategory(id, false);
    QStringList failed;
    if (favourite) {
        for (ZNote* note : notes()) {
            if (!store->insertRelation(favourite->getUid(), note->getUid(), 1))
                failed << ZTabTitle::forNote(note);
        }
        // The count is brought up to date once after the loop, also when some notes failed, as the
        // others were added.
        store->updateCategoryNoteNum(favourite);
    }
    if (!favourite || !failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Add To Favorite"),
                            favourite ? tr("These notes could not be added to the favourites: %1").arg(failed.join(tr(", ")))
                                      : tr("The favourites could not be made."));
        return;
    }
    afterAction();
}

void ZObjectPool::onPasteToCatalogAction()
{
    ZNoteCategory* category = m_mainGui ? m_mainGui->getCurrCategory() : nullptr;
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store)
        return;
    QStringList failed;
    const QList<ZNote*> batch = notes();
    ZScriptRunner::Batch scripts;
    int done = 0;
    for (ZNote* note : batch) {
        if (scripts.stopped())
            break;
        if (store->copyNote(note, category, nullptr, true))
            ++done;
        else
            failed << ZTabTitle::forNote(note);
    }
    // The refresh is asked for before the outcome is looked at, because a stopped or partly failed
    // batch may have copied notes too. The timer emits it from the event loop, and with this as
    // context it is dropped if the pool is destroyed first.
    QTimer::singleShot(10, this, &ZObjectPool::catalogRefreshRequested);
    if (scripts.stopped()) {
        tellStopped(tr("Copy Here"), tr("The script of \"%1\" was stopped. %2 of %3 notes were copied there; "
                                        "the others were not.")
                                         .arg(category->getName())
                                         .arg(done)
                                         .arg(batch.size()));
        return;
    }
    if (!failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Copy Here"),
                            tr("These notes could not be copied to \"%1\": %2").arg(category->getName(), failed.join(tr(", "))));
        return;
    }
    afterAction();
}

void ZObjectPool::onCatalogMenuTriggered(const QModelIndex& index)
{
    ZNoteCategory* target =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_categoryModel->data(index, ZItemRole)));
    ZNoteStore* store = target ? target->getStore() : nullptr;
    if (!store || !m_mainGui)
        return;
    QStringList failed;
    const QList<ZNote*> batch = notes();
    // One stop of the category's script ends the whole move.
    ZScriptRunner::Batch scripts;
    int done = 0;
    for (ZNote* note : batch) {
        if (scripts.stopped())
            break;
        // A note in the trash leaves it with the move, as from the grid.
        if (store->chooseNoteCategory(note, target)) {
            ++done;
        } else {
            failed << ZTabTitle::forNote(note);
        }
    }
    // Like the copy, a move that ended early may already have changed the categories of some
    // notes, so the tree is refreshed in each case.
    QTimer::singleShot(10, this, &ZObjectPool::catalogRefreshRequested);
    if (scripts.stopped()) {
        tellStopped(tr("Move"), tr("The script of \"%1\" was stopped. %2 of %3 notes were moved there; "
                                   "the others were left where they were.")
                                    .arg(target->getName())
                                    .arg(done)
                                    .arg(batch.size()));
        return;
    }
    if (!failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Move"),
                            tr("These notes could not be moved to \"%1\": %2").arg(target->getName(), failed.join(tr(", "))));
        return;
    }
    afterAction();
}

void ZObjectPool::onLinkToNoteAction()
{
    ZNote* current = m_mainGui ? m_mainGui->getCurrNote() : nullptr;
    if (!current || !current->getStore())
        return;
    QStringList failed;
    for (ZNote* note : notes()) {
        const QString name = note->getName();
        // A name under two characters is not used as link text: "A" is replaced by the first 30
        // characters of the digest, "Ab" is kept.
        if (!zLinkNote(current, note, name.size() < 2 ? note->getDigest().left(30) : name))
            failed << ZTabTitle::forNote(note);
    }
    if (!failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Link To Note"),
                            tr("These notes could not be linked from \"%1\": %2")
                                .arg(ZTabTitle::forNote(current), failed.join(tr(", "))));
        return;
    }
    afterAction();
}

void ZObjectPool::onExportAction()
{
    const QString folder = ZDialogProvider::instance()->getExistingDirectory(nullptr, QString(), QString());
    if (folder.isEmpty())
        return;
    ZNoteImporter exporter;
    // Notes exported there before are replaced only when the user agrees,
    // as every other export asks before it replaces what is there.
    const QStringList before = exporter.exportedBefore(notes(), folder, 20);
    // No is the default button and Yes the only answer that goes on, so closing the dialog
    // replaces nothing. tr() fills in %n with the count first, then arg() puts the folder in for
    // %1.
    if (!before.isEmpty()
        && ZDialogProvider::instance()->warning(
               this, tr("Export Selected Notes"),
               tr("%1 already holds %n of these notes from an earlier export.\nDo you want to replace them?",
                  nullptr, before.size())
                   .arg(QDir::toNativeSeparators(folder)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // A negative result means the export is incomplete. The pool is kept either way, as
    // afterAction is not called here.
    if (exporter.exportNote(notes(), folder, 20) < 0) {
        ZLOG_WARN() << "pool export incomplete:" << folder;
        ZDialogProvider::instance()->warning(this, tr("Export Selected Notes"),
                                             tr("The notes could not be exported whole to %1.").arg(folder),
                                             QMessageBox::Ok, QMessageBox::Ok);
    }
}

void ZObjectPool::onRemoveAllAction()
{
    QStringList failed;
    for (ZNote* note : notes()) {
        // Each note is deleted by its own store. A note without one is passed over and not counted
        // as a failure.
        ZNoteStore* store = note->getStore();
        if (store && !store->deleteNote(note))
            failed << ZTabTitle::forNote(note);
    }
    if (!failed.isEmpty()) {
        ZWriteFailure::tell(this, tr("Delete"), tr("These notes could not be deleted: %1").arg(failed.join(tr(", "))));
        return;
    }
    // Cleared whether Auto Clear is on or not, since the pooled notes have just been deleted; Auto
    // Close then only adds the hiding.
    onClearPoolAction();
    if (m_actAutoClose->isChecked())
        onHidePoolAction();
}

void ZObjectPool::onSavePoolAction()
{
    if (m_actAutoClose->isChecked())
        onHidePoolAction();
}

void ZObjectPool::onApplayCmdAction()
{
    afterAction();
}

void ZObjectPool::onApplayScriptAction()
{
    afterAction();
}

void ZObjectPool::writeToggle(const char* key, bool value)
{
    // Group and key must match those initGui reads at start, or the choice is lost on the next
    // run.
    QSettings file(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Settings"));
    file.setValue(QLatin1String(key), value);
    file.endGroup();
}

void ZObjectPool::onAutoClearAction()
{
    // A checkable action changes its state before it emits triggered, so isChecked() is already
    // the new value.
    writeToggle("poollist.autoclear", m_actAutoClear->isChecked());
}

void ZObjectPool::onAutoCloseAction()
{
    writeToggle("poollist.autoclose", m_actAutoClose->isChecked());
}

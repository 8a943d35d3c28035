#include "znotecelleditor.h"

#include "tolvareditorabs.h"
#include "zcurrentnote.h"
#include "zdialogprovider.h"
#include "zguiclock.h"
#include "zlog.h"
#include "znoteeditwriter.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zuid.h"
#include "zstyleeditor.h"
#include "zunsavededits.h"
#include "ztabwidget.h"
#include "zwritefailure.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace {
qint64 g_lastThumbnailMs = 0;
// The one note style dialog of the process, made on first use.
QPointer<ZStyleEditor> g_styleDialog;
}

qint64 ZNoteCellEditor::lastThumbnailTime()
{
    return g_lastThumbnailMs;
}

void ZNoteCellEditor::resetThumbnailTime()
{
    g_lastThumbnailMs = 0;
}

bool ZNoteCellEditor::storeOpen() const
{
    if (!m_note)
        return false;
    if (m_note->getContentType() & ZNOTE_TYPE_SINGLE)
        return true;
    ZNoteStore* store = m_note->getStore();
    return store && store->isLoaded();
}

// Autosave ticks, owners leaving a cell, tab or window: the editor writes
// only when it holds unsaved edits.
bool ZNoteCellEditor::saveData()
{
    if (m_note && storeOpen()) {
        m_editor->fileSave();
        return !m_editor->isDirty() && !fieldsWaitForRow();
    }
    if (!editsCutOff())
        return true;
    tellEditsCutOff();
    return false;
}

bool ZNoteCellEditor::editsCutOff() const
{
    // Also a note the store had let go of before the frame took it (a view
    // held the object from before the store closed or swapped its database):
    // it reaches no store, and nothing writes it, also once the object went.
    const bool storeNote = !m_heldUid.isEmpty() || m_letGoNote
                           || (m_note && !(m_note->getContentType() & ZNOTE_TYPE_SINGLE) && ZUid::isAssigned(m_note->getUid()));
    return storeNote && m_editor->isDirty() && !storeOpen();
}

void ZNoteCellEditor::tellEditsCutOff()
{
    reportSaveFailure(m_note.data(), tr("Could not save note \"%1\": its note store was closed while the note was "
                                        "open. The changes are kept in this editor; copy them into another note "
                                        "to keep them."));
}

void ZNoteCellEditor::onEditorSaveReq(void* p)
{
    // Nothing writes into a store that closed under the frame: the edit
    // stays in the editor, and the user hears of it.
    if (p && editsCutOff()) {
        m_editor->keepDirty();
        tellEditsCutOff();
        return;
    }
    // Only the note this frame loaded and that still exists is written: after
    // its store closed the pointer the editor carries is stale.
    if (!p || !m_editorNote || p != static_cast<void*>(m_editorNote.data())) {
        if (p)
            m_editor->keepDirty();
        return;
    }
    ZNote* note = m_editorNote.data();
    ZNoteEditWriter::Edit edit;
    edit.digest = m_editor->htmlDigestString();
    if (note->getContentType() & ZNOTE_TYPE_TEXT) {
        edit.body = edit.digest;
        edit.withFont = true;
        edit.font = m_editor->getFontStyle();
    } else {
        edit.body = m_editor->htmlString();
    }
    // The note takes the text only once it is stored: until then it keeps
    // what was stored last, and the edit lives in the editor alone.
    // The user hears of a version kept aside only once the write is done:
    // no other save runs between the look at the stored body and the write.
    // A note whose row went has no stored version to keep: the save brings
    // it back with this editor's text.
    QString keptAs;
    const QString shownStyle = note->getStyle(QStringLiteral("znote_preview_style"));
    const bool gone = rowGone(note);
    if (gone && waitForRow(note))
        return;
    QString trashedIn;
    const bool trashed = !gone && rowTrashed(note, &trashedIn);
    // Out of the trash now: a later trash is one made while the frame has it.
    if (!gone && !trashed)
        m_openedInTrash = false;
    if ((!gone && !keepOtherVersion(note, edit.body, &keptAs)) || !ZNoteEditWriter::write(note, edit)) {
        m_editor->keepDirty();
        tellOtherVersionKept(keptAs);
        reportSaveFailure(note, tr("Could not save note \"%1\"; the changes are kept in the editor."));
        return;
    }
    m_loadedBody = edit.body;
    showStoredStyle(note, shownStyle);
    clearFailure();
    tellOtherVersionKept(keptAs);
    if (gone)
        tellNoteBack(note);
    else if (trashed && !m_openedInTrash)
        bringBackFromTrash(note, trashedIn);

    if (m_saveThumbnail && ZGuiClock::nowMs() - g_lastThumbnailMs > ThumbnailIntervalMs) {
        m_editor->saveThumbnail(note->getIconFile());
        g_lastThumbnailMs = ZGuiClock::nowMs();
    }
}

bool ZNoteCellEditor::keepOtherVersion(ZNote* note, const QString& body, QString* keptAs)
{
    // The body as stored now, not as the note object cached it: the object
    // may be one a list held from before another copy's change came in.
    ZNoteStore* store = note->getStore();
    const QString stored = store ? store->storedNoteBody(note) : note->getContent(true);
    if (stored == m_loadedBody || stored == body)
        return true;
    QString copyUid;
    if (!store || !store->keepConflictingCopy(note->getUid(), &copyUid)) {
        ZLOG_ERROR() << "note saved by another editor meanwhile, that version could not be kept:" << note->getUid();
        return false;
    }
    // That version is safe beside the note: the edit may go over it, and a
    // write that fails now does not copy it again.
    m_loadedBody = stored;
    ZNote* copy = store->loadNote(copyUid);
    *keptAs = copy ? copy->getName() : copyUid;
    return true;
}

void ZNoteCellEditor::tellOtherVersionKept(const QString& keptAs)
{
    if (keptAs.isEmpty())
        return;
    // The note is named as its tab names it: an untitled one by the start
    // of its text.
    const QString text = tr("Note \"%1\" was saved in another editor after this one opened it. "
                            "That version is kept beside it as \"%2\".")
                             .arg(tabTitle(), keptAs);
    emit statusChanged(text);
    ZDialogProvider::instance()->warning(this, tr("Save"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool ZNoteCellEditor::rowGone(ZNote* note)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store || (note->getContentType() & ZNOTE_TYPE_SINGLE) || !ZUid::isAssigned(note->getUid())
        || !store->isDatabaseOpen())
        return false;
    return !store->hasNoteRow(note->getUid());
}

bool ZNoteCellEditor::rowComesBack(ZNote* note)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    ZNoteStoreCStorage* cloud = store ? store->cloudStorage() : nullptr;
    return cloud && rowGone(note) && cloud->putsBackLater(note->getUid());
}

bool ZNoteCellEditor::waitForRow(ZNote* note)
{
    if (!rowComesBack(note))
        return false;
    m_editor->keepDirty();
    // Said in the status line: the user was told when the note opened
    // again, and an autosave is no reason for a message over the editor.
    m_lastError = tr("Note \"%1\" is saved once the next sync has put back the changes kept on this computer: "
                     "until then what is typed stays in this editor.")
                      .arg(tabTitle());
    ZLOG_WARN() << "note waits for the changes kept here to be put back, not saved yet:" << note->getUid();
    emit statusChanged(m_lastError);
    return true;
}

bool ZNoteCellEditor::fieldsWaitForRow() const
{
    ZNote* note = m_note.data();
    if (!ZCurrentNote::isStandIn(note) || !note->hasStoredFields() || !rowComesBack(note))
        return false;
    const ZNoteFields held = note->storedFields();
    const ZNoteFields now = note->fields();
    return now.title != held.title || now.style != held.style;
}

bool ZNoteCellEditor::carryWaitingFields(ZNote* from, ZNote* to)
{
    if (!from || !to || from == to || !ZCurrentNote::isStandIn(from) || !from->hasStoredFields())
        return false;
    const ZNoteFields held = from->storedFields();
    const ZNoteFields now = from->fields();
    bool carried = false;
    if (now.title != held.title) {
        to->setName(now.title);
        carried = true;
    }
    // Key by key: a key another copy set meanwhile stays.
    if (now.style != held.style) {
        const QString style = ZNoteFields::mergedStyle(held.style, now.style, to->fields().style);
        to->setStyleValues(style.isEmpty() ? QStringLiteral("{}") : style);
        carried = true;
    }
    return carried;
}

bool ZNoteCellEditor::rowTrashed(ZNote* note, QString* categoryId)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store || (note->getContentType() & ZNOTE_TYPE_SINGLE) || !ZUid::isAssigned(note->getUid())
        || !store->isDatabaseOpen())
        return false;
    return store->isNoteRowTrashed(note->getUid(), categoryId);
}

void ZNoteCellEditor::onNoteTrashed(ZNoteStore* store, const QString& uid)
{
    ZNote* note = m_editorNote.data();
    if (note && note->getStore() == store && note->getUid() == uid)
        m_openedInTrash = false;
}

void ZNoteCellEditor::bringBackFromTrash(ZNote* note, const QString& categoryId)
{
    ZNoteStore* store = note->getStore();
    const QString uid = note->getUid();
    ZNoteCategory* home = store->loadCategory(categoryId, false);
    const bool homeHoldsNotes = home && !(home->getFlag() & (ZCATEGORY_VIRTUAL | ZCATEGORY_TRASH));
    const bool back = homeHoldsNotes && store->restoreNote(uid);
    // The object follows its row: where it is, and whether in the trash.
    note->setCategoryId(categoryId);
    if (back)
        note->setNoteflag(note->getNoteflag() & ~1);
    // So does an object the store loaded while the note was in the trash
    // (the trash list's): the lists show the note by it.
    ZNote* listed = store->loadNote(uid);
    if (listed && listed != note) {
        listed->setName(note->getName());
        listed->setDigest(note->getDigest());
        const QString styles = note->getStyleValues();
        listed->setStyleValues(styles.isEmpty() ? QStringLiteral("{}") : styles);
        listed->setMd5sum(note->getMd5sum());
        listed->setCategoryId(categoryId);
    }
    QString text;
    if (back) {
        text = tr("Note \"%1\" was moved to the trash while this editor had it open. It is taken out of the "
                  "trash, back into \"%2\", with the text of this editor.")
                   .arg(tabTitle(), home->getName());
        ZLOG_WARN() << "note in the trash taken out by a save from its editor:" << uid;
    } else {
        text = tr("Note \"%1\" was moved to the trash while this editor had it open. The text of this editor "
                  "is saved in it, in the trash.")
                   .arg(tabTitle());
        ZLOG_WARN() << "edit saved into a note in the trash, which stays there:" << uid;
    }
    emit statusChanged(text);
    ZDialogProvider::instance()->warning(this, tr("Save"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ZNoteCellEditor::tellNoteBack(ZNote* note)
{
    ZNoteStore* store = note->getStore();
    ZNoteCategory* category = store ? store->loadCategory(note->getCategoryId(), false) : nullptr;
    const QString where = category ? category->getName() : QString();
    const QString text = tr("Note \"%1\" was removed while this editor had it open. It is stored again in \"%2\" "
                            "with the text of this editor.")
                             .arg(tabTitle(), where);
    ZLOG_WARN() << "note removed while open in an editor stored again:" << note->getUid();
    emit statusChanged(text);
    ZDialogProvider::instance()->warning(this, tr("Save"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ZNoteCellEditor::holdArchiveOf(ZNote* note)
{
    ZNoteStore* store = note ? note->getStore() : nullptr;
    const QString uid = store && !(note->getContentType() & ZNOTE_TYPE_SINGLE) ? note->getUid() : QString();
    if (store == m_heldStore.data() && uid == m_heldUid)
        return;
    if (m_heldStore && !m_heldUid.isEmpty())
        m_heldStore->releaseNoteArchive(m_heldUid);
    m_heldStore = uid.isEmpty() ? nullptr : store;
    m_heldUid = uid;
    if (m_heldStore)
        m_heldStore->holdNoteArchive(m_heldUid);
}

void ZNoteCellEditor::onNoteBodyWritten(ZNoteStore* store, const QString& uid)
{
    ZNote* note = m_editorNote.data();
    if (!note || note != m_note || note->getStore() != store || note->getUid() != uid)
        return;
    // Unsaved edits stay; this editor's own save arrives here while it is
    // still dirty.
    if (m_editor->isDirty() || note->getContent(true) == m_loadedBody)
        return;
    reload();
}

bool ZNoteCellEditor::hasUnsavedEdits() const
{
    return (m_note && storeOpen() && (m_editor->isDirty() || fieldsWaitForRow())) || editsCutOff();
}

bool ZNoteCellEditor::letGo()
{
    return letGo({this}, this);
}

bool ZNoteCellEditor::letGo(const QList<ZNoteCellEditor*>& frames, QWidget* parent)
{
    QList<ZNoteCellEditor*> unsaved;
    for (ZNoteCellEditor* frame : frames) {
        if (!frame->saveData())
            unsaved << frame;
    }
    if (unsaved.isEmpty())
        return true;
    // One question for them all.
    QStringList names;
    for (ZNoteCellEditor* frame : qAsConst(unsaved))
        names << frame->tabTitle();
    if (!ZUnsavedEdits::askDiscard(parent, names))
        return false;
    for (ZNoteCellEditor* frame : qAsConst(unsaved))
        frame->discardEdits();
    return true;
}

void ZNoteCellEditor::discardEdits()
{
    if (m_note)
        ZLOG_WARN() << "unsaved edits discarded:" << m_note->getUid();
    // The note kept its stored text; with the frame letting go of it no
    // later save writes the edits.
    m_note = nullptr;
    m_letGoNote = false;
    m_editorNote = nullptr;
    holdArchiveOf(nullptr);
    m_editor->setUserData(nullptr);
    m_editor->loadHtml(QString(), QUrl());
}

// A page asked to close (its tab closing): it goes only once its edits
// are written or the user discarded them.
void ZNoteCellEditor::closeEvent(QCloseEvent* event)
{
    if (letGo())
        event->accept();
    else
        event->ignore();
}

void ZNoteCellEditor::onThumbnailReq(void* p)
{
    if (!p || !m_editorNote || p != static_cast<void*>(m_editorNote.data()))
        return;
    m_editor->saveThumbnail(m_editorNote->getIconFile());
}

// The status line keeps the failure; the user is told once, not on every
// autosave that fails the same way again.
void ZNoteCellEditor::reportSaveFailure(ZNote* note, const QString& what)
{
    // Named as its tab names it.
    const QString text = what.arg(tabTitle());
    const bool repeated = text == m_lastError;
    m_lastError = text;
    ZLOG_WARN() << "note save failed:" << (note ? note->getUid() : m_heldUid);
    emit statusChanged(m_lastError);
    if (!repeated)
        ZWriteFailure::tell(this, tr("Save"), text);
}

// A save went through: the failure shown before is no longer true.
void ZNoteCellEditor::clearFailure()
{
    if (m_lastError.isEmpty())
        return;
    const bool shown = m_statusText == m_lastError;
    m_lastError.clear();
    if (shown)
        emit statusChanged(QString());
}

// Style, colour and title changes: a dirty editor saves the whole note (the
// new name and style go with the body); a clean one writes the note and
// renders its thumbnail at once.
void ZNoteCellEditor::saveOrRender()
{
    if (m_note && writeNote())
        m_editor->saveThumbnail(m_note->getIconFile());
}

bool ZNoteCellEditor::writeNote()
{
    if (m_editor->isDirty()) {
        m_editor->fileSave();
        return false;
    }
    const bool gone = rowGone(m_note.data());
    const QString shownStyle = m_note->getStyle(QStringLiteral("znote_preview_style"));
    if (gone && waitForRow(m_note.data()))
        return false;
    if (!m_note->saveNote(true)) {
        // A note removed with its text (elsewhere, or here) is not stored
        // again by a new title or colour alone.
        reportSaveFailure(m_note.data(), gone ? tr("Could not save note \"%1\": it was removed, and its text "
                                                    "with it.")
                                              : tr("Could not save note \"%1\"."));
        return false;
    }
    clearFailure();
    showStoredStyle(m_note.data(), shownStyle);
    // The title, too, may be another copy's: the tab names the note as
    // stored.
    onEditorDirtyChanged(m_editor->isDirty());
    if (gone)
        tellNoteBack(m_note.data());
    return true;
}

void ZNoteCellEditor::showStoredStyle(ZNote* note, const QString& shownStyle)
{
    if (note && note == m_note.data() && note->getStyle(QStringLiteral("znote_preview_style")) != shownStyle)
        applyPreviewStyle(m_editor, note);
}

void ZNoteCellEditor::onTitleSaveReq(QString title)
{
    if (!m_note)
        return;
    m_note->setName(title);
    writeNote();
}

ZStyleEditor* ZNoteCellEditor::styleDialog()
{
    if (!g_styleDialog) {
        g_styleDialog = new ZStyleEditor;
        g_styleDialog->setWindowOpacity(0.95);
    }
    return g_styleDialog;
}

// The note style dialog edits the name and both styles; whichever way it
// closes, what it holds is written back.
void ZNoteCellEditor::onStyleBtn()
{
    ZStyleEditor* dialog = styleDialog();
    if (!m_note)
        return;
    dialog->initStyle(m_note->getName(), m_note->getStyle(QStringLiteral("znote_preview_title")),
                      m_note->getStyle(QStringLiteral("znote_preview_style")));
    ZDialogProvider::instance()->execDialog(dialog);
    if (!m_note)
        return;
    onStyleSaveReq(dialog->titleEdit->text(), dialog->titleStyle, dialog->viewStyle);
}

void ZNoteCellEditor::onStyleSaveReq(QString title, QString titleStyle, QString viewStyle)
{
    if (!m_note)
        return;
    m_note->setName(title);
    // A style the dialog showed and left as it was is no change: one the
    // note takes from its store's setting stays so, and a save does not
    // write it over another copy's.
    const QString titleKey = QStringLiteral("znote_preview_title");
    const QString viewKey = QStringLiteral("znote_preview_style");
    if (titleStyle != m_note->getStyle(titleKey))
        m_note->setStyle(titleKey, titleStyle);
    if (viewStyle != m_note->getStyle(viewKey))
        m_note->setStyle(viewKey, viewStyle);
    applyDisplayStyle(viewStyle);
    saveOrRender();
    if (m_parentTab)
        m_parentTab->updateTabText(this, title);
}

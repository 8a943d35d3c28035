// ZNoteCellDelegate: the in-cell editor. One of the two shared frames moves
// into the focused cell inside a group box that becomes the cell's index
// widget; whoever takes it out saves it first.
#include "znotecelldelegate.h"

#include "tolvareditorabs.h"
#include "zappsettings.h"
#include "zcurrentnote.h"
#include "zlog.h"
#include "znewnoteplace.h"
#include "znewnotetyping.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zutils.h"
#include "ztabtitle.h"
#include "zwritefailure.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

void ZNoteCellDelegate::setEditor(ZNoteCellEditor* text, ZNoteCellEditor* html)
{
    m_textFrame = text;
    m_htmlFrame = html;
    m_currentFrame = html;
    adoptFrame(text);
    adoptFrame(html);
}

void ZNoteCellDelegate::setFrameSource(std::function<ZNoteCellEditor*(ZNoteEditorType_t)> source)
{
    m_frameSource = std::move(source);
}

void ZNoteCellDelegate::adoptFrame(ZNoteCellEditor* frame)
{
    if (!frame)
        return;
    connect(frame, &ZNoteCellEditor::maxEditorReq, this, &ZNoteCellDelegate::onMaxNoteEditor,
            Qt::UniqueConnection);
    connect(frame, &ZNoteCellEditor::closeEditorReq, this, &ZNoteCellDelegate::commitAndCloseEditor,
            Qt::UniqueConnection);
}

void ZNoteCellDelegate::pasteText(const QString& text)
{
    if (m_currentFrame && m_currentFrame->isVisible())
        m_currentFrame->pasteText(text);
}

void ZNoteCellDelegate::clearLayout(QLayout* layout, bool deleteWidgets)
{
    ZUtils::clearLayout(layout, deleteWidgets ? ZUtils::DeleteWidgets : ZUtils::HideWidgets);
}

ZNoteCellEditor* ZNoteCellDelegate::frameFor(ZNote* note)
{
    const ZNoteEditorType_t type = ZNoteCellEditor::editorTypeFor(note);
    QPointer<ZNoteCellEditor>& frame = type == ZNOTE_EDITOR_TEXT ? m_textFrame : m_htmlFrame;
    if (!frame && m_frameSource) {
        frame = m_frameSource(type);
        adoptFrame(frame);
    }
    return frame;
}

// The shared frame leaves the cell alive: out of the group box, hidden and
// without parent, before the group box (the index widget) is deleted.
void ZNoteCellDelegate::detachFrame(const QModelIndex& cell)
{
    if (m_currentFrame) {
        if (m_groupLayout)
            m_groupLayout->removeWidget(m_currentFrame);
        m_currentFrame->hide();
        m_currentFrame->setParent(nullptr);
    }
    if (m_groupLayout) {
        clearLayout(m_groupLayout, true);
        m_groupLayout = nullptr;
    }
    if (QTableView* table = qobject_cast<QTableView*>(m_view)) {
        if (cell.isValid() && table->indexWidget(cell))
            table->setIndexWidget(cell, nullptr);
    }
}

void ZNoteCellDelegate::leaveGroupBox()
{
    bool left = false;
    for (ZNoteCellEditor* frame : {m_textFrame.data(), m_htmlFrame.data()}) {
        if (frame && m_groupBox && frame->parentWidget() == m_groupBox.data()) {
            releaseFrame(frame, true);
            left = true;
        }
    }
    if (!left)
        return;
    m_groupLayout = nullptr;
    m_editIndex = QModelIndex();
}

void ZNoteCellDelegate::releaseFrame(ZNoteCellEditor* frame, bool closeNote, bool keepNote)
{
    if (closeNote) {
        // Edits that cannot be written (the failure told) stay in the frame
        // with its note: the frame comes back once the grid is filled again.
        // A frame kept on its note stays as it is, its edits in it, and
        // takes the keyboard back when it had it.
        const bool written = !keepNote && frame->saveData();
        // The keyboard of its window counts, also while another window has
        // it (the dialog an import runs in, a note window, another program).
        if (keepNote && frame->isAncestorOf(frame->window()->focusWidget()))
            m_keptFrameHadKeys = true;
        frame->hide();
        if (written)
            frame->setNote(nullptr);
        else
            m_keptFrame = frame;
    }
    if (m_groupLayout)
        m_groupLayout->removeWidget(frame);
    frame->setParent(nullptr);
}

bool ZNoteCellDelegate::isOpen(const ZNoteCellEditor* frame) const
{
    return frame && frame->getNote() && !frame->isHidden() && frame->parentWidget();
}

ZNote* ZNoteCellDelegate::editedNote() const
{
    if (isOpen(m_currentFrame))
        return m_currentFrame->getNote();
    for (const ZNoteCellEditor* frame : {m_textFrame.data(), m_htmlFrame.data()}) {
        if (isOpen(frame))
            return frame->getNote();
    }
    return nullptr;
}

void ZNoteCellDelegate::showHeldEdit(ZNoteCellEditor* frame)
{
    ZNote* held = frame->getNote();
    if (!held)
        return;
    // The status line says again why the edit is held.
    if (!frame->lastError().isEmpty())
        emit frame->statusChanged(frame->lastError());
    if (isOpen(frame)) {
        frame->setFocus();
        return;
    }
    const QModelIndex cell = cellOf(held);
    if (!cell.isValid()) {
        m_currentFrame = frame;
        emit onEditorMaxReq(held);
        return;
    }
    QTableView* table = qobject_cast<QTableView*>(m_view);
    // The frame in sight leaves its cell first (keeping whatever it holds),
    // so that the cell change below does not try to write it again.
    if (table && m_editIndex.isValid() && table->indexWidget(m_editIndex))
        detachFrame(m_editIndex);
    if (table)
        table->setCurrentIndex(cell);
    embedFrame(frame, cell);
    m_groupBox->show();
    frame->show();
    frame->setFocus();
}

bool ZNoteCellDelegate::letGoFrames(ZNote* note)
{
    QList<ZNoteCellEditor*> frames;
    for (ZNoteCellEditor* frame : {m_textFrame.data(), m_htmlFrame.data()}) {
        if (frame && frame->getNote() && (!note || frame->getNote() == note))
            frames << frame;
    }
    return ZNoteCellEditor::letGo(frames, m_view);
}

bool ZNoteCellDelegate::saveFrames(ZNote* note)
{
    bool written = true;
    for (ZNoteCellEditor* frame : {m_textFrame.data(), m_htmlFrame.data()}) {
        if (frame && note && frame->getNote() == note && !frame->saveData())
            written = false;
    }
    return written;
}

QVariant ZNoteCellDelegate::caretOf(ZNote* note) const
{
    if (!note || editedNote() != note || !m_currentFrame || m_currentFrame->getNote() != note)
        return QVariant();
    return m_currentFrame->getEditor()->caretState();
}

void ZNoteCellDelegate::makeGroupBox(bool defaultSpacing)
{
    QGroupBox* box = new QGroupBox;
    box->setAutoFillBackground(true);
    box->setFlat(true);
    m_groupBox = box;
    m_groupLayout = new QVBoxLayout(box);
    if (!defaultSpacing) {
        m_groupLayout->setSpacing(0);
        m_groupLayout->setContentsMargins(0, 0, 0, 0);
        m_groupLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}

void ZNoteCellDelegate::embedFrame(ZNoteCellEditor* frame, const QModelIndex& cell)
{
    m_editIndex = cell;
    makeGroupBox(false);
    m_currentFrame = frame;
    m_groupLayout->addWidget(frame);
    frame->setMaxEnable(true);
    if (QTableView* table = qobject_cast<QTableView*>(m_view))
        table->setIndexWidget(cell, m_groupBox);
}

QModelIndex ZNoteCellDelegate::cellOf(ZNote* note) const
{
    const QAbstractItemModel* model = m_view ? m_view->model() : nullptr;
    if (!model || !note)
        return QModelIndex();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            // An editor opened on the store's object of a note the list
            // still holds an older object of (the list follows the store's
            // rows at its next pass) is that note's cell's.
            if (ZCurrentNote::same(noteOf(cell), note))
                return cell;
        }
    }
    return QModelIndex();
}

void ZNoteCellDelegate::setRowHeights(int previousRow, int currentRow)
{
    QTableView* table = qobject_cast<QTableView*>(m_view);
    if (!m_fishEye || !table)
        return;
    if (previousRow >= 0 && previousRow != currentRow)
        table->setRowHeight(previousRow, int(m_normalHeight));
    if (currentRow >= 0)
        table->setRowHeight(currentRow, int(m_focusHeight));
}

void ZNoteCellDelegate::onNoteTableChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (ZNote* note = noteOf(current))
        emit currentNoteChanged(note);
    QTableView* table = qobject_cast<QTableView*>(m_view);
    const bool editorLeaves = table && previous.isValid() && table->indexWidget(previous);
    // An edit that cannot be written (the failure told) keeps its frame in
    // its cell, and the cell its height, until it is written or the user
    // discards it on a road that asks.
    if (editorLeaves && m_currentFrame && !m_currentFrame->saveData()) {
        setRowHeights(-1, current.isValid() ? current.row() : -1);
        return;
    }
    setRowHeights(previous.isValid() ? previous.row() : -1, current.isValid() ? current.row() : -1);
    if (editorLeaves)
        detachFrame(previous);
}

ZNote* ZNoteCellDelegate::storedNoteOf(const QModelIndex& index) const
{
    ZNote* listed = noteOf(index);
    if (!listed)
        return nullptr;
    ZNote* stored = ZCurrentNote::of(listed);
    if (!stored)
        ZCurrentNote::tellGone(m_view, listed);
    return stored;
}

ZNote* ZNoteCellDelegate::createNoteForCell()
{
    ZNewNoteTyping::Command typing;
    ZNoteSession* session = ZNoteSession::getInstance();
    ZNoteCategory* category = session ? session->getCurrCategory() : nullptr;
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!ZNewNotePlace::takesNotes(category)) {
        ZLOG_WARN() << "error onNoteTableFocused no model";
        return nullptr;
    }
    ZNote* note = new ZNote;
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setStore(store);
    note->setCategoryId(category->getUid());
    note->setStyle(QStringLiteral("znote_preview_style"),
                   ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString());
    emit noteMaking(note);
    if (!store->insertNote(note, category, session->getCurrNote(), true)) {
        ZLOG_WARN() << "error onNoteTableFocused: the new note was not stored";
        delete note;
        return nullptr;
    }
    typing.made(note);
    session->setCurrNote(note);
    return note;
}

void ZNoteCellDelegate::onNoteTableFocused(const QModelIndex& current, const QModelIndex& previous)
{
    ZNote* note = noteOf(current);
    if (!note) {
        note = createNoteForCell();
        if (!note)
            return;
    } else if (!(note = storedNoteOf(current))) {
        return;
    }
    // The shared frames may still hold another note's edits: they are
    // written before a frame takes the next note. A frame of the other kind
    // that cannot write its edit (the failure told) keeps its note while it
    // leaves the cell. The frame that would show the next note and cannot
    // write what it holds is not loaded over: its edit is shown instead, or,
    // when it is this very note's, shown as it is.
    ZNoteCellEditor* target = frameFor(note);
    if (!target)
        return;
    bool loadNote = true;
    if (m_currentFrame && m_currentFrame != target)
        m_currentFrame->saveData();
    if (!target->saveData()) {
        if (target->getNote() != note) {
            showHeldEdit(target);
            return;
        }
        loadNote = false;
    }
    emit currentNoteChanged(note);
    setRowHeights(previous.isValid() ? previous.row() : -1, current.row());
    QTableView* table = qobject_cast<QTableView*>(m_view);
    if (table && previous.isValid() && table->indexWidget(previous))
        detachFrame(previous);
    else if (table && m_editIndex.isValid() && table->indexWidget(m_editIndex))
        detachFrame(m_editIndex);

    m_editIndex = current;
    makeGroupBox(false);
    m_currentFrame = target;
    m_groupLayout->addWidget(m_currentFrame);
    m_currentFrame->setMaxEnable(true);
    m_currentFrame->show();
    if (table)
        table->setIndexWidget(current, m_groupBox);
    if (loadNote)
        m_currentFrame->setNote(note);
    m_currentFrame->setFocus();
    // A note just made gets what was typed while it came.
    ZNewNoteTyping::instance()->editorReady(note, m_currentFrame);
}

void ZNoteCellDelegate::onOpenEditor(const QModelIndex& index)
{
    ZNote* note = storedNoteOf(index);
    if (!note)
        return;
    ZNoteCellEditor* frame = frameFor(note);
    ZNoteCellEditor* other = frame == m_textFrame ? m_htmlFrame : m_textFrame;
    if (!frame)
        return;
    // What either frame holds is written before one of them changes note
    // (the current frame is one of the two; the other may still hold an
    // edit whose save failed before). A frame that cannot write its edit
    // keeps it, the failure told: this note is not opened over it, that
    // edit is shown instead; when it is this note's own, the frame shows
    // this note with it.
    const bool written = frame->saveData();
    if (!written && frame->getNote() != note) {
        showHeldEdit(frame);
        return;
    }
    if (other && other != frame && other->saveData())
        other->setNote(nullptr);
    QTableView* table = qobject_cast<QTableView*>(m_view);
    if (table && m_editIndex.isValid() && table->indexWidget(m_editIndex))
        detachFrame(m_editIndex);
    embedFrame(frame, index);
    if (written)
        frame->setNote(note);
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    m_groupBox->show();
    frame->show();
    QWidget* window = frame->window();
    if (window && !m_leavesKeyboard)
        QApplication::setActiveWindow(window);
    m_groupBox->setFocus(Qt::OtherFocusReason);
    frame->setFocus();
    if (ZNoteSession* session = ZNoteSession::getInstance())
        session->setCurrNote(note);
}

void ZNoteCellDelegate::reopenEditor(const QModelIndex& index)
{
    const QScopedValueRollback<bool> leaves(m_leavesKeyboard, true);
    onOpenEditor(index);
}

void ZNoteCellDelegate::onNoteTableDoubleClicked(QMouseEvent* event)
{
    if (!m_view || !event)
        return;
    const QModelIndex index = m_view->selectionModel() ? m_view->selectionModel()->currentIndex()
                                                       : m_view->currentIndex();
    if (noteOf(index)) {
        if (index.isValid())
            onOpenEditor(index);
        else
            emit newNoteReq(event->pos());
        event->accept();
        return;
    }
    emit newNoteReq(event->pos());
}

void ZNoteCellDelegate::onMaxNoteEditor(ZNote* note)
{
    if (m_currentFrame) {
        if (m_groupLayout)
            m_groupLayout->removeWidget(m_currentFrame);
        m_currentFrame->hide();
        m_currentFrame->setParent(nullptr);
    }
    emit onEditorMaxReq(note);
}

void ZNoteCellDelegate::onEditorMined()
{
    if (!m_currentFrame)
        return;
    QTableView* table = qobject_cast<QTableView*>(m_view);
    if (m_editIndex.isValid()) {
        if (table && table->indexWidget(m_editIndex) && m_groupBox && m_groupLayout)
            m_groupLayout->addWidget(m_currentFrame);
    } else {
        makeGroupBox(true);
        m_groupLayout->addWidget(m_currentFrame);
    }
    m_currentFrame->show();
}

void ZNoteCellDelegate::commitAndCloseEditor()
{
    ZNoteCellEditor* frame = qobject_cast<ZNoteCellEditor*>(sender());
    if (!frame)
        frame = m_currentFrame;
    if (!frame)
        return;
    // An editor whose edits could not be written stays open with them.
    if (frame->isVisible() && !frame->saveData())
        return;
    // The keyboard the editor held goes back to the grid, on the card that
    // was open, not on to whatever widget of the window comes next.
    QWidget* focus = QApplication::focusWidget();
    if (m_view && focus && (focus == frame || frame->isAncestorOf(focus)))
        m_view->setFocus(Qt::OtherFocusReason);
    releaseFrame(frame, frame->isVisible());
    if (QTableView* table = qobject_cast<QTableView*>(m_view)) {
        const QModelIndex current = table->selectionModel() ? table->selectionModel()->currentIndex()
                                                            : QModelIndex();
        if (current.isValid() && table->indexWidget(current))
            table->setIndexWidget(current, nullptr);
    }
    m_groupLayout = nullptr;
}

// The reset deletes the index widgets; the shared frames must not go with them.
void ZNoteCellDelegate::beforeResetTable()
{
    for (ZNoteCellEditor* frame : {m_textFrame.data(), m_htmlFrame.data()}) {
        if (!frame)
            continue;
        const bool open = isOpen(frame);
        // A refill leaves a maximised editor on its page: no cell holds it.
        if (m_refilling && open && frame->parentWidget() != m_groupBox.data()) {
            m_refillMaxFrame = frame;
            continue;
        }
        releaseFrame(frame, frame->isVisible() || frame == m_currentFrame,
                     m_refilling && (open || frame == m_keptFrame));
    }
    m_groupLayout = nullptr;
    m_editIndex = QModelIndex();
}

void ZNoteCellDelegate::afterResetTable()
{
    QTableView* table = qobject_cast<QTableView*>(m_view);
    ZNoteCellEditor* maximised = m_refillMaxFrame;
    m_refillMaxFrame = nullptr;
    if (maximised && maximised->getNote()) {
        // Its cell holds the empty box the editor goes back to when restored.
        const QModelIndex cell = cellOf(maximised->getNote());
        if (cell.isValid() && table) {
            m_editIndex = cell;
            makeGroupBox(false);
            table->setIndexWidget(cell, m_groupBox);
        }
    }
    ZNoteCellEditor* frame = m_keptFrame;
    m_keptFrame = nullptr;
    const bool hadKeys = m_keptFrameHadKeys;
    m_keptFrameHadKeys = false;
    if (!frame || !frame->getNote())
        return;
    const QModelIndex cell = cellOf(frame->getNote());
    if (!cell.isValid()) {
        // A frame kept only to stay open lets go of a note no longer listed;
        // one holding an edit not written yet shows it maximised.
        if (!frame->getEditor()->isDirty()) {
            frame->setNote(nullptr);
            return;
        }
        m_currentFrame = frame;
        emit onEditorMaxReq(frame->getNote());
        if (hadKeys)
            frame->setFocus();
        return;
    }
    if (table)
        table->setCurrentIndex(cell);
    embedFrame(frame, cell);
    m_groupBox->show();
    frame->show();
    if (hadKeys)
        frame->setFocus();
}

void ZNoteCellDelegate::onEditorSave(ZNote* note)
{
    if (note && !note->saveNote(true))
        ZWriteFailure::tell(m_view, tr("Save"), tr("Could not save note \"%1\".").arg(ZTabTitle::forNote(note)));
}

void ZNoteCellDelegate::onNoteAdded(ZNoteStore*, ZNote*)
{
}

// Drops the deleted note's cells from the grid by resetting the view; the
// model is refilled by the note list.
void ZNoteCellDelegate::onNoteDeleted(ZNoteStore*, ZNote* note)
{
    if (!note || !m_view || !m_view->model())
        return;
    // The frame lets go of the note once its edits are written or the
    // user discarded them; else the reset below keeps them in the frame.
    if (m_currentFrame && m_currentFrame->getNote() == note && m_currentFrame->letGo()) {
        m_currentFrame->hide();
        m_currentFrame->setNote(nullptr);
        m_currentFrame->setParent(nullptr);
        m_groupLayout = nullptr;
    }
    m_view->reset();
}

bool ZNoteCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::HoverEnter) {
        if (m_currentFrame && m_currentFrame->isVisible())
            m_currentFrame->setFocus();
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ZNoteCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    if (event->type() == QEvent::HoverEnter && m_currentFrame && m_currentFrame->isVisible())
        m_currentFrame->setFocus();
    return QStyledItemDelegate::eventFilter(object, event);
}

QWidget* ZNoteCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (index.column() > 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    ZNoteCellEditor* frame = new ZNoteCellEditor(ZNOTE_EDITOR_HTML, parent);
    connect(frame, &ZNoteCellEditor::editingFinished, this, &ZNoteCellDelegate::commitAndCloseEditor);
    return frame;
}

void ZNoteCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor && editor == m_groupBox.data())
        const_cast<ZNoteCellDelegate*>(this)->leaveGroupBox();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void ZNoteCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() > 1)
        QStyledItemDelegate::setEditorData(editor, index);
}

void ZNoteCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    if (index.column() > 1)
        QStyledItemDelegate::setModelData(editor, model, index);
}

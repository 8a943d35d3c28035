#include "znotelistview.h"

#include "znote.h"

ZNoteListView::ZNoteListView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("noteListView"));
}

ZNoteListView::~ZNoteListView() = default;

ZNote* ZNoteListView::getCurrNote() const
{
    return nullptr;
}

QList<ZNote*> ZNoteListView::modelData() const
{
    QList<ZNote*> notes;
    for (const QPointer<ZNote>& note : m_notes) {
        if (note)
            notes.append(note.data());
    }
    return notes;
}

void ZNoteListView::setModelData(QList<ZNote*> notes, bool keepCurrent)
{
    Q_UNUSED(keepCurrent);
    m_notes.clear();
    for (ZNote* note : notes)
        m_notes.append(note);
}

void ZNoteListView::pasteText(const QString& text)
{
    Q_UNUSED(text);
}

void ZNoteListView::onStoreLoaded(ZNoteStore* store)
{
    Q_UNUSED(store);
}

void ZNoteListView::onStoreClosed(ZNoteStore* store)
{
    Q_UNUSED(store);
}

void ZNoteListView::freshNoteTableWidth(int width)
{
    Q_UNUSED(width);
}

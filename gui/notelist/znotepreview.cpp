/*
 * Wraps a note cell in a frame whose border shows the selection, and turns mouse events on the
 * whole area into signals that carry the note. The cell lets the mouse through, so presses reach
 * the frame, which flips m_selected and redraws its border.
 */
#include "znotepreview.h"

#include "znote.h"
#include "znotecellwidget.h"

#include <QHBoxLayout>
#include <QMouseEvent>

ZNotePreview::ZNotePreview(QWidget* parent)
    : QFrame(parent)
{
    initGui();
}

void ZNotePreview::initGui()
{
    setObjectName(QStringLiteral("notePreview"));
    showSelected();
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setMinimumWidth(90);
    setMaximumWidth(300);
    m_cell = new ZNoteCellWidget(this);
    // Presses and double clicks are the tile's.
    m_cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_cell, 0);
}

void ZNotePreview::setNote(ZNote* note)
{
    if (!note)
        return;
    m_note = note;
    m_cell->setNote(note);
}

void ZNotePreview::showSelected()
{
    if (m_selected) {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Sunken);
        setLineWidth(2);
        setMidLineWidth(2);
    } else {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Plain);
        setLineWidth(1);
        setMidLineWidth(1);
    }
}

// The state is flipped before the signal goes out, so a slot that calls isSelected() gets the new
// value. In a double click the first press flips it too, before noteDoubleClicked follows.
void ZNotePreview::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_selected = !m_selected;
    showSelected();
    emit noteSelectChanged(m_note.data());
}

void ZNotePreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // The note is held guarded: if it has been destroyed meanwhile, the signal carries null.
    emit noteDoubleClicked(m_note.data());
}

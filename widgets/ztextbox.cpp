/*
 * Keeps the text twice, in m_text for the signals and in a label for display. A press flips the
 * selected state, draws the frame sunken and starts a one-second timer that brings the plain frame
 * back through restoreStyle, which the constructor also uses for the first look.
 */
#include "ztextbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

ZTextBox::ZTextBox(QWidget* parent)
    : QFrame(parent)
{
    restoreStyle();
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    setMinimumWidth(150);
    setMaximumWidth(600);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    setToolTip(tr("Double Click to insert current Editor."));
}

void ZTextBox::setText(const QString& text)
{
    m_text = text;
    m_label->setText(text);
}

void ZTextBox::setPreviewType(int type)
{
    m_previewType = type;
}

void ZTextBox::restoreStyle()
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setLineWidth(2);
    setMidLineWidth(2);
}

void ZTextBox::mousePressEvent(QMouseEvent*)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setLineWidth(2);
    setMidLineWidth(2);
    QTimer::singleShot(1000, this, &ZTextBox::restoreStyle);
    m_selected = !m_selected;
    // The flag is flipped before this, so a receiver calling isSelected() sees the new state.
    emit textSelectChanged(m_text);
}

void ZTextBox::mouseDoubleClickEvent(QMouseEvent*)
{
    emit textDoubleClicked(m_text);
}

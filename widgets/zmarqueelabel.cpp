/*
 * Shows the next text of a list on each refresh.
 */
#include "zmarqueelabel.h"

int ZMarqueeLabel::s_index = 0;

ZMarqueeLabel::ZMarqueeLabel(QWidget* parent)
    : QLabel(parent)
{
}

void ZMarqueeLabel::setStr(const QStringList& texts)
{
    m_texts = texts;
}

void ZMarqueeLabel::refreshLabel()
{
    if (m_texts.isEmpty())
        return;
    // With three texts index 2 wraps to 0; the modulo also brings an index advanced by a label
    // with more texts into range.
    s_index = (s_index + 1) % m_texts.size();
    setText(m_texts.at(s_index));
}

void ZMarqueeLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

/*
 * Keeps a coloured state word in a label readable when its surroundings change. show() attaches
 * one helper object to the label and stores the word; update() writes it as rich text, and the
 * event filter calls update() again on style, palette, parent or show events.
 */
#include "zstatetext.h"

#include "zreadabletext.h"

#include <QColor>
#include <QEvent>
#include <QLabel>

ZStateText::ZStateText(QLabel* label) : QObject(label), m_label(label)
{
    label->installEventFilter(this);
}

void ZStateText::show(QLabel* label, const QString& text, bool good, const QString& fontStyle)
{
    if (!label)
        return;
    // A helper from an earlier call is reused, so a label does not collect several filters that
    // write over each other.
    auto* state = label->findChild<ZStateText*>(QString(), Qt::FindDirectChildrenOnly);
    if (!state)
        state = new ZStateText(label);
    state->m_text = text;
    state->m_good = good;
    state->m_fontStyle = fontStyle;
    // Forgetting the last text lets update() overwrite whatever the label holds now.
    state->m_shown.clear();
    state->update();
}

QString ZStateText::html(const QString& text, bool good, const QString& fontStyle, const QColor& ground)
{
    // The three values are filled in by one arg() call, so a "%1" inside the text is not replaced.
    return QStringLiteral("<font style='%1COLOR:%2;'>%3</font>")
        .arg(fontStyle, ZReadableText::stateColor(good, ground).name(), text.toHtmlEscaped());
}

void ZStateText::update()
{
    // Another text has taken the word's place: it is not ours to shade.
    if (!m_shown.isEmpty() && m_label->text() != m_shown)
        return;
    const QString text = html(m_text, m_good, m_fontStyle, ZReadableText::groundBehind(m_label));
    m_shown = text;
    if (m_label->text() != text)
        m_label->setText(text);
}

bool ZStateText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label) {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::ParentChange:
            // The ground may have changed with the sheets that reach the label.
            update();
            break;
        default:
            break;
        }
    }
    // The label still has to handle the event itself.
    return false;
}

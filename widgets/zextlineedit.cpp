/*
 * Makes a QTextEdit act as a single-line field: no wrapping, no scroll bars, a fixed height, and
 * Tab moving the focus on. The ending keys and the loss of focus meet in commitTxt, which carries
 * no text, so the receiver reads it from the editor.
 */
#include "zextlineedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

ZExtLineEdit::ZExtLineEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Taken once, from the font in force during construction.
    setFixedHeight(sizeHint().height());
}

QSize ZExtLineEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    // A font 12 pixels high gives 14 + 4 = 18, one of 20 gives 24; the style then adds the line
    // edit's frame.
    const int h = qMax(fm.height(), 14) + 4;
    const int w = fm.horizontalAdvance(QLatin1Char('x')) * 17 + 4;
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = frameWidth();
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                     QSize(w, h).expandedTo(QApplication::globalStrut()), this);
}

void ZExtLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // These keys never reach QTextEdit, so Return and Enter insert no line break.
        emit commitTxt();
        event->accept();
        return;
    default:
        QTextEdit::keyPressEvent(event);
    }
}

void ZExtLineEdit::focusOutEvent(QFocusEvent*)
{
    emit commitTxt();
}

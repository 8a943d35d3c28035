/*
 * Holds a QTextEdit to one fixed-height row without wrapping or scroll bars, and copies its plain
 * text into m_text after each key press or input-method event. setText() goes the other way round
 * and fills m_text alone, so the document and m_text can differ on purpose.
 */
#include "zlineeditor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>

ZLineEditor::ZLineEditor(QWidget* parent)
    : QTextEdit(parent)
{
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::NoWrap);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Equal minimum and maximum pin the height to one text line plus 8 pixels, in the font set at
    // construction.
    const int h = sizeHint().height();
    setMinimumHeight(h);
    setMaximumHeight(h);
}

QSize ZLineEditor::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(QLatin1Char('x')), fm.lineSpacing() + 8);
}

void ZLineEditor::setText(const QString& text) { m_text = text; }

void ZLineEditor::onTextChanged() {}

void ZLineEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the event passes it on to the parent widget, and no line break reaches the
        // document.
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
    m_text = toPlainText();
}

void ZLineEditor::inputMethodEvent(QInputMethodEvent* event)
{
    QTextEdit::inputMethodEvent(event);
    m_text = toPlainText();
}

void ZLineEditor::dragEnterEvent(QDragEnterEvent* event)
{
    const QStringList formats = event->mimeData()->formats();
    if (!formats.isEmpty() && formats.first() == QLatin1String("text/plain"))
        event->acceptProposedAction();
}

void ZLineEditor::dropEvent(QDropEvent* event)
{
    // The base class is handed a copy that always asks for a move with Shift held; its verdict
    // must be copied back, as the source sees only the original event.
    QDropEvent moved(event->posF(), Qt::MoveAction, event->mimeData(), event->mouseButtons(),
                     Qt::ShiftModifier, event->type());
    QTextEdit::dropEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

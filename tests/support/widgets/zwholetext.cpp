/*
 * Walks all descendants of a window and compares the room each label or button has with the room
 * its text needs. A widget that is large enough is then checked against its parent's edges. Each
 * widget adds at most one entry, and other kinds of widget are skipped.
 */
#include "zwholetext.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace {

QString plain(const QLabel* label)
{
    if (Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::RichText) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }
    return label->text();
}

QString describe(const QWidget* widget, const QString& text, const QSize& room, const QSize& needed)
{
    return QStringLiteral("%1 \"%2\": %3x%4 < %5x%6")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(room.width())
        .arg(room.height())
        .arg(needed.width())
        .arg(needed.height());
}

} // namespace

QStringList ZWholeText::cutTexts(QWidget* window)
{
    QStringList cut;
    if (!window)
        return cut;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Visibility is asked relative to the window, so the window itself need not be on screen.
        // Children that are windows of their own are not laid out inside it.
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        QString text;
        QSize needed;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = plain(label).trimmed();
            if (text.isEmpty())
                continue;
            if (label->wordWrap()) {
                const int width = label->width();
                needed = QSize(0, label->heightForWidth(width));
                // A word longer than the label's width is cut too.
                needed.setWidth(label->minimumSizeHint().width());
            } else {
                needed = label->sizeHint();
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            // The mnemonic mark is not part of the text a person reads.
            text.remove(QLatin1Char('&'));
            if (text.trimmed().isEmpty())
                continue;
            needed = button->sizeHint();
        } else {
            continue;
        }
        const QSize room = widget->size();
        if (room.width() < needed.width() || room.height() < needed.height()) {
            cut << describe(widget, text, room, needed);
            continue;
        }
        // Laid out past its parent's edge, it is clipped there.
        QWidget* parent = widget->parentWidget();
        // Both rectangles are in the parent's coordinates. A label 100 wide at x = 50 in a parent
        // 120 wide is reported with a room of 70 against 100 needed.
        if (parent && !parent->rect().contains(widget->geometry()))
            cut << describe(widget, text, parent->rect().intersected(widget->geometry()).size(), room);
    }
    return cut;
}

/*
 * Asks whether edits that are not written may be dropped, and returns true only for an explicit
 * yes. askDiscard and askReplace differ in heading, explanation and the label of the dropping
 * button; both go through ask, which lists the notes, shows the box and logs the outcome. The
 * label texts have methods of their own, so the box and its callers can share the same words.
 */
#include "zunsavededits.h"

#include "zdialogprovider.h"
#include "zlog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScopedPointer>
#include <QPushButton>

namespace {

// Names come from stores: bounded in number and length, shown as plain text.
QString unsavedNoteList(const QStringList& names)
{
    QStringList lines;
    for (const QString& name : names.mid(0, ZUnsavedEdits::MaxListedNames)) {
        // Line breaks and runs of blanks inside a name become single blanks, so each note takes
        // one line of the list.
        QString shown = name.simplified();
        // A name of 100 characters keeps its first 79 and gets an ellipsis, 80 in all.
        if (shown.size() > ZUnsavedEdits::MaxNameLength)
            shown = shown.left(ZUnsavedEdits::MaxNameLength - 1) + QChar(0x2026);
        if (shown.isEmpty())
            shown = QCoreApplication::translate("ZUnsavedEdits", "(untitled note)");
        lines << QStringLiteral("  \"%1\"").arg(shown);
    }
    // With 13 names, ten are listed and the last line says "and 3 more".
    if (names.size() > ZUnsavedEdits::MaxListedNames)
        lines << QCoreApplication::translate("ZUnsavedEdits", "  and %1 more")
                     .arg(names.size() - ZUnsavedEdits::MaxListedNames);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ZUnsavedEdits::keepText()
{
    return QCoreApplication::translate("ZUnsavedEdits", "keep editing");
}

QString ZUnsavedEdits::discardText()
{
    return QCoreApplication::translate("ZUnsavedEdits", "discard these changes");
}

QString ZUnsavedEdits::replaceText()
{
    return QCoreApplication::translate("ZUnsavedEdits", "replace");
}

bool ZUnsavedEdits::askDiscard(QWidget* parent, const QStringList& noteNames)
{
    // Only a count of exactly one takes the singular.
    const QString head = noteNames.size() == 1
                             ? QCoreApplication::translate("ZUnsavedEdits", "The changes to this note could not be saved:")
                             : QCoreApplication::translate("ZUnsavedEdits", "The changes to these notes could not be saved:");
    return ask(parent, head, noteNames,
               QCoreApplication::translate(
                   "ZUnsavedEdits",
                   "Keep editing: the changes stay in the editor, and the next save that succeeds "
                   "(Ctrl+S, or the save every minute) writes them.\n"
                   "Discard these changes: the text saved last stays."),
               discardText());
}

bool ZUnsavedEdits::askReplace(QWidget* parent, const QStringList& noteNames)
{
    return ask(parent, QCoreApplication::translate("ZUnsavedEdits", "This note has changes that are not saved yet:"),
               noteNames,
               QCoreApplication::translate(
                   "ZUnsavedEdits",
                   "Keep editing: nothing is replaced, and the changes stay in the editor as they are.\n"
                   "Replace: the older version takes the note's place, and these changes are lost."),
               replaceText());
}

bool ZUnsavedEdits::ask(QWidget* parent, const QString& head, const QStringList& noteNames,
                        const QString& explanation, const QString& dropText)
{
    // Without a parent the box goes over the window in use; if no window is active, it stays
    // without one.
    if (!parent)
        parent = QApplication::activeWindow();
    const QString text = head + QLatin1Char('\n') + unsavedNoteList(noteNames) + QStringLiteral("\n\n") + explanation;
    // The provider's question box, in the theme's dress.
    QScopedPointer<QMessageBox> box(ZDialogProvider::messageBox(
        parent, QCoreApplication::translate("ZUnsavedEdits", "Unsaved Changes"), text,
        QMessageBox::Cancel | QMessageBox::Discard, QMessageBox::Cancel));
    // Words alone: the standard buttons' icons (a cancel cross) would say
    // something else.
    box->button(QMessageBox::Cancel)->setText(keepText());
    box->button(QMessageBox::Cancel)->setIcon(QIcon());
    // The button keeps its Discard role under the new label, so the answer is still compared with
    // Discard below.
    box->button(QMessageBox::Discard)->setText(dropText);
    box->button(QMessageBox::Discard)->setIcon(QIcon());
    // Escape and closing the box count as Cancel, so neither loses any text.
    box->setEscapeButton(QMessageBox::Cancel);
    // Any result other than Discard keeps the edits.
    const bool drop = ZDialogProvider::instance()->execDialog(box.data()) == QMessageBox::Discard;
    // The log gets the number of notes, not their names.
    ZLOG_WARN() << (drop ? "unsaved changes dropped:" : "unsaved changes kept:") << dropText << noteNames.size();
    return drop;
}

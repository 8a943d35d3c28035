/*
 * Runs dialogs and menus behind one replaceable object. instance() hands out the installed
 * provider or a built-in default, and callers go through its virtual methods. Dialogs are dressed
 * in the theme before they are shown. The file choosers share one helper, and warning() runs the
 * box that messageBox() builds; these call exec() themselves, not execDialog(), so a subclass that
 * must not block has to override each of them.
 */
#include "zdialogprovider.h"

#include "zdialogtheme.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QMenu>

namespace {
// Null means that the default provider is in use.
ZDialogProvider* gProvider = nullptr;
}

ZDialogProvider::~ZDialogProvider()
{
    // An installed provider that is destroyed uninstalls itself, so instance() falls back to the
    // default instead of a dangling pointer. Destroying one that is not installed changes nothing.
    if (gProvider == this)
        gProvider = nullptr;
}

QAction* ZDialogProvider::execMenu(QMenu* menu, const QPoint& globalPos)
{
    return menu ? menu->exec(globalPos) : nullptr;
}

int ZDialogProvider::execDialog(QDialog* dialog)
{
    // A null dialog counts as cancelled.
    if (!dialog)
        return QDialog::Rejected;
    ZDialogTheme::dress(dialog);
    return dialog->exec();
}

void ZDialogProvider::showDialog(QDialog* dialog)
{
    if (!dialog)
        return;
    ZDialogTheme::dress(dialog);
    dialog->show();
}

namespace {

// The file chooser in the theme's dress (a native one ignores it).
QString runFileDialog(QFileDialog* dialog, QString* selectedFilter)
{
    ZDialogTheme::dress(dialog);
    // On entry the string names the filter to preselect; an empty one leaves the dialog's own
    // choice.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog->selectNameFilter(*selectedFilter);
    // Cancelling returns before the filter is written back, so the caller's string keeps its old
    // value.
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog->selectedNameFilter();
    // value(0) gives an empty string should the list be empty.
    return dialog->selectedFiles().value(0);
}

} // namespace

QString ZDialogProvider::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter, QString* selectedFilter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return runFileDialog(&dialog, selectedFilter);
}

QString ZDialogProvider::withFilterEnding(const QString& name, const QString& filter, const QString& chosen)
{
    // Any suffix counts as an ending, even in "v1.2", which is returned unchanged.
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    // Filter entries are separated by ";;". With nothing chosen, "Note File (*.znf);;All (*)"
    // yields its first entry, and "meeting" becomes "meeting.znf".
    const QString entry = chosen.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosen;
    // The first pattern of the entry, inside its brackets when it has them.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)(?=[\\s)]|$)"));
    // The ending must be followed by a space, a bracket or the end of the text: "(*.png *.jpg)"
    // gives "png", while "*.tar.gz" does not match and leaves the name alone.
    const QRegularExpressionMatch match = pattern.match(entry);
    return match.hasMatch() ? name + QLatin1Char('.') + match.captured(1) : name;
}

QString ZDialogProvider::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(&dialog, nullptr);
}

QString ZDialogProvider::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    QFileDialog dialog(parent, caption, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runFileDialog(&dialog, nullptr);
}

QMessageBox::StandardButton ZDialogProvider::warning(QWidget* parent, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    // The caller owns what messageBox() returns, so the scoped pointer deletes it once the answer
    // is known.
    QScopedPointer<QMessageBox> box(messageBox(parent, title, text, buttons, defaultButton));
    return QMessageBox::StandardButton(box->exec());
}

QMessageBox* ZDialogProvider::messageBox(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    // Texts carry names from stores and files: shown as they are, never as markup.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    ZDialogTheme::dress(box);
    return box;
}

ZDialogProvider* ZDialogProvider::instance()
{
    // Built on the first call and kept until the program ends.
    static ZDialogProvider defaultProvider;
    return gProvider ? gProvider : &defaultProvider;
}

void ZDialogProvider::setInstance(ZDialogProvider* provider)
{
    // The provider must stay alive while installed; its destructor clears this pointer.
    gProvider = provider;
}

#include "zdialogprovider.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMenu>

namespace {
ZDialogProvider* gProvider = nullptr;
}

ZDialogProvider::~ZDialogProvider()
{
    if (gProvider == this)
        gProvider = nullptr;
}

QAction* ZDialogProvider::execMenu(QMenu* menu, const QPoint& globalPos)
{
    return menu ? menu->exec(globalPos) : nullptr;
}

int ZDialogProvider::execDialog(QDialog* dialog)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}

void ZDialogProvider::showDialog(QDialog* dialog)
{
    if (dialog)
        dialog->show();
}

QString ZDialogProvider::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QString ZDialogProvider::withFilterEnding(const QString& name, const QString& filter, const QString& chosen)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    const QString entry = chosen.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosen;
    // The first pattern of the entry, inside its brackets when it has them.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)(?=[\\s)]|$)"));
    const QRegularExpressionMatch match = pattern.match(entry);
    return match.hasMatch() ? name + QLatin1Char('.') + match.captured(1) : name;
}

QString ZDialogProvider::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString ZDialogProvider::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QMessageBox::StandardButton ZDialogProvider::warning(QWidget* parent, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    // Texts carry names from stores and files: shown as they are, never as markup.
    QMessageBox box(QMessageBox::Warning, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

ZDialogProvider* ZDialogProvider::instance()
{
    static ZDialogProvider defaultProvider;
    return gProvider ? gProvider : &defaultProvider;
}

void ZDialogProvider::setInstance(ZDialogProvider* provider)
{
    gProvider = provider;
}

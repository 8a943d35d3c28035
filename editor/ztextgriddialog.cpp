/*
 * Fills a table view with the lines of a text file and keeps the one the user picks. The
 * constructor resolves the file through entryFile, reads it with readEntries, loads the model and
 * only then attaches it to the view. OK and a double click both look the text up through entryAt,
 * store it in value and accept the dialog, so the choice can be read from value once the dialog
 * has closed.
 */
#include "ztextgriddialog.h"

#include "zappsettings.h"
#include "zinsertdialoglayout.h"
#include "ztableview.h"
#include "ztextmodel.h"

#include <QDebug>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTextStream>
#include <QVBoxLayout>

ZTextGridDialog::ZTextGridDialog(const Grid& grid, QWidget* parent)
    : QDialog(parent)
{
    ZInsertDialogLayout::top(this);
    m_view = new ZTableView(this);
    ZInsertDialogLayout::group(this, QString())->addWidget(m_view);

    m_model = new ZTextModel(this);
    // Entries and column count go in before setModel: the model's setters announce no change, so a
    // view already attached would keep its old row and column counts.
    m_model->setIconList(readEntries(entryFile(grid)));
    m_model->setColumnNum(grid.columns);
    m_view->setModel(m_model);
    m_view->setShowGrid(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->hide();
    // A header section cannot be set narrower than the minimum, so the minimum gives way for
    // narrow grids: a column width of 12 lowers it to 12, a width of 40 leaves it at 16.
    m_view->horizontalHeader()->setMinimumSectionSize(qMin(grid.columnWidth, 16));
    m_view->horizontalHeader()->setDefaultSectionSize(grid.columnWidth);
    for (int c = 0; c < grid.columns; ++c)
        m_view->setColumnWidth(c, grid.columnWidth);
    m_view->setMinimumHeight(grid.minimumHeight);
    connect(m_view, &ZTableView::onMouseDoubleClicked, this, &ZTextGridDialog::onIconDoubleClicked);

    ZInsertDialogLayout::buttons(this, 15, QMargins(15, 15, 15, 15));
}

QString ZTextGridDialog::language()
{
    return ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
}

QString ZTextGridDialog::entryFile(const Grid& grid)
{
    const QString folder = ZAppSettings::folderPath(ZAppSettings::Assets);
    if (!grid.variant.isEmpty()) {
        const QString variant = folder + grid.variant;
        if (QFile::exists(variant))
            return variant;
        // A missing variant is only logged; control falls through to the plain file.
        qDebug() << variant;
    }
    return folder + grid.file;
}

QStringList ZTextGridDialog::readEntries(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // A line of nothing but blanks is empty after trimming and is dropped too. With no empty
        // entries in the list, an empty text from entryAt can stand for "no entry here".
        if (!line.isEmpty())
            entries << line;
    }
    return entries;
}

QString ZTextGridDialog::entryAt(const QModelIndex& index) const
{
    // Outside the entries the model answers with an invalid variant, which toString() turns into
    // an empty string.
    return m_model->data(index, Qt::UserRole).toString();
}

void ZTextGridDialog::onOK()
{
    // OK takes the chosen cell, as a double click does.
    value = entryAt(m_view->currentIndex());
    accept();
}

void ZTextGridDialog::onCancel()
{
    reject();
}

// The entry under the pointer; a double click beside the entries chooses
// nothing and leaves the dialog open.
void ZTextGridDialog::onIconDoubleClicked(QMouseEvent* event)
{
    // Without an event there is no position to look up, so the current cell is used instead.
    const QModelIndex index = event ? m_view->indexAt(event->pos()) : m_view->currentIndex();
    const QString text = entryAt(index);
    if (text.isEmpty())
        return;
    value = text;
    emit saveEvent(value);
    accept();
}

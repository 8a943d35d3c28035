/*
 * Lists the loaded extensions in a table and stops or starts the selected one. The constructor
 * fills one row per extension and keeps the extension pointer in the name cell; a change of the
 * current cell reads it back into m_current, on which the button then acts. A switch goes to the
 * manager and the settings file at once, so settingSave and restoreDefault have empty work.
 */
#include "zsettingextension.h"

#include "zappsettings.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "ztablewidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const char kDisableList[] = "Extensions/disableList";
const int kWidestExtensionColumn = 640;

// Null when there is no item, as for row -1 when no cell is current, or when its user data holds
// another type.
ZExtension* extensionOf(const QTableWidgetItem* item)
{
    if (!item)
        return nullptr;
    const QVariant value = item->data(Qt::UserRole);
    return value.userType() == qMetaTypeId<ZExtension*>() ? value.value<ZExtension*>() : nullptr;
}

} // namespace

ZSettingExtension::ZSettingExtension(QWidget* parent) : ZSettingPanel(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_table = new ZTableWidget(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({tr("name"), tr("status"), tr("desc")});
    m_table->setColumnWidth(0, 150);
    m_table->setColumnWidth(1, 80);
    m_table->setColumnWidth(2, 240);
    layout->addWidget(m_table);

    auto* side = new QFrame(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setAlignment(Qt::AlignTop);
    m_switchButton = new QPushButton(tr("Stop"), side);
    sideLayout->addWidget(m_switchButton);
    layout->addWidget(side);

    const QList<ZExtension*> extensions = ZExtensionManager::getInstance()->extensions;
    m_table->setRowCount(extensions.size());
    for (int row = 0; row < extensions.size(); ++row) {
        ZExtension* extension = extensions.at(row);
        auto* name = new QTableWidgetItem(extension->getName());
        name->setData(Qt::UserRole, QVariant::fromValue(extension));
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, new QTableWidgetItem(statusText(extension->getStatus())));
        m_table->setItem(row, 2, new QTableWidgetItem(extension->getDesc()));
    }
    // Names and descriptions read whole in whatever font the theme gives;
    // a long description scrolls, within bounds.
    QHeaderView* header = m_table->horizontalHeader();
    header->setMaximumSectionSize(kWidestExtensionColumn);
    // Columns 0 and 2 now follow their contents, so of the widths set above only the status
    // column's 80 still counts.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    connect(m_table, &ZTableWidget::currentCellChanged, this, &ZSettingExtension::onTableCellChanged);
    connect(m_table, &ZTableWidget::keyPressed, this, &ZSettingExtension::onEditorKeyPressEvent);
    connect(m_switchButton, &QPushButton::clicked, this, &ZSettingExtension::onSwitchBtn);
}

ZSettingExtension::~ZSettingExtension() = default;

// 0 and 2 have texts of their own; every other number reads as "Ready".
QString ZSettingExtension::statusText(int status)
{
    if (status == 0)
        return tr("Disabled");
    if (status == 2)
        return tr("Running");
    return tr("Ready");
}

void ZSettingExtension::onTableCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn)
{
    Q_UNUSED(currentColumn);
    Q_UNUSED(previousRow);
    Q_UNUSED(previousColumn);
    ZExtension* extension = extensionOf(m_table->item(currentRow, 0));
    if (!extension)
        return;
    const int status = extension->getStatus();
    // Only a disabled (0) or running (2) extension can be switched. Any other status greys the
    // button out and leaves the status cell as it was.
    if (status == 0 || status == 2) {
        m_switchButton->setText(status == 0 ? tr("Startup") : tr("Stop"));
        m_switchButton->setEnabled(true);
        if (QTableWidgetItem* cell = m_table->item(currentRow, 1))
            cell->setText(statusText(status));
    } else {
        m_switchButton->setEnabled(false);
    }
    // Held in a QPointer, so it turns null if the extension is destroyed, which onSwitchBtn
    // checks.
    m_current = extension;
}

void ZSettingExtension::onEditorKeyPressEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
}

// The comma comes first even for an empty list: "" with "a" gives ",a", and then "b" gives ",a,b".
QString ZSettingExtension::withUid(const QString& list, const QString& uid)
{
    return list + QLatin1Char(',') + uid;
}

// Keeps the leading comma that withUid writes: ",a,,b" without "a" gives ",b", and removing the
// last uid gives an empty string. Of a uid listed twice, one entry stays.
QString ZSettingExtension::withoutUid(const QString& list, const QString& uid)
{
    QStringList pieces = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    pieces.removeOne(uid);
    QString result;
    for (const QString& piece : pieces)
        result += QLatin1Char(',') + piece;
    return result;
}

void ZSettingExtension::onSwitchBtn()
{
    if (!m_current)
        return;
    ZExtensionManager* manager = ZExtensionManager::getInstance();
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Read from the file on each click, so entries written there meanwhile are carried over.
    const QString list = settings.value(QLatin1String(kDisableList)).toString();
    if (m_current->getStatus() != 0) {
        manager->disableExtension(m_current);
        settings.setValue(QLatin1String(kDisableList), withUid(list, m_current->getUid()));
    } else {
        manager->startupExtension(m_current);
        settings.setValue(QLatin1String(kDisableList), withoutUid(list, m_current->getUid()));
    }
    // The row and the button show the new state at once.
    const int row = m_table->currentRow();
    // Called directly because switching does not move the current cell, so the table sends no
    // signal of its own.
    onTableCellChanged(row, 0, row, 0);
}

void ZSettingExtension::settingSave(bool save)
{
    Q_UNUSED(save);
}

void ZSettingExtension::restoreDefault()
{
}

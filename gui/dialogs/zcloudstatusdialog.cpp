/*
 * Copies traffic figures from the storages held by ZcsManager into read-only fields. The provider
 * box drives the dialog: a change of its index is turned into the item's text, which looks up the
 * storage whose figures are then shown. The figures are a snapshot from that moment, as no timer
 * or storage signal refreshes them. Reset works on the storages directly, then writes zeros into
 * the fields without another lookup.
 */
#include "zcloudstatusdialog.h"

#include "zcloudstorage.h"
#include "zcsmanager.h"
#include "zstatetext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

ZCloudStatusDialog::ZCloudStatusDialog(QWidget* parent) : QDialog(parent)
{
    setMinimumSize(400, 300);
    m_gridLayout = new QGridLayout(this);

    m_providerBox = new QComboBox(this);
    m_resetButton = new QToolButton(this);
    m_resetButton->setText(tr("Reset Stat."));
    m_gridLayout->addWidget(new QLabel(tr("Provider:"), this), 0, 0);
    m_gridLayout->addWidget(m_providerBox, 0, 1);
    m_gridLayout->addWidget(m_resetButton, 0, 2);

    m_basicInfoBox = new QGroupBox(tr("Basic Info"), this);
    auto* basic = new QGridLayout(m_basicInfoBox);
    m_providerLabel = new QLabel(m_basicInfoBox);
    m_statusLabel = new QLabel(m_basicInfoBox);
    m_statusLabel->setTextFormat(Qt::RichText);
    basic->addWidget(new QLabel(tr("Provider:"), m_basicInfoBox), 0, 0);
    basic->addWidget(m_providerLabel, 0, 1);
    basic->addWidget(new QLabel(tr("Status:"), m_basicInfoBox), 1, 0);
    basic->addWidget(m_statusLabel, 1, 1);
    m_totalRequestEdit = addFigureRow(basic, 2, tr("Total Request:"));
    m_errorRequestEdit = addFigureRow(basic, 3, tr("Error Request:"));
    m_gridLayout->addWidget(m_basicInfoBox, 1, 0, 1, 4);

    m_statInfoBox = new QGroupBox(tr("Stat. Info"), this);
    auto* stat = new QGridLayout(m_statInfoBox);
    m_uploadEdit = addFigureRow(stat, 0, tr("Upload(k):"));
    m_downloadEdit = addFigureRow(stat, 1, tr("Download(k):"));
    m_uploadSpeedEdit = addFigureRow(stat, 2, tr("Upload Speed(kps):"));
    m_downloadSpeedEdit = addFigureRow(stat, 3, tr("Download Speed(kps):"));
    m_gridLayout->addWidget(m_statInfoBox, 2, 0, 1, 4);

    // Connected before the box is filled: the first addItem() on the empty box moves its index
    // from -1 to 0, and that signal fills the fields for the first storage. Connected after the
    // loop, the dialog would open blank. Items carry only the display name, so that text is what
    // finds the storage again.
    connect(m_providerBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onBoxIndexChanged(m_providerBox->itemText(index)); });
    connect(m_resetButton, &QToolButton::clicked, this, &ZCloudStatusDialog::onResetStat);

    for (ZCloudStorage* storage : ZcsManager::getInstance()->storages) {
        if (storage)
            m_providerBox->addItem(QIcon(storage->getProviderIcon()), storage->getDisplayName());
    }
}

ZCloudStatusDialog::~ZCloudStatusDialog() = default;

// Adds a caption and a read-only field to one row and returns the field for later updates. The
// grid must already be installed on a widget, because parentWidget() supplies the owner of both.
QLineEdit* ZCloudStatusDialog::addFigureRow(QGridLayout* grid, int row, const QString& caption)
{
    auto* owner = grid->parentWidget();
    auto* edit = new QLineEdit(owner);
    edit->setReadOnly(true);
    grid->addWidget(new QLabel(caption, owner), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QString ZCloudStatusDialog::speedText(float kbytes, float msecs)
{
    // The factor 1000 turns milliseconds into seconds: 50 KB in 200 ms gives 1000 * 50 / 200 =
    // "250". The test also keeps a zero time out of the division. With six significant digits,
    // 1234567 would read "1.23457e+06".
    if (msecs > 1)
        return QString::number(1000 * kbytes / msecs, 'g', 6);
    return QStringLiteral("0.0");
}

void ZCloudStatusDialog::onBoxIndexChanged(const QString& name)
{
    ZCloudStorage* storage = ZcsManager::getInstance()->getCloudStorage(name);
    // An unknown name leaves the fields as they were, still showing the storage chosen before.
    if (!storage)
        return;
    const ZCloudStorageStat* stat = storage->stat;
    m_providerLabel->setText(storage->getProvider());
    // Green or red in a shade that reads on the dialog's colour.
    ZStateText::show(m_statusLabel, storage->isDisabled() ? tr("Disabled") : tr("Enabled"), !storage->isDisabled());
    m_totalRequestEdit->setText(QString::number(stat->totalRequest));
    m_errorRequestEdit->setText(QString::number(stat->errorRequest));
    m_uploadEdit->setText(QString::number(stat->uploadKBytes, 'g', 6));
    m_downloadEdit->setText(QString::number(stat->downloadKBytes, 'g', 6));
    m_uploadSpeedEdit->setText(speedText(stat->uploadKBytes, stat->uploadMSecs));
    m_downloadSpeedEdit->setText(speedText(stat->downloadKBytes, stat->downloadMSecs));
}

void ZCloudStatusDialog::onResetStat()
{
    for (ZCloudStorage* storage : ZcsManager::getInstance()->storages) {
        // Overwrites the figures in place, so the stat pointer stays the same. The new value is
        // built from the old disabled flag alone, which therefore survives the reset.
        if (storage)
            *storage->stat = ZCloudStorageStat{storage->stat->disabled};
    }
    // The status label needs no update here, since the disabled flag was carried over.
    m_totalRequestEdit->setText(QStringLiteral("0"));
    m_errorRequestEdit->setText(QStringLiteral("0"));
    for (QLineEdit* edit : {m_uploadEdit, m_downloadEdit, m_uploadSpeedEdit, m_downloadSpeedEdit})
        edit->setText(QStringLiteral("0.0"));
}

void ZCloudStatusDialog::onSortBySpeed()
{
}

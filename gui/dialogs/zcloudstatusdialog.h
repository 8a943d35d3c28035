#ifndef ZCLOUDSTATUSDIALOG_H
#define ZCLOUDSTATUSDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// Request and traffic figures of the cloud storages made in this run, one
// storage at a time; a button clears the figures of every storage. The
// figures live in the storages; the dialog only reads and clears them.
class TOLVARNOTEGUI_EXPORT ZCloudStatusDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZCloudStatusDialog(QWidget* parent = nullptr);
    ~ZCloudStatusDialog() override;

    QComboBox* providerBox() const { return m_providerBox; }
    QToolButton* resetButton() const { return m_resetButton; }
    QLabel* providerLabel() const { return m_providerLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLineEdit* totalRequestEdit() const { return m_totalRequestEdit; }
    QLineEdit* errorRequestEdit() const { return m_errorRequestEdit; }
    QLineEdit* uploadEdit() const { return m_uploadEdit; }
    QLineEdit* downloadEdit() const { return m_downloadEdit; }
    QLineEdit* uploadSpeedEdit() const { return m_uploadSpeedEdit; }
    QLineEdit* downloadSpeedEdit() const { return m_downloadSpeedEdit; }

    // Kilobytes per second for an amount and the milliseconds it took;
    // "0.0" for a time of 1 ms or less.
    static QString speedText(float kbytes, float msecs);

public slots:
    void onBoxIndexChanged(const QString& name);
    void onResetStat();
    void onSortBySpeed();

private:
    QLineEdit* addFigureRow(QGridLayout* grid, int row, const QString& caption);

    QGridLayout* m_gridLayout = nullptr;
    QComboBox* m_providerBox = nullptr;
    QToolButton* m_resetButton = nullptr;
    QGroupBox* m_basicInfoBox = nullptr;
    QGroupBox* m_statInfoBox = nullptr;
    QLabel* m_providerLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLineEdit* m_totalRequestEdit = nullptr;
    QLineEdit* m_errorRequestEdit = nullptr;
    QLineEdit* m_uploadEdit = nullptr;
    QLineEdit* m_downloadEdit = nullptr;
    QLineEdit* m_uploadSpeedEdit = nullptr;
    QLineEdit* m_downloadSpeedEdit = nullptr;
};

#endif

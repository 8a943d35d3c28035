#ifndef ZSETTINGHOTKEY_H
#define ZSETTINGHOTKEY_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QKeyEvent>

class QPushButton;
class ZLineEdit;
class ZTableWidget;

// The system-wide hot keys of group "ActionHotKey": a row per key, a new
// combination taken by pressing it. Saving writes every row; the main window
// reads the keys at its next start.
class TOLVARNOTEGUI_EXPORT ZSettingHotKey : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingHotKey(QWidget* parent = nullptr);
    ~ZSettingHotKey() override;

    void settingSave(bool save) override;
    void restoreDefault() override;

    // The portable text of the combination a key press makes.
    static QString keyText(const QKeyEvent* event);

    ZTableWidget* keyTable = nullptr;
    ZLineEdit* keyEdit = nullptr;
    QPushButton* resetBtn = nullptr;
    QPushButton* exportBtn = nullptr;
    QPushButton* importBtn = nullptr;

public slots:
    void onEditorKeyPressEvent(QKeyEvent* event);
    void onTableCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
};

#endif

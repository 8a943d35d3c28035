#ifndef ZSETTINGHOTKEY_H
#define ZSETTINGHOTKEY_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QKeyEvent>

class QPushButton;
class ZLineEdit;
class ZTableWidget;

// The system-wide hot keys of group "ActionHotKey": a row per key, the keys
// the program uses first (with their defaults where the group lacks them),
// then any other key of the group. A new combination is taken by pressing it.
// Saving writes every row; the main window reads the keys at its next start.
class TOLVARNOTEGUI_EXPORT ZSettingHotKey : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingHotKey(QWidget* parent = nullptr);
    ~ZSettingHotKey() override;

    void settingSave(bool save) override;
    void restoreDefault() override;

    // The names of the hot keys the program uses, in the page's order, and
    // the key each has while the settings file gives none.
    static QStringList knownKeys();
    static QString defaultKey(const QString& name);

    // The portable text of the combination a key press makes; empty when
    // the press makes no hot key (a modifier alone, a key Qt cannot name).
    static QString keyText(const QKeyEvent* event);
    // Whether text is one key, with or without modifiers, in portable
    // text form, as keyText gives it.
    static bool isKeyText(const QString& text);

    ZTableWidget* keyTable = nullptr;
    ZLineEdit* keyEdit = nullptr;
    QPushButton* resetBtn = nullptr;
    QPushButton* exportBtn = nullptr;
    QPushButton* importBtn = nullptr;

    // Keeps the key presses meant for capture from the window's shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onEditorKeyPressEvent(QKeyEvent* event);
    void onTableCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
};

#endif

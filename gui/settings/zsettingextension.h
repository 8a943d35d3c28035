#ifndef ZSETTINGEXTENSION_H
#define ZSETTINGEXTENSION_H

#include "tolvarnotegui_global.h"
#include "zextension.h"
#include "zsettingpanel.h"

#include <QKeyEvent>
#include <QPointer>

class QPushButton;
class ZTableWidget;

// The extensions loaded at start-up with their state; the button stops the
// chosen one or starts it again at once. Stopped extensions are kept in
// "disableList" of group "Extensions" and stay stopped at the next start.
class TOLVARNOTEGUI_EXPORT ZSettingExtension : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingExtension(QWidget* parent = nullptr);
    ~ZSettingExtension() override;

    void settingSave(bool save) override;
    void restoreDefault() override;

    // disableList with the uid appended, or with its first entry removed
    // (empty pieces dropped), as the extension manager reads it.
    static QString withUid(const QString& list, const QString& uid);
    static QString withoutUid(const QString& list, const QString& uid);
    static QString statusText(int status);

    ZTableWidget* table() const { return m_table; }
    QPushButton* switchButton() const { return m_switchButton; }
    ZExtension* currentExtension() const { return m_current; }

public slots:
    void onTableCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void onEditorKeyPressEvent(QKeyEvent* event);
    void onSwitchBtn();

private:
    ZTableWidget* m_table = nullptr;
    QPushButton* m_switchButton = nullptr;
    QPointer<ZExtension> m_current;
};

#endif

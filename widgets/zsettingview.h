#ifndef ZSETTINGVIEW_H
#define ZSETTINGVIEW_H

#include "tolvarnotewidget_global.h"

#include <QMap>
#include <QWidget>

class QGridLayout;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class ZSettingPanel;

// The preferences window: page names with icons on the left, the selected
// page on the right, and OK, Apply and Cancel below. Apply saves only the
// page whose entry is current; Escape is Cancel.
class TOLVARNOTEWIDGET_EXPORT ZSettingView : public QWidget
{
    Q_OBJECT
public:
    explicit ZSettingView(QWidget* parent = nullptr);
    ~ZSettingView() override;

    void addSetting(const QString& name, const QIcon& icon, ZSettingPanel* page);
    void openSetting(const QString& name);

    QListWidget* pageList() const { return m_pageList; }
    QStackedLayout* pageStack() const { return m_pageStack; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* applyButton() const { return m_applyButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

signals:
    void settingSave(bool apply);

public slots:
    void onCurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void onApplyBtn();
    void onSaveBtn();
    void onCancelBtn();

protected:
    // Escape closes the window as Cancel does, as it closes the other
    // dialogs.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initGui();

    QMap<QString, ZSettingPanel*> m_pages;
    QListWidget* m_pageList = nullptr;
    QGridLayout* m_layout = nullptr;
    QScrollArea* m_pageArea = nullptr;
    QStackedLayout* m_pageStack = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

#endif

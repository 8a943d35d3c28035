#ifndef ZTITLEEDITOR_H
#define ZTITLEEDITOR_H

#include "tolvarnotewidget_global.h"

#include <QDockWidget>

class QFrame;
class QHBoxLayout;
class QTextEdit;
class QToolButton;

// A one-line text editor in a frameless tool window; leaving it or pressing
// "OK" hands the text back through saveEvent.
class TOLVARNOTEWIDGET_EXPORT ZTitleEditor : public QDockWidget
{
    Q_OBJECT
public:
    ZTitleEditor();
    ~ZTitleEditor() override;

    void setTitle(const QString& title);
    QTextEdit* editor() const { return m_editor; }
    QToolButton* okButton() const { return m_okButton; }
    QToolButton* closeButton() const { return m_closeButton; }

signals:
    void saveEvent(const QString& text);

public slots:
    void onOkClicked();
    void onCloseClicked();
    void getFocus();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFrame* m_frame = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QTextEdit* m_editor = nullptr;
    QToolButton* m_okButton = nullptr;
    QToolButton* m_closeButton = nullptr;
};

#endif

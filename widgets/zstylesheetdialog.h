#ifndef ZSTYLESHEETDIALOG_H
#define ZSTYLESHEETDIALOG_H

#include "tolvarnotewidget_global.h"

#include <QDialog>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ZStyleSheetEditor;

// The modal style sheet dialog: a sample label that previews the text as it
// is typed, the style sheet editor, and OK and Cancel.
class TOLVARNOTEWIDGET_EXPORT ZStyleSheetDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZStyleSheetDialog(QWidget* parent = nullptr);

    // Lets the user edit `text`; answers the edited text on OK and `text`
    // unchanged on Cancel.
    static QString GetStyleText(const QString& text, QWidget* parent);

    QString text() const;
    void setText(const QString& text);

    ZStyleSheetEditor* editor() const { return m_editor; }
    QLabel* previewLabel() const { return m_previewLabel; }
    QPushButton* okButton() const { return m_okBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }

signals:
    void saveEvent(QString text);

public slots:
    void onStyleSheetChanged();
    void onOkClicked();
    void onCloseClicked();

private:
    void initGui();

    QVBoxLayout* m_mainLayout = nullptr;
    QGroupBox* m_previewBox = nullptr;
    QHBoxLayout* m_previewBoxLayout = nullptr;
    QLabel* m_previewLabel = nullptr;
    QGroupBox* m_editorBox = nullptr;
    QVBoxLayout* m_editorBoxLayout = nullptr;
    ZStyleSheetEditor* m_editor = nullptr;
    QGroupBox* m_buttonBox = nullptr;
    QHBoxLayout* m_buttonBoxLayout = nullptr;
    QPushButton* m_okBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};

#endif

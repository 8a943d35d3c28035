#ifndef ZHTMLTABLEDIALOG_H
#define ZHTMLTABLEDIALOG_H

#include "tolvareditor_global.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TolvarHtmlEditor;

// Asks for the rows, columns and attribute text of a new table; OK hands
// them to the HTML editor that is the dialog's parent.
class TOLVAREDITOR_EXPORT ZHtmlTableDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZHtmlTableDialog(QWidget* parent = nullptr);

    QLineEdit* rowsField() const { return m_rows; }
    QLineEdit* columnsField() const { return m_columns; }
    QLineEdit* styleField() const { return m_style; }
    QPushButton* okButton() const { return m_okBtn; }
    QPushButton* closeButton() const { return m_closeBtn; }

public slots:
    void onOkClicked();
    void onCloseClicked();

private:
    TolvarHtmlEditor* m_editor = nullptr;
    QLineEdit* m_rows = nullptr;
    QLineEdit* m_columns = nullptr;
    QLineEdit* m_style = nullptr;
    QPushButton* m_okBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
};

#endif

#ifndef ZHTMLDIALOG_H
#define ZHTMLDIALOG_H

#include "tolvareditor_global.h"

#include <QDialog>

class QPlainTextEdit;

// A text box for a piece of HTML code that the editor inserts at the caret.
class TOLVAREDITOR_EXPORT ZHtmlDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZHtmlDialog(QWidget* parent = nullptr);

    QPlainTextEdit* codeEdit() const { return m_codeEdit; }
    // The code as it goes into the page: every line break (CR and LF each)
    // becomes "<br>" and every tab four non-breaking spaces.
    static QString toInsertedHtml(QString code);

public slots:
    void onOK();
    void onCancel();

private:
    QPlainTextEdit* m_codeEdit = nullptr;
};

#endif

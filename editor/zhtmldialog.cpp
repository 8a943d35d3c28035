/*
 * Offers a plain text box for HTML code; OK just accepts, so the caller takes the text from
 * codeEdit() and runs toInsertedHtml() itself.
 */
#include "zhtmldialog.h"

#include "zinsertdialoglayout.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

ZHtmlDialog::ZHtmlDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Insert HTML"));
    ZInsertDialogLayout::top(this);
    QVBoxLayout* box = ZInsertDialogLayout::group(this, tr("Insert HTML code"));
    m_codeEdit = new QPlainTextEdit(this);
    box->addWidget(m_codeEdit);
    ZInsertDialogLayout::buttons(this, 15, QMargins(15, 15, 15, 15));
    m_codeEdit->setFocus();
}

QString ZHtmlDialog::toInsertedHtml(QString code)
{
    // CR and LF are replaced separately, so a CR LF pair gives two breaks: "a\r\nb" becomes
    // "a<br><br>b".
    code.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    code.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    code.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    return code;
}

void ZHtmlDialog::onOK()
{
    accept();
}

void ZHtmlDialog::onCancel()
{
    reject();
}

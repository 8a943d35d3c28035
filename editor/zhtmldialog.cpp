#include "zhtmldialog.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ZHtmlDialog::ZHtmlDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Insert HTML"));
    resize(480, 320);
    auto* top = new QVBoxLayout(this);
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);

    auto* box = new QGroupBox(tr("Insert HTML code"), this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setAlignment(Qt::AlignTop);
    m_codeEdit = new QPlainTextEdit(box);
    boxLayout->addWidget(m_codeEdit);
    top->addWidget(box, 1);

    auto* buttons = new QFrame(this);
    auto* row = new QHBoxLayout(buttons);
    row->setSpacing(15);
    row->setContentsMargins(15, 15, 15, 15);
    row->setAlignment(Qt::AlignHCenter);
    auto* ok = new QPushButton(tr("OK"), buttons);
    auto* cancel = new QPushButton(tr("Cancel"), buttons);
    row->addWidget(ok);
    row->addWidget(cancel);
    top->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &ZHtmlDialog::onOK);
    connect(cancel, &QPushButton::clicked, this, &ZHtmlDialog::onCancel);
    m_codeEdit->setFocus();
}

QString ZHtmlDialog::toInsertedHtml(QString code)
{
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

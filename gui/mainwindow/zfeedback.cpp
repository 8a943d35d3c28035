/*
 * Builds the form in code and carries its message to the web service client. A click on the post
 * button checks the text, disables the button and starts the request; the client's feedbackPosted
 * signal later enables the button again, shows a tip and goes on to listeners as posted.
 */
#include "zfeedback.h"

#include "zcsserviceclient.h"
#include "ztabwidget.h"
#include "ztipswidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

ZFeedBack::ZFeedBack(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("feedback"));
    initGui();
}

void ZFeedBack::initGui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    auto* group = new QGroupBox(tr("Post feedback to TolvarNote"), this);
    auto* grid = new QGridLayout(group);
    grid->setAlignment(Qt::AlignLeft);
    m_email = new QLineEdit(group);
    m_message = new QTextEdit(group);
    // Pasted text loses its formatting here, so what the user sees matches the plain text that is
    // posted.
    m_message->setAcceptRichText(false);
    grid->addWidget(new QLabel(tr("Email(option):"), group), 0, 0);
    grid->addWidget(m_email, 0, 1);
    grid->addWidget(m_message, 1, 0, 1, 2);
    layout->addWidget(group);
    // The form given the focus (its tab opening) hands it to the message:
    // what is typed at once is the message.
    setFocusProxy(m_message);

    auto* buttons = new QFrame(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    row->setAlignment(Qt::AlignRight);
    // An icon missing from the theme gives an empty one; the button still shows its text.
    const auto button = [buttons](const QString& text, const char* icon) {
        auto* b = new QToolButton(buttons);
        b->setText(text);
        b->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    m_postButton = button(tr("post"), "document-save");
    m_closeButton = button(tr("Close"), "close");
    row->addWidget(m_postButton);
    row->addWidget(m_closeButton);
    layout->addWidget(buttons);
    connect(m_postButton, &QToolButton::clicked, this, &ZFeedBack::onPostFeedback);
    connect(m_closeButton, &QToolButton::clicked, this, &ZFeedBack::onCloseClicked);

    // As a child of the form, the client is deleted with it.
    m_service = new ZcsServiceClient(this);
    connect(m_service, &ZcsServiceClient::feedbackPosted, this, &ZFeedBack::onFeedbackPosted);
}

void ZFeedBack::onPostFeedback()
{
    const QString message = m_message->toPlainText();
    // Trimming serves only this test: spaces and line breaks alone count as empty, while a real
    // message is sent with its outer whitespace. The address is sent trimmed.
    if (message.trimmed().isEmpty()) {
        ZTipsWidget::showTips(tr("Input Nothing"), 3);
        return;
    }
    // One post at a time; the button comes back when it is over.
    m_postButton->setEnabled(false);
    m_service->postFeedback(message, m_email->text().trimmed());
}

void ZFeedBack::onFeedbackPosted(bool ok)
{
    m_postButton->setEnabled(true);
    ZTipsWidget::showTips(ok ? tr("Feedback post successfully") : tr("Feedback not posted, please try again later"), 3);
    emit posted(ok);
}

void ZFeedBack::onCloseClicked()
{
    // The form closes the tab it sits in directly.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<ZTabWidget*>(w)) {
            const int index = tabs->indexOf(this);
            // A negative index means this tab widget holds an ancestor of the form, not the form
            // itself, so the walk goes on outwards.
            if (index >= 0) {
                tabs->closeTab(index);
                return;
            }
        }
    }
    // With no such tab widget among its ancestors, the form closes as a plain widget.
    close();
}

#ifndef ZFEEDBACK_H
#define ZFEEDBACK_H

#include "tolvarnotegui_global.h"

#include <QWidget>

class QLineEdit;
class QTextEdit;
class QToolButton;
class ZcsServiceClient;

// The feedback form of a centre tab: an optional mail address and a message,
// posted to the product web service. The texts stay after posting, so a
// failed post can be tried again; Close closes the form's tab.
class TOLVARNOTEGUI_EXPORT ZFeedBack : public QWidget
{
    Q_OBJECT
public:
    explicit ZFeedBack(QWidget* parent = nullptr);

    // Read access for tests.
    QLineEdit* emailEdit() const { return m_email; }
    QTextEdit* messageEdit() const { return m_message; }
    QToolButton* postButton() const { return m_postButton; }
    QToolButton* closeButton() const { return m_closeButton; }

signals:
    // The post is over: the service took it or not.
    void posted(bool ok);

public slots:
    void onPostFeedback();
    void onCloseClicked();

private slots:
    void onFeedbackPosted(bool ok);

private:
    void initGui();

    QLineEdit* m_email = nullptr;
    QTextEdit* m_message = nullptr;
    QToolButton* m_postButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    ZcsServiceClient* m_service = nullptr;
};

#endif

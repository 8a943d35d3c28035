#ifndef ZHTMLBUTTON_H
#define ZHTMLBUTTON_H

#include "tolvarnotewidget_global.h"

#include <QPushButton>
#include <QStyleOptionButton>
#include <QVariant>

// A flat push button that paints an HTML fragment, optionally behind a
// small image, and hands a caller's value out with its signals. Users act
// on pressed(): releases never reach the push button, so it emits neither
// clicked() nor released().
class TOLVARNOTEWIDGET_EXPORT ZHtmlButton : public QPushButton
{
    Q_OBJECT
public:
    enum ShowMode_t { IconOnly = 1, TextOnly = 2, IconAndText = 4 };

    explicit ZHtmlButton(QWidget* parent = nullptr);

    void setHtml(const QString& html);
    void setText(const QString& text);
    // The plain text of the HTML in HTML mode, else the button text.
    QString text() const;
    void setIconStr(const QString& iconPath);
    bool isHtmlMode() const { return m_htmlMode; }

    QSize sizeHint() const override;
    QStyleOptionButton getStyleOption() const;
    // The fragment painted on the button for the current show mode.
    QString documentHtml() const;

    QVariant userData;
    int showMode = IconAndText;

signals:
    void zcontextMenuRequested(const QPoint& pos, QVariant userData);
    void btnDoubleClicked(QVariant userData);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_html;
    QString m_iconStr;
    bool m_htmlMode = false;
};

#endif

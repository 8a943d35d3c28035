#ifndef ZTIPSWIDGET_H
#define ZTIPSWIDGET_H

#include "tolvarnotewidget_global.h"

#include <QDockWidget>

class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;

// The short, self-closing message window: frameless, on top, slightly
// transparent, one line of large bold plain text in the middle of the screen.
// A tip deletes itself when it closes.
class TOLVARNOTEWIDGET_EXPORT ZTipsWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZTipsWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

    // Shows `text` in a new tip of its own for `seconds` seconds.
    static void showTips(const QString& text, int seconds);

protected:
    void enterEvent(QEvent* event) override;

private:
    void initGui();

    QFrame* m_frame = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_label = nullptr;
    QTimer* m_closeTimer = nullptr;
};

#endif

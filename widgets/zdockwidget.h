/*
 * Declares a dock whose title buttons are fixed at construction and whose behaviour then hangs on
 * three independent switches: auto-close, pin and move, all off at first. The mouse handlers share
 * the press state: a press records it, moves read it and a release ends the drag. Title signals
 * and mouse events both end in moving the whole dock.
 */
#ifndef ZDOCKWIDGET_H
#define ZDOCKWIDGET_H

#include "tolvarnotewidget_global.h"

#include <QDockWidget>
#include <QPoint>

class QGroupBox;
class QHBoxLayout;
class QToolButton;
class ZMoveableTitle;

// Dock with its own title row (title, pin, maximise, close) that can be
// moved by dragging and can close itself when the mouse leaves it.
class TOLVARNOTEWIDGET_EXPORT ZDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    // Bits of the constructor argument: which title buttons to create.
    enum TitleButton { PinButton = 1, CloseButton = 2, MaxButton = 4 };

    explicit ZDockWidget(int buttons);
    ~ZDockWidget() override;

    void setTitle(const QString& title);
    void setNullTitle();
    void setAutoClose(bool autoClose) { m_autoClose = autoClose; }
    bool isAutoClose() const { return m_autoClose; }
    // While set, leaving the dock neither emits closeReq nor starts the auto-close delay. The pin
    // button toggles the same flag.
    void setUserPin(bool pin) { m_userPin = pin; }
    bool isUserPin() const { return m_userPin; }
    // Governs both onMove and dragging by the dock's own mouse events.
    void setEnableMove(bool enable) { m_enableMove = enable; }

    ZMoveableTitle* titleLabel() const { return m_title; }
    // The three button getters return null for a button whose bit was not in the constructor's
    // mask.
    QToolButton* maxButton() const { return m_maxButton; }
    QToolButton* pinButton() const { return m_pinButton; }
    QToolButton* closeButton() const { return m_closeButton; }

signals:
    // The event lives only while it is being delivered, so receivers must not keep the pointer or
    // use a queued connection.
    void dockResizeEvent(QResizeEvent* event);
    void onMaxReq();
    // Sent when the cursor leaves an unpinned dock, whether or not auto-close is on; the close
    // button closes directly without it.
    void closeReq();

public slots:
    void onMouseLeaved();
    void onPinClicked();
    void onMaxClicked();
    void onCloseClicked();
    void onMove(const QPoint& delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* addTitleButton(const QString& iconName, const QString& toolTip);

    QGroupBox* m_titleBar = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    ZMoveableTitle* m_title = nullptr;
    QToolButton* m_maxButton = nullptr;
    QToolButton* m_pinButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    bool m_autoClose = false;
    bool m_userPin = false;
    bool m_enableMove = false;
    // Together with m_pressPos valid only while m_pressed is true.
    QPoint m_windowPosAtPress;
    QPoint m_pressPos;
    bool m_pressed = false;
};

#endif

#ifndef ZUSERMOVEWATCH_H
#define ZUSERMOVEWATCH_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

// Whether the user took the keyboard elsewhere by a key or click of their
// own while it watches: a click on a window of the program or, while the
// desktop held the keys, on another program's, or the keyboard leaving a
// window of the program still in sight after a key or click of the user's
// reached it. The keyboard leaving it before, or leaving a window the
// program hid or closed (the window system handing it on), is no move of
// the user's.
class TOLVARNOTEGUI_EXPORT ZUserMoveWatch : public QObject
{
    Q_OBJECT

public:
    explicit ZUserMoveWatch(QObject* parent = nullptr);
    bool userMoved() const { return m_moved; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusWindowChanged(QWindow* window);

    // The window of the program that has the keyboard.
    QPointer<QWindow> m_focus;
    bool m_userInput = false;
    bool m_moved = false;
};

#endif

#ifndef ZUSERMOVEWATCH_H
#define ZUSERMOVEWATCH_H

#include <QObject>

class QWindow;

// Whether the user took the keyboard elsewhere by a key or click of their
// own while it watches: a click on a window of the program or, while the
// desktop held the keys, on another program's, or the keyboard
// leaving the program after a key or click of the user's reached it. The
// keyboard leaving it before (the window system handing it on when the
// program closed the window that had it) is no move of the user's.
class ZUserMoveWatch : public QObject
{
    Q_OBJECT

public:
    explicit ZUserMoveWatch(QObject* parent = nullptr);
    bool userMoved() const { return m_moved; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusWindowChanged(QWindow* window);

    bool m_userInput = false;
    bool m_moved = false;
};

#endif

#ifndef ZX11CLICKWATCH_H
#define ZX11CLICKWATCH_H

#include "tolvarnotewidget_global.h"

#include <QObject>

class QSocketNotifier;

// Presses of any pointer button anywhere on the X display, in any program's
// window, while watching. They are read on a connection of its own as raw
// XInput 2 events, which reach a client whatever grab another program or
// the window manager holds, and which do not change how the click itself
// is delivered.
class TOLVARNOTEWIDGET_EXPORT ZX11ClickWatch : public QObject
{
    Q_OBJECT
public:
    explicit ZX11ClickWatch(QObject* parent = nullptr);
    ~ZX11ClickWatch() override;

    // False where the display lacks XInput 2 (nothing is reported then).
    bool setWatching(bool on);
    bool isWatching() const { return m_watching; }

signals:
    void pressed();

private:
    bool open();
    void select(bool on);
    void readEvents();

    // The connection's Display*, kept untyped: Xlib's names stay out of
    // this header.
    void* m_display = nullptr;
    int m_opcode = 0;
    bool m_watching = false;
    QSocketNotifier* m_notifier = nullptr;
};

#endif

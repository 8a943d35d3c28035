#ifndef ZCLOSINGWINDOWKEYS_H
#define ZCLOSINGWINDOWKEYS_H

#include "tolvarnotewidget_global.h"

#include <QObject>
#include <QPointer>

class QWidget;

// A window of ours that has the keyboard, which the program is about to
// close and open again (a note window, for a road that replaces its note):
// once it goes, the keys typed until it is open again wait for it where the
// desktop can hold them, not in whatever window the desktop hands the
// keyboard to meanwhile. A window that stays open keeps the keyboard as it
// is. Watches while it lives.
class TOLVARNOTEWIDGET_EXPORT ZClosingWindowKeys : public QObject
{
    Q_OBJECT

public:
    explicit ZClosingWindowKeys(QWidget* window);
    ~ZClosingWindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

#endif

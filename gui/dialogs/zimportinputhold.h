#ifndef ZIMPORTINPUTHOLD_H
#define ZIMPORTINPUTHOLD_H

#include "tolvarnotegui_global.h"
#include "zheldkey.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QMouseEvent;
class QWidget;

// While one import source is under way (a folder of many files, imported
// as one store write), lets the window's events through now and then so it
// paints and its Stop can be clicked. Everything else the user does meanwhile
// is held back: clicks, keys and closes are kept and delivered in their order
// once the source is in. Timers and network events wait for the
// end of the source: nothing else writes to the store in the middle of it.
class TOLVARNOTEGUI_EXPORT ZImportInputHold : public QObject
{
    Q_OBJECT
public:
    // How often (ms) events are let through.
    static const int kEventsInterval = 50;
    // At most this many key and click events are kept.
    static const int kMostHeldKeys = 40000;

    // Holds input from now on; clicks reach control (and its children),
    // keys typed into dialog reach it.
    ZImportInputHold(QWidget* dialog, QWidget* control);
    // Ends the hold; the clicks, keys and closes kept arrive where they were
    // made.
    ~ZImportInputHold() override;

    // Lets events through when kEventsInterval ms have passed since the
    // last time (at once the first time), by ZGuiClock.
    void letEventsThroughIfDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool reaches(const QObject* watched, const QWidget* widget) const;

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_control;
    qint64 m_lastEvents = -1;
    // A key, a click (a mouse button pressed, released or double clicked)
    // or a close, with the widget it was made on.
    struct Held {
        std::shared_ptr<ZHeldKey> key;
        std::shared_ptr<QMouseEvent> click;
        QPointer<QWidget> target;
        bool close = false;
    };
    void keep(Held held);
    QList<Held> m_held;
};

#endif // ZIMPORTINPUTHOLD_H

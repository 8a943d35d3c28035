#ifndef ZTIMER_H
#define ZTIMER_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

// Calls a named slot "int name(QVariant)" of an object after a delay, from
// the event loop. A receiver destroyed before the delay ends is not called.
class TOLVARNOTECORE_EXPORT ZTimer : public QObject
{
    Q_OBJECT
public:
    explicit ZTimer(QObject* parent = nullptr);

    static void singleShotP(int msec, QObject* receiver, const char* name, QVariant argument);

public slots:
    void doInvoke();

private:
    QPointer<QObject> m_receiver;
    char m_name[128];
    QVariant m_argument;
};

#endif

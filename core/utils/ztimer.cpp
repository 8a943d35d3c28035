/*
 * Each delayed call gets its own heap object, which holds receiver, slot name and argument until
 * the timer fires, then deletes itself.
 */
#include "ztimer.h"

#include <QTimer>

#include <cstring>

ZTimer::ZTimer(QObject* parent) : QObject(parent)
{
    std::memset(m_name, 0, sizeof(m_name));
}

void ZTimer::singleShotP(int msec, QObject* receiver, const char* name, QVariant argument)
{
    ZTimer* timer = new ZTimer(nullptr);
    timer->m_receiver = receiver;
    // Copies at most 127 characters, so the zeroed last byte still ends the name.
    if (name)
        std::strncpy(timer->m_name, name, sizeof(timer->m_name) - 1);
    timer->m_argument = argument;
    QTimer::singleShot(msec, timer, SLOT(doInvoke()));
}

void ZTimer::doInvoke()
{
    if (m_receiver) {
        int result = 0;
        QMetaObject::invokeMethod(m_receiver.data(), m_name, Qt::DirectConnection,
                                  Q_RETURN_ARG(int, result), Q_ARG(QVariant, m_argument));
    }
    deleteLater();
}

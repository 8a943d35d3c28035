/*
 * Plain storage: both values are kept as given, and a new counter starts unnamed at 0.
 */
#include "znotecounter.h"

ZNoteCounter::ZNoteCounter()
    : QObject(nullptr)
{
}

QString ZNoteCounter::getName() const { return m_name; }
void ZNoteCounter::setName(const QString& value) { m_name = value; }
int ZNoteCounter::getCounter() const { return m_counter; }
void ZNoteCounter::setCounter(int value) { m_counter = value; }

/*
 * Pairs a label with a number in a QObject, so that both can be read and set by property name.
 */
#ifndef ZNOTECOUNTER_H
#define ZNOTECOUNTER_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>

// A name with a count: one row of the notes-per-day query.
class TOLVARNOTECORE_EXPORT ZNoteCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(int counter READ getCounter WRITE setCounter)
public:
    // Takes no parent, so its creator has to see to its deletion.
    ZNoteCounter();

    Q_INVOKABLE QString getName() const;
    Q_INVOKABLE void setName(const QString& value);
    Q_INVOKABLE int getCounter() const;
    Q_INVOKABLE void setCounter(int value);

private:
    QString m_name;
    int m_counter = 0;
};

#endif

#ifndef ZSTAT_H
#define ZSTAT_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>

class ZNoteStore;

// The store's six usage statistics lists; each usage list is followed by
// its recently-used list.
enum ZStatType_t {
    ZSTAT_CATEGORY = 0,
    ZSTAT_RECENT_CATEGORY = 1,
    ZSTAT_TAG = 2,
    ZSTAT_RECENT_TAG = 3,
    ZSTAT_NOTE = 4,
    ZSTAT_RECENT_NOTE = 5
};

// One usage statistics record, the in-memory form of a "statdata" row.
class TOLVARNOTECORE_EXPORT ZStat : public QObject
{
    Q_OBJECT
public:
    ZStat();

    Q_INVOKABLE int getType() const;
    Q_INVOKABLE void setType(int value);
    Q_INVOKABLE int getSeq() const;
    Q_INVOKABLE void setSeq(int value);
    Q_INVOKABLE QString getUid() const;
    Q_INVOKABLE void setUid(const QString& value);
    Q_INVOKABLE int getCounter() const;
    Q_INVOKABLE void setCounter(int num);

    // The owning store (not owned); set by the record's creator.
    ZNoteStore* getStore() const;
    void setStore(ZNoteStore* store);

private:
    int m_type = 0;
    int m_seq = 0;
    QString m_uid;
    int m_counter = 0;
    ZNoteStore* m_store = nullptr;
};

#endif

/*
 * Plain accessors over one statistics record: setters neither check values nor write to the store,
 * and the object starts without a parent, so its creator manages its lifetime.
 */
#include "zstat.h"

ZStat::ZStat()
    : QObject(nullptr)
{
}

int ZStat::getType() const { return m_type; }
void ZStat::setType(int value) { m_type = value; }
int ZStat::getSeq() const { return m_seq; }
void ZStat::setSeq(int value) { m_seq = value; }
QString ZStat::getUid() const { return m_uid; }
void ZStat::setUid(const QString& value) { m_uid = value; }
int ZStat::getCounter() const { return m_counter; }
void ZStat::setCounter(int num) { m_counter = num; }
ZNoteStore* ZStat::getStore() const { return m_store; }
void ZStat::setStore(ZNoteStore* store) { m_store = store; }

/*
 * Keeps the process's one broker and turns each setChanged call into a notifyChanged signal.
 */
#include "zsettingbroker.h"

ZSettingBroker::ZSettingBroker() : QObject(nullptr) {}

ZSettingBroker* ZSettingBroker::getInstance()
{
    static ZSettingBroker* instance = new ZSettingBroker;
    return instance;
}

void ZSettingBroker::setChanged(const QString& key, const QString& value)
{
    emit notifyChanged(key, value);
}

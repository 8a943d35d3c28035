#ifndef ZSETTINGBROKER_H
#define ZSETTINGBROKER_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QString>

// Announces changed preferences to the running views. Writers call setChanged
// with the key and the new value as text (booleans as "true" and "false");
// every listener of notifyChanged runs before setChanged returns.
class TOLVARNOTEGUI_EXPORT ZSettingBroker : public QObject
{
    Q_OBJECT
public:
    // The one broker of the process, made on first use and never destroyed.
    static ZSettingBroker* getInstance();

signals:
    void notifyChanged(const QString& key, const QString& value);

public slots:
    void setChanged(const QString& key, const QString& value);

private:
    ZSettingBroker();
};

#endif

#ifndef ZCSPROVIDERMESSAGES_H
#define ZCSPROVIDERMESSAGES_H

#include "tolvarnotecore_global.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class ZCloudStorage;

// The answers of a provider plug-in to the storage manager's two messages:
// "newinstance" writes a new provider object, "desc" a new descriptor, into
// the caller's pointer variable that "userdata" points at. The value of
// "userdata" counts only when it is a non-null void pointer; anything else
// (absent, null, another type) is refused with -1 and nothing is made.
// Names are compared exactly. What is written belongs to the caller.
class TOLVARNOTECORE_EXPORT ZcsProviderMessages
{
public:
    typedef std::function<ZCloudStorage*()> Factory;

    ZcsProviderMessages(const QString& provider, const QString& icon, Factory factory);

    // 0 when handled, -1 otherwise.
    int answer(const QString& name, const QMap<QString, QVariant>& args) const;

private:
    QString m_provider;
    QString m_icon;
    Factory m_factory;
};

#endif

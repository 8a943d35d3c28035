#ifndef ZCSPROVIDERGLUE_H
#define ZCSPROVIDERGLUE_H

#include "tolvarnotecore_global.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class ZCloudStorage;

// What the root objects of the provider plug-ins do, the same for every
// provider but for its names:
// - startup announces the provider under the plug-in's id through the GUI
//   broker, which hands the pair to the cloud storage manager;
// - onMessage answers the manager's "newinstance" with a new provider object
//   and "desc" with a new descriptor, written into the caller's pointer
//   variable that "userdata" points at. "userdata" counts only when it holds
//   a non-null void pointer; anything else (absent, null, another type) is
//   refused with -1 and nothing is made. Names are compared exactly. What is
//   written belongs to the caller.
class TOLVARNOTECORE_EXPORT ZcsProviderGlue
{
public:
    typedef std::function<ZCloudStorage*()> Factory;

    // className names the plug-in in its log lines.
    ZcsProviderGlue(const char* className, const char* pluginId, const char* provider, const char* icon,
                    Factory factory);

    bool install(const QString& path) const;
    bool uninstall() const;
    bool startup() const;
    // 0 when handled, -1 otherwise.
    int onMessage(const QString& name, const QMap<QString, QVariant>& args) const;

private:
    const char* m_className;
    QString m_pluginId;
    QString m_provider;
    QString m_icon;
    Factory m_factory;
};

#endif

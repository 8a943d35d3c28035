#ifndef ZCSMANAGER_H
#define ZCSMANAGER_H

#include "tolvarnotecore_global.h"

#include <QMap>
#include <QObject>
#include <QString>

// The process-wide registry of cloud storage providers and the user's cloud
// profile.
class TOLVARNOTECORE_EXPORT ZcsManager : public QObject
{
    Q_OBJECT
public:
    static ZcsManager* getInstance();

    // Records that the provider plug-in with this extension id offers the
    // named provider.
    void registerCloudStorage(const QString& extId, const QString& provider);

public slots:
    // Refreshes the signed-in user's profile; false when no user is signed
    // in (no stored user name or password) or the profile cannot be read.
    bool loadProfileSetting();

private:
    ZcsManager();

    // Provider name -> extension id of the plug-in that offers it.
    QMap<QString, QString> m_providers;
};

#endif

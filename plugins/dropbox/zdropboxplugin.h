#ifndef ZDROPBOXPLUGIN_H
#define ZDROPBOXPLUGIN_H

#include "tolvarnoteplugininterface.h"

#include <QObject>

// The Dropbox plug-in's root object: announces the provider "Dropbox" to the
// cloud storage manager when the extension starts, and answers its
// "newinstance" and "desc" messages.
class ZDropboxPlugin : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    bool install(const QString& path) override;
    bool uninstall() override;
    bool startup(const QString& path) override;
    bool shutdown() override;
    int onMessage(const QString& name, const QMap<QString, QVariant>& args) override;

public slots:
    // Shows the plug-in's page of the right panel.
    void onExpandZDropboxPlugin();
};

#endif

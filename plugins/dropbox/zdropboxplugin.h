#ifndef ZDROPBOXPLUGIN_H
#define ZDROPBOXPLUGIN_H

#include "zcsproviderplugin.h"

// The Dropbox plug-in's root object: announces the provider "Dropbox" to the
// cloud storage manager when the extension starts, and answers its
// "newinstance" and "desc" messages.
class ZDropboxPlugin : public ZcsProviderPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    ZDropboxPlugin();

public slots:
    // Shows the plug-in's page of the right panel.
    void onExpandZDropboxPlugin();
};

#endif

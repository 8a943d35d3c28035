#ifndef ZBOXPLUGIN_H
#define ZBOXPLUGIN_H

#include "zcsproviderplugin.h"

// The Box plug-in's root object: announces the provider "Box" to the
// cloud storage manager when the extension starts, and answers its
// "newinstance" and "desc" messages.
class ZBoxPlugin : public ZcsProviderPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    ZBoxPlugin();
};

#endif

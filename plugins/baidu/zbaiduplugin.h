#ifndef ZBAIDUPLUGIN_H
#define ZBAIDUPLUGIN_H

#include "zcsproviderplugin.h"

// The BaiduPCS plug-in's root object: announces the provider "BaiduPCS" to the
// cloud storage manager when the extension starts, and answers its
// "newinstance" and "desc" messages.
class ZBaiduPlugin : public ZcsProviderPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    ZBaiduPlugin();
};

#endif

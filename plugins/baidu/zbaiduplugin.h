#ifndef ZBAIDUPLUGIN_H
#define ZBAIDUPLUGIN_H

#include "tolvarnoteplugininterface.h"

#include <QObject>

// The BaiduPCS plug-in's root object: announces the provider "BaiduPCS" to the
// cloud storage manager when the extension starts, and answers its
// "newinstance" and "desc" messages.
class ZBaiduPlugin : public QObject, public TolvarNotePluginInterface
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
};

#endif

#ifndef ZCSPROVIDERPLUGIN_H
#define ZCSPROVIDERPLUGIN_H

#include "tolvarnotecore_global.h"
#include "tolvarnoteplugininterface.h"
#include "zcsproviderglue.h"

#include <QObject>

// The root object of a provider plug-in: the extension interface, answered
// by the provider's glue. A provider's plug-in class derives from it, hands
// its names and factory to it, and declares the plug-in metadata and
// interface itself. It is a meta-object class of its own so that the root
// object answers a cast to the interface by the interface's class name.
class TOLVARNOTECORE_EXPORT ZcsProviderPlugin : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT

public:
    explicit ZcsProviderPlugin(const ZcsProviderGlue& glue);

    bool install(const QString& path) override;
    bool uninstall() override;
    bool startup(const QString& path) override;
    bool shutdown() override;
    int onMessage(const QString& name, const QMap<QString, QVariant>& args) override;

private:
    ZcsProviderGlue m_glue;
};

#endif

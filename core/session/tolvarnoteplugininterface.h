#ifndef TOLVARNOTEPLUGININTERFACE_H
#define TOLVARNOTEPLUGININTERFACE_H

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>

#define TolvarNotePluginInterface_iid "com.tolvarbox.TolvarNotePluginInterface/1.0"

// What the root object of every extension library implements. A plug-in
// declares it with
//     Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
//     Q_INTERFACES(TolvarNotePluginInterface)
class TolvarNotePluginInterface
{
public:
    virtual ~TolvarNotePluginInterface() {}

    virtual bool install(const QString& path) = 0;
    virtual bool uninstall() = 0;
    // Called with the extension's folder when the extension starts.
    virtual bool startup(const QString& path) = 0;
    virtual bool shutdown() = 0;
    // A message addressed to the extension; the answer goes back to the
    // sender.
    virtual int onMessage(const QString& msg, const QMap<QString, QVariant>& params) = 0;
};

Q_DECLARE_INTERFACE(TolvarNotePluginInterface, TolvarNotePluginInterface_iid)

#endif

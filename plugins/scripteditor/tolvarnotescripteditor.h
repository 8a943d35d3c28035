#ifndef TOLVARNOTESCRIPTEDITOR_H
#define TOLVARNOTESCRIPTEDITOR_H

#include "tolvarnoteplugininterface.h"

#include <QObject>

// The script editor plug-in: the message "open" adds a new script editor
// tab to the centre of the main window, whose scripts run in the session's
// script engine through the main window.
class TolvarNoteScriptEditor : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    bool install(const QString& path) override;
    bool uninstall() override;
    bool startup(const QString& extensionDir) override;
    bool shutdown() override;
    int onMessage(const QString& name, const QMap<QString, QVariant>& params) override;

public slots:
    void onRunScript(const QString& script);
    void onLoadScript(const QString& scriptFileName);
};

#endif

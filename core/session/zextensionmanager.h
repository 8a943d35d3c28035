#ifndef ZEXTENSIONMANAGER_H
#define ZEXTENSIONMANAGER_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QScriptEngine;
class ZExtension;
class ZNoteGui;

// Finds the extension folders below <application folder>/Extensions, loads
// their plug-in libraries, keeps one ZExtension per extension, starts and
// stops them and carries messages between them and the main window.
//
// Status of an extension: 0 disabled (loaded, not started), 1 ready,
// 2 running. Only running extensions receive messages.
class TOLVARNOTECORE_EXPORT ZExtensionManager : public QObject
{
    Q_OBJECT
public:
    static ZExtensionManager* getInstance();

    // Loads every extension folder and applies the setting "disableList"
    // (group "Extensions"): named extensions get status 0, the others 1.
    // Answers the number of loaded extensions.
    int loadAllExtensions();
    // The extension of one folder, or null.
    ZExtension* loadExtensions(const QString& dir);
    // One plug-in library, or null when it is none of ours.
    ZExtension* loadShareLibPlugin(const QString& path);
    // Scripted extensions are not supported; always null.
    ZExtension* loadJavaScriptPlugin(const QString& path);

    // Starts every extension that is not disabled, then emits
    // doneStartupExtensions(). Answers the sum of the single answers.
    int startupAllExtensions();
    int shutdownAllExtensions();
    // 0, or -1 for a null extension.
    int startupExtension(ZExtension* ext);
    int shutdownExtension(ZExtension* ext);
    int disableExtension(ZExtension* ext);

    // The first loaded extension with that exact uid or name, or null.
    ZExtension* getExtensionById(const QString& id) const;
    ZExtension* getExtensionByName(const QString& name) const;

    // Makes this manager the script global "tolvarnoteextensions" of the
    // engine; a null engine means the session's script engine.
    void installScriptGlobal(QScriptEngine* engine = nullptr);

    // The loaded extensions in load order.
    QList<ZExtension*> extensions;
    // The main window; stored by the window before it loads the extensions.
    ZNoteGui* mainWindow = nullptr;

public slots:
    // The extension's answer, or -1 when it is not loaded or not running.
    int sendMessageById(const QString& extensionId, const QString& msg, const QMap<QString, QVariant>& params);
    int sendMessageByName(const QString& extensionName, const QString& msg, const QMap<QString, QVariant>& params);
    // The main window's answer, or -1 before a window is stored.
    int sendMessage2Main(const QString& msg, const QMap<QString, QVariant>& params);

signals:
    void extensionStartuped(ZExtension* extension);
    void extensionShutdowned(ZExtension* extension);
    void doneStartupExtensions();

private:
    ZExtensionManager();
    static QStringList readDisableList();
    static QString resolveLaunchFile(const QString& dir, const QString& launchFile);
    int sendMessage(ZExtension* ext, const QString& msg, const QMap<QString, QVariant>& params);
};

#endif

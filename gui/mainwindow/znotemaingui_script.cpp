// The script engine's globals and the start of the extensions.
#include "znotemaingui.h"

#include "zextensionmanager.h"

#include <QScriptEngine>

void ZNoteMainGui::initScriptEngine(QScriptEngine* engine)
{
    m_extensionManager = ZExtensionManager::getInstance();
    m_extensionManager->mainWindow = this;
    if (engine) {
        engine->globalObject().setProperty(QStringLiteral("tolvarnotegui"), engine->newQObject(this),
                                           QScriptValue::KeepExistingFlags);
        engine->globalObject().setProperty(QStringLiteral("tolvarnoteextensions"),
                                           engine->newQObject(m_extensionManager),
                                           QScriptValue::KeepExistingFlags);
    }
    m_extensionManager->loadAllExtensions();
    m_extensionManager->startupAllExtensions();
    initHotKey();
}

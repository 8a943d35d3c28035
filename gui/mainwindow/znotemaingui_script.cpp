// The script engine's globals, the start of the extensions, and running
// script texts and script files the user chose.
#include "znotemaingui.h"

#include "zextensionmanager.h"
#include "zlog.h"
#include "znotesession.h"

#include <QFile>
#include <QRegularExpression>
#include <QScriptEngine>

namespace {

// How much of a failing script's text a log line shows.
const int kShownScriptLength = 80;

// A script for a log line: its first line, cut to a short length.
QString shortScript(const QString& script)
{
    QString text = script.trimmed();
    const int lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2029}]")));
    bool cut = lineEnd >= 0;
    if (cut)
        text.truncate(lineEnd);
    if (text.size() > kShownScriptLength) {
        text.truncate(kShownScriptLength);
        cut = true;
    }
    return cut ? text + QStringLiteral("...") : text;
}

// Evaluates the text in the session's engine; -1 and two WARN lines (what
// failed and where, then the error) when it ends in an error.
int evaluate(const QString& text, const QString& fileName, const QString& shown)
{
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    if (!engine) {
        ZLOG_WARN() << "run Script failed:" << shown << "no script engine";
        return -1;
    }
    const QScriptValue result = engine->evaluate(text, fileName, 1);
    if (!result.isError() && !engine->hasUncaughtException())
        return 0;
    const int line = engine->uncaughtExceptionLineNumber();
    const QString message = result.toString();
    engine->clearExceptions();
    ZLOG_WARN() << "run Script failed:" << shown << "line" << line;
    ZLOG_WARN() << "Script result:" << message;
    return -1;
}

} // namespace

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

int ZNoteMainGui::runScript(const QString& scriptStr)
{
    return evaluate(scriptStr, QString(), shortScript(scriptStr));
}

// Scripts are UTF-8 text; a zero byte ends the text.
int ZNoteMainGui::runScriptFile(const QString& scriptFileStr)
{
    QFile file(scriptFileStr);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_DEBUG() << "runScriptFile error:" << scriptFileStr;
        return 0;
    }
    ZLOG_DEBUG() << "runScriptFile:" << scriptFileStr;
    QByteArray bytes = file.readAll();
    file.close();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return evaluate(QString::fromUtf8(bytes), scriptFileStr, scriptFileStr);
}

// The script editor extension opens a new editor tab; without it (absent or
// disabled) nothing happens.
void ZNoteMainGui::onOpenScriptEditor()
{
    if (!m_extensionManager)
        m_extensionManager = ZExtensionManager::getInstance();
    m_extensionManager->sendMessageByName(QStringLiteral("scriptEditor"), QStringLiteral("open"),
                                          QMap<QString, QVariant>());
}

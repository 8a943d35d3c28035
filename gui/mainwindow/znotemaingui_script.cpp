// The script engine's globals, the start of the extensions, and running
// script texts and script files the user chose.
#include "znotemaingui.h"

#include "zextensionmanager.h"
#include "zlog.h"
#include "znote.h"
#include "znotesession.h"
#include "zscriptrunner.h"
#include "zwritefailure.h"

#include <QFile>
#include <QMainWindow>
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
    ZScriptRunner* runner = ZScriptRunner::instance();
    const QScriptValue result = runner->evaluate(engine, text, fileName, 1);
    if (runner->wasStopped()) {
        ZLOG_WARN() << "run Script stopped:" << shown;
        return -1;
    }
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

// Run with the current note as "this": a yellow preview and a red bold
// title (the note's other style values stay), the name printed, the note
// saved; the script answers whether the save succeeded.
void ZNoteMainGui::onTestBtn1()
{
    static const char kStyleScript[] =
        "(function () {\n"
        "    var style = {};\n"
        "    try { style = JSON.parse(this.getStyleValues() || '{}'); } catch (e) { style = {}; }\n"
        "    if (style === null || typeof style !== 'object' || style instanceof Array) style = {};\n"
        "    style.znote_preview_style = 'background-color : yellow;';\n"
        "    style.znote_preview_title = 'color:red;font: bold 14px;';\n"
        "    this.setStyleValues(JSON.stringify(style));\n"
        "    print(this.getName());\n"
        "    return this.saveNote();\n"
        "})";
    ZNote* note = getCurrNote();
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    if (!note || !engine)
        return;
    ZScriptRunner* runner = ZScriptRunner::instance();
    QScriptValue function = runner->evaluate(engine, QString::fromLatin1(kStyleScript));
    if (runner->wasStopped())
        return;
    const QScriptValue saved = runner->call(engine, function, engine->newQObject(note));
    if (runner->wasStopped())
        return;
    if (engine->hasUncaughtException()) {
        ZLOG_WARN() << "note style script failed:" << saved.toString();
        engine->clearExceptions();
        return;
    }
    if (!saved.toBool())
        ZWriteFailure::tell(m_hostWindow, tr("Style"),
                            tr("The style of \"%1\" could not be saved.").arg(note->getName()));
}

// Asks the importer extension to open; nothing happens without it.
void ZNoteMainGui::onTestBtn3()
{
    if (!m_extensionManager)
        m_extensionManager = ZExtensionManager::getInstance();
    const QMap<QString, QVariant> params{{QStringLiteral("sdf"), QStringLiteral("aef")}};
    m_extensionManager->sendMessageByName(QStringLiteral("tolvarimporter"), QStringLiteral("open"), params);
}

#include "zscriptrunner.h"

#include "zlog.h"

#include <QPointer>
#include <QScriptContext>
#include <QScriptEngine>

ZScriptRunner* ZScriptRunner::instance()
{
    static ZScriptRunner* runner = new ZScriptRunner;
    return runner;
}

QString ZScriptRunner::stoppedText()
{
    return tr("The script was stopped.");
}

void ZScriptRunner::enter(QScriptEngine* engine)
{
    if (m_depth++ > 0)
        return;
    m_stopped = false;
    m_engine = engine;
    // Events flow only while this run lasts; the engine's own default
    // (never) holds outside it.
    engine->setProcessEventsInterval(kEventsInterval);
    emit started();
}

void ZScriptRunner::leave()
{
    if (--m_depth > 0) {
        // A stop ends the script that ran this one too.
        if (m_stopped && m_engine)
            m_engine->abortEvaluation(QScriptValue(stoppedText()));
        return;
    }
    if (m_engine)
        m_engine->setProcessEventsInterval(-1);
    m_engine = nullptr;
    if (m_stopped)
        ZLOG_WARN() << "script stopped by the user";
    emit finished(m_stopped);
}

QScriptValue ZScriptRunner::evaluate(QScriptEngine* engine, const QString& text, const QString& fileName,
                                     int line)
{
    enter(engine);
    // Events flow while it runs: the engine is not touched again if
    // something they ran took it away.
    const QPointer<QScriptEngine> alive(engine);
    QScriptValue result = engine->evaluate(text, fileName, line);
    if (alive && m_stopped && engine->hasUncaughtException())
        engine->clearExceptions();
    leave();
    return result;
}

QScriptValue ZScriptRunner::call(QScriptEngine* engine, const QScriptValue& function,
                                 const QScriptValue& thisObject, const QScriptValueList& args)
{
    // What QScriptValue::call answers for what is not a function.
    if (!function.isFunction())
        return QScriptValue();
    enter(engine);
    // Called from an evaluation of its own: only an evaluation can be
    // stopped, a plain call runs to its end whatever stop() asks.
    QScriptContext* context = engine->pushContext();
    QScriptValue scope = context->activationObject();
    QScriptValue list = engine->newArray(uint(args.size()));
    for (int i = 0; i < args.size(); ++i)
        list.setProperty(quint32(i), args.at(i));
    scope.setProperty(QStringLiteral("__tolvarnote_function"), function);
    scope.setProperty(QStringLiteral("__tolvarnote_this"),
                      thisObject.isValid() ? thisObject : engine->undefinedValue());
    scope.setProperty(QStringLiteral("__tolvarnote_args"), list);
    const QPointer<QScriptEngine> alive(engine);
    QScriptValue result = engine->evaluate(
        QStringLiteral("__tolvarnote_function.apply(__tolvarnote_this, __tolvarnote_args)"));
    if (alive) {
        engine->popContext();
        if (m_stopped && engine->hasUncaughtException())
            engine->clearExceptions();
    }
    leave();
    return result;
}

void ZScriptRunner::stop()
{
    if (!isRunning() || !m_engine)
        return;
    m_stopped = true;
    // The evaluation ends at its next step and answers an error; native
    // code the script called (a dialog, a save) finishes first.
    m_engine->abortEvaluation(QScriptValue(stoppedText()));
}

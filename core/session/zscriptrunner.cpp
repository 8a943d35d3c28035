#include "zscriptrunner.h"

#include "zlog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScriptContext>
#include <QScriptContextInfo>
#include <QScriptEngine>
#include <QScriptEngineAgent>

namespace {

// Lets events through by the clock while the runner runs a script. The
// engine's own let-through counts interpreter steps and sets its pace by the
// first ones, so a loop of slow calls (copying and saving notes) reaches it
// only after many seconds; the agent is asked at every statement.
class ZScriptRunnerAgent : public QScriptEngineAgent
{
public:
    explicit ZScriptRunnerAgent(QScriptEngine* engine)
        : QScriptEngineAgent(engine)
    {
    }
    // Only at statements: events then run under the script's own frame
    // (see isScriptCalling).
    void positionChange(qint64, int, int) override { ZScriptRunner::instance()->letEventsThroughIfDue(); }
};

} // namespace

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
    // Kept for the engine's life: attached while no script runs, so the code
    // compiled before gets its statement hooks (an agent someone else set is
    // left alone).
    if (!engine->agent())
        engine->setAgent(new ZScriptRunnerAgent(engine));
    m_sinceEvents.start();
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

bool ZScriptRunner::refusedByBatch()
{
    // A stopped batch runs none of its later scripts (a script that runs
    // another is not refused here: the stop ends it anyway).
    if (m_depth > 0 || m_batchDepth == 0 || !m_batchStopped)
        return false;
    m_stopped = true;
    return true;
}

QScriptValue ZScriptRunner::evaluate(QScriptEngine* engine, const QString& text, const QString& fileName,
                                     int line)
{
    if (refusedByBatch())
        return QScriptValue(stoppedText());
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
    if (refusedByBatch())
        return QScriptValue(stoppedText());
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
    if (m_batchDepth > 0)
        m_batchStopped = true;
    // The evaluation ends at its next step and answers an error; native
    // code the script called (a dialog, a save) finishes first.
    m_engine->abortEvaluation(QScriptValue(stoppedText()));
    emit stopRequested();
}

bool ZScriptRunner::isScriptCalling() const
{
    if (!isRunning() || !m_engine)
        return false;
    // Events let through run under the script's own frame; a call the
    // script made runs under the frame of the slot or method it called.
    QScriptContext* context = m_engine->currentContext();
    return context && QScriptContextInfo(context).functionType() == QScriptContextInfo::QtFunction;
}

void ZScriptRunner::letEventsThroughIfDue()
{
    if (m_depth == 0 || m_sinceEvents.elapsed() < kEventsInterval)
        return;
    m_sinceEvents.restart();
    QCoreApplication::processEvents();
}

ZScriptRunner::Batch::Batch()
{
    ZScriptRunner* runner = instance();
    if (runner->m_batchDepth++ == 0)
        runner->m_batchStopped = false;
}

ZScriptRunner::Batch::~Batch()
{
    --instance()->m_batchDepth;
}

bool ZScriptRunner::Batch::stopped() const
{
    return instance()->m_batchStopped;
}

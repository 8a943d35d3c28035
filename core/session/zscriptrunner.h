#ifndef ZSCRIPTRUNNER_H
#define ZSCRIPTRUNNER_H

#include "tolvarnotecore_global.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QScriptValue>

class QScriptEngine;

// Every script of the program (the user's, category, tag and template
// scripts) runs through here. While one runs the engine lets events through
// at a short interval, so the window still paints and answers, and the
// user can stop it; the window learns when a run starts and ends.
class TOLVARNOTECORE_EXPORT ZScriptRunner : public QObject
{
    Q_OBJECT

public:
    static ZScriptRunner* instance();

    // How often (ms) a running script lets events through.
    static const int kEventsInterval = 50;

    // Evaluates text in engine, as QScriptEngine::evaluate does.
    QScriptValue evaluate(QScriptEngine* engine, const QString& text, const QString& fileName = QString(),
                          int line = 1);
    // Calls a script function, as QScriptValue::call does.
    QScriptValue call(QScriptEngine* engine, const QScriptValue& function, const QScriptValue& thisObject,
                      const QScriptValueList& args = QScriptValueList());

    // Whether a script is running now (runs nest when a script runs another).
    bool isRunning() const { return m_depth > 0; }
    // Whether the outermost run that ended last, or the one running now,
    // was stopped by stop().
    bool wasStopped() const { return m_stopped; }
    // The text a stopped script's evaluation answers.
    static QString stoppedText();
    // Whether the code running now was called by the running script itself
    // (a slot or method of a program object it called), rather than by an
    // event let through while it runs.
    bool isScriptCalling() const;
    // Lets events through when the last let-through is kEventsInterval ms
    // past; the engine asks at every statement of a running script.
    void letEventsThroughIfDue();

    // One action over many objects that may each run a script (moving or
    // tagging a batch of notes): for as long as a guard lives, a stop of
    // one of the runs also refuses the runs after it, and the action reads
    // stopped() to end there.
    class TOLVARNOTECORE_EXPORT Batch
    {
    public:
        Batch();
        ~Batch();
        // Whether the user stopped a script of this action.
        bool stopped() const;

    private:
        Q_DISABLE_COPY(Batch)
    };

public slots:
    // Ends the running script at its next step; nothing when none runs.
    void stop();

signals:
    // The outermost run began.
    void started();
    // The outermost run ended; stopped tells whether stop() ended it.
    void finished(bool stopped);
    // stop() was asked while a script runs; it ends at its next step, once
    // the native code it called (a dialog it opened) has returned.
    void stopRequested();

private:
    ZScriptRunner() = default;
    // Counts a run in; the outermost one arms the engine and says so.
    void enter(QScriptEngine* engine);
    void leave();

    // Whether a run is refused because its batch was stopped.
    bool refusedByBatch();

    int m_depth = 0;
    bool m_stopped = false;
    QPointer<QScriptEngine> m_engine;
    // Since the last time events were let through during the run.
    QElapsedTimer m_sinceEvents;
    int m_batchDepth = 0;
    bool m_batchStopped = false;
};

#endif // ZSCRIPTRUNNER_H

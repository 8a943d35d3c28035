#ifndef ZSCRIPTSTOPPER_H
#define ZSCRIPTSTOPPER_H

#include "tolvarnotegui_global.h"
#include "zheldkey.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QTimer;
class QWidget;

// The window's side of a running script. The engine lets events through
// while a script runs, so the window paints; the user's clicks and keys are
// held back from everything but the stop box (and dialogs and menus shown
// during the run, which the script waits for), so nothing can start a second
// script or take away what the running one uses. A dialog shown before the
// run is held back too: its code may be the one waiting for the script.
// Keys are kept and delivered once the run ended, up to kMostHeldKeys
// characters; typing beyond that is told. A run that lasts shows the box,
// whose button stops the script, above any modal dialog; a stop closes the
// dialogs shown during the run so the script can end. A window the user
// closes meanwhile stops the script and closes once it ended; one the script
// itself closes closes once it ended, and the script runs on.
class TOLVARNOTEGUI_EXPORT ZScriptStopper : public QObject
{
    Q_OBJECT

public:
    // How long (ms) a script runs before the stop box shows.
    static const int kShowBoxAfter = 1000;
    // At most this many typed characters are kept for the end of a run.
    static const int kMostHeldKeys = 10000;

    explicit ZScriptStopper(QWidget* window, QObject* parent = nullptr);
    ~ZScriptStopper() override;

    // Runs work now when no script runs; otherwise runs it once the script
    // has ended. Asked by the running script itself, the script runs on to
    // its end; asked by anything else (an event let through) the script is
    // stopped first.
    void afterScript(std::function<void()> work);

    // Runs work now when no script runs; otherwise once the run ended,
    // without stopping the script: input the user gave meanwhile that no
    // event filter holds (a hot key of the desktop, a second start).
    void afterRun(std::function<void()> work);
    // The same, once per run for each once: the same input given again
    // meanwhile (a hot key held down repeats) adds nothing.
    void afterRun(const QString& once, std::function<void()> work);

    // The stop box (null until a run lasted long enough).
    QDialog* stopBox() const { return m_box; }

    // Lets a control take clicks while a script runs: one whose click only
    // asks something to end once the run returned (an import's Stop), and
    // so changes nothing the running script holds.
    static void takeClicksDuringRun(QWidget* control);

signals:
    // A script run ended because the user stopped it.
    void scriptStopped();
    // A run ended with typing beyond kMostHeldKeys characters left out:
    // characters is how many were not kept.
    void typingNotKept(int characters);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onStarted();
    void onFinished(bool stopped);
    void showBox();
    void onStopRequested();

private:
    // Keeps what was typed for the end of the run, up to the cap.
    void holdForEnd(const ZHeldKey& held);
    // Whether a widget may take the user's input while a script runs.
    bool mayTakeInput(QWidget* widget) const;
    // Whether a click goes to a control that takes clicks during a run.
    static bool takesClicksDuringRun(const QWidget* widget);
    // Puts the shown box above the topmost modal dialog, so a dialog the
    // script opened does not keep the user from it.
    void placeBox();
    // Ends a dialog or menu the stopped script opened, so the script's call
    // returns and the stop takes effect.
    static void closeForStop(QWidget* widget);
    void deliverHeldKeys(const QList<ZHeldKey>& keys);
    // Once a run's evaluation has unwound: what it held, with what was typed
    // since its end, goes on in order.
    void deliverKeysAfterRun();

    QPointer<QWidget> m_window;
    QPointer<QDialog> m_box;
    QTimer* m_boxTimer = nullptr;
    bool m_filtering = false;
    // A run ended and what it held is not delivered yet: keys typed
    // meanwhile join it, so none overtakes it.
    bool m_keysAfterRun = false;
    QList<QPointer<QWidget>> m_closeAfter;
    QList<std::function<void()>> m_after;
    // The onces of afterRun waiting for this run's end.
    QSet<QString> m_afterOnce;
    QList<ZHeldKey> m_heldKeys;
    // Characters kept in m_heldKeys, and those typed past the cap.
    int m_heldCharacters = 0;
    int m_droppedCharacters = 0;
    // Modal dialogs shown while the script runs (the script's own, or one
    // an event let through opened: the script waits for them).
    QList<QPointer<QWidget>> m_runModals;
    // A stop was asked and the run has not ended yet.
    bool m_stopping = false;
};

#endif // ZSCRIPTSTOPPER_H

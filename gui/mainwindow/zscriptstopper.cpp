#include "zscriptstopper.h"

#include "zlog.h"
#include "znewnotetyping.h"
#include "zscriptrunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Set on a control that takes clicks while a script runs.
const char* const kTakesClicksDuringRun = "tolvarnote_takesClicksDuringRun";

// Key events kept at most, presses and releases of keys without characters
// (modifiers, arrows) among them.
const int kMostHeldEvents = 4 * ZScriptStopper::kMostHeldKeys;

} // namespace

ZScriptStopper::ZScriptStopper(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    m_boxTimer = new QTimer(this);
    m_boxTimer->setSingleShot(true);
    m_boxTimer->setInterval(kShowBoxAfter);
    connect(m_boxTimer, &QTimer::timeout, this, &ZScriptStopper::showBox);
    ZScriptRunner* runner = ZScriptRunner::instance();
    connect(runner, &ZScriptRunner::started, this, &ZScriptStopper::onStarted);
    connect(runner, &ZScriptRunner::finished, this, &ZScriptStopper::onFinished);
    connect(runner, &ZScriptRunner::stopRequested, this, &ZScriptStopper::onStopRequested);
    if (runner->isRunning())
        onStarted();
}

ZScriptStopper::~ZScriptStopper()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
    delete m_box;
}

void ZScriptStopper::afterScript(std::function<void()> work)
{
    ZScriptRunner* runner = ZScriptRunner::instance();
    if (!runner->isRunning()) {
        work();
        return;
    }
    m_after.append(std::move(work));
    // What the script asks of the window waits for its end without ending
    // it; anything else that cannot wait for it stops it.
    if (!runner->isScriptCalling())
        runner->stop();
}

void ZScriptStopper::afterRun(std::function<void()> work)
{
    if (!ZScriptRunner::instance()->isRunning()) {
        work();
        return;
    }
    m_after.append(std::move(work));
}

void ZScriptStopper::afterRun(const QString& once, std::function<void()> work)
{
    if (!ZScriptRunner::instance()->isRunning()) {
        work();
        return;
    }
    if (m_afterOnce.contains(once))
        return;
    m_afterOnce.insert(once);
    m_after.append(std::move(work));
}

void ZScriptStopper::onStarted()
{
    if (!m_filtering && qApp) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    m_boxTimer->start();
}

void ZScriptStopper::onFinished(bool stopped)
{
    m_boxTimer->stop();
    // The filter stays for keys until what the run held is delivered; with
    // nothing held, nothing can be overtaken and keys go on as typed.
    m_keysAfterRun = m_filtering && !m_heldKeys.isEmpty();
    if (m_filtering && !m_keysAfterRun) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (m_box)
        m_box->hide();
    m_stopping = false;
    m_runModals.clear();
    const int dropped = m_droppedCharacters;
    m_droppedCharacters = 0;
    if (stopped)
        emit scriptStopped();
    if (dropped > 0)
        ZLOG_WARN() << "typing during a script run not kept, characters:" << dropped;
    // What waited for the script runs once its evaluation has unwound: the
    // keys typed meanwhile first, in their order.
    const QList<QPointer<QWidget>> closes = m_closeAfter;
    m_closeAfter.clear();
    const QList<std::function<void()>> after = m_after;
    m_after.clear();
    m_afterOnce.clear();
    QPointer<ZScriptStopper> self(this);
    QTimer::singleShot(0, this, [self, dropped, closes, after]() {
        if (self)
            self->deliverKeysAfterRun();
        // Told once what was kept has arrived, where the user looks then.
        if (self && dropped > 0)
            emit self->typingNotKept(dropped);
        for (const QPointer<QWidget>& widget : closes) {
            if (widget)
                widget->close();
        }
        for (const std::function<void()>& work : after)
            work();
    });
}

void ZScriptStopper::showBox()
{
    if (!ZScriptRunner::instance()->isRunning())
        return;
    if (!m_box) {
        m_box = new QDialog(m_window, Qt::Dialog);
        m_box->setObjectName(QStringLiteral("scriptStopBox"));
        // It does not take the keyboard from where the user is typing: what
        // is typed there meanwhile waits for the end of the run.
        m_box->setAttribute(Qt::WA_ShowWithoutActivating);
        m_box->setWindowTitle(tr("Script Running"));
        auto* layout = new QVBoxLayout(m_box);
        auto* label = new QLabel(tr("A script is running. The window takes clicks and keys again when it ends."),
                                 m_box);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* stop = new QPushButton(tr("Stop Script"), m_box);
        stop->setObjectName(QStringLiteral("stopScriptButton"));
        stop->setDefault(true);
        buttons->addWidget(stop);
        layout->addLayout(buttons);
        connect(stop, &QPushButton::clicked, ZScriptRunner::instance(), &ZScriptRunner::stop);
        m_box->setFixedSize(m_box->sizeHint());
    }
    placeBox();
}

void ZScriptStopper::placeBox()
{
    if (!m_box)
        return;
    // A modal dialog blocks every window but its own and those that stand
    // on it: the box stands on the topmost one. The window manager stacks a
    // window by the one it stands on when it maps it (a stay-on-top dialog
    // keeps a box mapped before above it), so that one is named before the
    // box shows, and a box already shown over another is shown anew.
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* over = modal && modal != m_box ? modal->windowHandle() : nullptr;
    if (!over && m_window)
        over = m_window->windowHandle();
    if (!m_box->windowHandle())
        m_box->winId();
    QWindow* handle = m_box->windowHandle();
    if (handle && over && handle->transientParent() != over) {
        if (m_box->isVisible())
            m_box->hide();
        handle->setTransientParent(over);
    }
    m_box->show();
    m_box->raise();
}

void ZScriptStopper::onStopRequested()
{
    m_stopping = true;
    // The script waits in a dialog or menu it opened: each is ended, so its
    // call returns and the stop takes effect (those it opens next go too).
    const QList<QPointer<QWidget>> modals = m_runModals;
    for (int i = modals.size() - 1; i >= 0; --i) {
        if (modals.at(i) && modals.at(i)->isVisible())
            closeForStop(modals.at(i));
    }
    for (int guard = 0; guard < 16 && QApplication::activePopupWidget(); ++guard)
        QApplication::activePopupWidget()->close();
}

void ZScriptStopper::closeForStop(QWidget* widget)
{
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else
        widget->close();
}

// Kept for the end of the run, where the widget gets it. The cap counts
// typed characters (a release goes with its press); once typing passed it
// nothing more is kept, and the end says so.
void ZScriptStopper::holdForEnd(const ZHeldKey& held)
{
    if (m_droppedCharacters == 0 && m_heldCharacters + held.characters() <= kMostHeldKeys
        && m_heldKeys.size() < kMostHeldEvents) {
        m_heldCharacters += held.characters();
        m_heldKeys.append(held);
    } else {
        m_droppedCharacters += held.characters();
    }
}

void ZScriptStopper::deliverKeysAfterRun()
{
    const QList<ZHeldKey> keys = m_heldKeys;
    m_heldKeys.clear();
    m_heldCharacters = 0;
    m_keysAfterRun = false;
    // A run started since holds what comes now itself.
    if (m_filtering && !ZScriptRunner::instance()->isRunning()) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    deliverHeldKeys(keys);
}

void ZScriptStopper::deliverHeldKeys(const QList<ZHeldKey>& keys)
{
    for (const ZHeldKey& held : keys)
        held.sendTo(held.target());
}

void ZScriptStopper::takeClicksDuringRun(QWidget* control)
{
    if (control)
        control->setProperty(kTakesClicksDuringRun, true);
}

bool ZScriptStopper::takesClicksDuringRun(const QWidget* widget)
{
    return widget->isEnabled() && widget->property(kTakesClicksDuringRun).toBool();
}

bool ZScriptStopper::mayTakeInput(QWidget* widget) const
{
    QWidget* top = widget->window();
    if (m_box && top == m_box)
        return true;
    // A dialog shown during the run must be answerable: the script waits
    // for it. One shown before waits for the script (its code may be the
    // caller), so it is held back like the window.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && top == modal && m_runModals.contains(modal))
        return true;
    if (QApplication::activePopupWidget() && top == QApplication::activePopupWidget())
        return true;
    return false;
}

// What the engine lets through while a script runs, and what it can do to
// the code waiting for the script (the caller):
// - painting, expose, resize, move, layout and the window system's show and
//   hide: redraw and lay out; they close and delete nothing.
// - the program's timers, queued calls and network replies (autosave, list
//   refreshes, the note list's opening timer, sync rounds): run their work
//   as they would, which may save notes, refresh views or apply cloud
//   changes; their owners keep them off what a run holds.
// - deferred deletes: what code let through handed to deleteLater goes at
//   the next let-through; a window that deletes itself on close is held
//   below, so it cannot go while its code waits.
// - keys: held and delivered after the run (at most kMostHeldKeys
//   characters, the rest told), unless for the box, a dialog shown during
//   the run or the open menu. Desktop hot keys and a second start's
//   message come past this filter: the window holds them with afterRun,
//   a hot key once however often it came.
// - clicks, wheel, shortcuts, context menus, drops, touch and input method:
//   dropped (an input method's text counted among what was not kept, but
//   while a new note's typing is held: then it is held as keys are)
//   unless for the box, a dialog shown during the run or the open
//   menu (a menu closes before its action runs, so none waits for a run);
//   a dialog shown before the run gets none (its code may be the caller),
//   but for a click on a control made to take clicks during a run (it
//   only asks for an end once the run returned).
// - a window's close: held until the run ended (the user's close stops the
//   script first), unless of the box or a dialog shown during the run,
//   which the script waits for.
bool ZScriptStopper::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (m_keysAfterRun && !ZScriptRunner::instance()->isRunning()) {
        // The run is over; only keys wait, behind the ones it held.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            holdForEnd(ZHeldKey(widget, static_cast<QKeyEvent*>(event)));
            event->accept();
            return true;
        case QEvent::InputMethod:
            holdForEnd(ZHeldKey(widget, static_cast<QInputMethodEvent*>(event)));
            event->accept();
            return true;
        default:
            return false;
        }
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (mayTakeInput(widget))
            return false;
        holdForEnd(ZHeldKey(widget, static_cast<QKeyEvent*>(event)));
        event->accept();
        return true;
    }
    case QEvent::Show:
        if (widget != m_box && widget->isWindow() && widget->isModal()) {
            m_runModals.append(widget);
            if (m_stopping)
                QTimer::singleShot(0, widget, [widget]() { closeForStop(widget); });
            else if (m_box && m_box->isVisible())
                QTimer::singleShot(0, this, &ZScriptStopper::placeBox);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (mayTakeInput(widget) || takesClicksDuringRun(widget))
            return false;
        event->accept();
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchBegin:
        if (mayTakeInput(widget))
            return false;
        event->accept();
        return true;
    case QEvent::InputMethod:
        if (mayTakeInput(widget))
            return false;
        // What an input method commits while a new note's typing is held
        // is that typing: it keeps its place among the keys. Otherwise it
        // cannot be held for the end: it is not kept, and the end says so
        // as for typing beyond the cap.
        if (ZNewNoteTyping::instance()->isHolding())
            holdForEnd(ZHeldKey(widget, static_cast<QInputMethodEvent*>(event)));
        else
            m_droppedCharacters += static_cast<QInputMethodEvent*>(event)->commitString().size();
        event->accept();
        return true;
    case QEvent::Close:
        // A window closed meanwhile waits for the script; the user closing
        // it stops the script, the script closing it runs on.
        if (widget->isWindow() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)
            && !mayTakeInput(widget)) {
            event->ignore();
            if (!m_closeAfter.contains(widget))
                m_closeAfter.append(widget);
            if (event->spontaneous() || !ZScriptRunner::instance()->isScriptCalling())
                ZScriptRunner::instance()->stop();
            return true;
        }
        return false;
    default:
        return false;
    }
}

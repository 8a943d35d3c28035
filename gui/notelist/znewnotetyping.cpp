#include "znewnotetyping.h"

#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"
#include "zlog.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zscriptrunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// Key events held at most, presses and releases of keys without characters
// (modifiers, arrows) among them.
const int kMostHeldTypingEvents = 4 * ZNewNoteTyping::kMostHeldKeys;

} // namespace

ZNewNoteTyping* ZNewNoteTyping::instance()
{
    static QPointer<ZNewNoteTyping> typing;
    if (!typing)
        typing = new ZNewNoteTyping(qApp);
    return typing;
}

ZNewNoteTyping::ZNewNoteTyping(QObject* parent)
    : QObject(parent)
{
    m_editorWait = new QTimer(this);
    m_editorWait->setSingleShot(true);
    m_editorWait->setInterval(kEditorWait);
    connect(m_editorWait, &QTimer::timeout, this, &ZNewNoteTyping::onEditorWaitOver);
    connect(ZScriptRunner::instance(), &ZScriptRunner::started, this, [this]() {
        if (m_holding)
            m_sawRun = true;
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ZNewNoteTyping::onFocusWindowChanged);
    // What the desktop holds for a note waits for its window as long as
    // this waits for it, whatever its script or a busy machine takes.
    const QPointer<ZNewNoteTyping> self(this);
    ZGlobalShortcutBackend::setHoldLasts([self]() { return self && self->m_holding; });
}

ZNewNoteTyping::Command::Command()
{
    ZNewNoteTyping::instance()->begin();
}

ZNewNoteTyping::Command::~Command()
{
    ZNewNoteTyping::instance()->end();
}

void ZNewNoteTyping::Command::made(ZNote* note)
{
    ZNewNoteTyping::instance()->setNote(note);
}

void ZNewNoteTyping::Command::reopens(const QString& uid)
{
    ZNewNoteTyping::instance()->setReopened(uid);
}

void ZNewNoteTyping::Command::notReopened(const QString& uid)
{
    ZNewNoteTyping* typing = ZNewNoteTyping::instance();
    if (typing->m_holding && typing->m_reopening && !uid.isEmpty() && uid == typing->m_noteUid)
        typing->noteGone();
}

bool ZNewNoteTyping::Command::userWentElsewhere() const
{
    return ZNewNoteTyping::instance()->m_userWentElsewhere;
}

void ZNewNoteTyping::makeLater(QObject* context, std::function<void()> make)
{
    const auto typing = std::make_shared<Command>();
    QTimer::singleShot(0, context, [typing, make]() { make(); });
}

void ZNewNoteTyping::begin()
{
    // What was typed for a note that went away is not for this one.
    if (m_holding && m_noteGone && m_commands == 0)
        dropForGoneNote();
    ++m_commands;
    if (!m_holding) {
        m_userWentElsewhere = false;
        startHolding();
    }
    // A further note asked for: the keys from here on are for it.
    m_editorWait->stop();
}

void ZNewNoteTyping::end()
{
    if (m_commands > 0)
        --m_commands;
    if (m_commands > 0 || !m_holding)
        return;
    if (m_noteGone) {
        noteGone();
        return;
    }
    if (m_noteUid.isEmpty()) {
        // No note was made: the keys go on to where they were typed.
        deliver(nullptr);
        return;
    }
    m_editorWait->start();
}

void ZNewNoteTyping::setNote(ZNote* note)
{
    if (!m_holding || !note)
        return;
    if (m_note)
        disconnect(m_note, nullptr, this, nullptr);
    m_note = note;
    m_noteUid = note->getUid();
    m_reopening = false;
    // Trashed by a script while it was being made.
    m_noteGone = m_deletedUids.contains(m_noteUid);
    connect(note, &QObject::destroyed, this, [this]() {
        if (m_holding)
            noteGone();
    });
    // A store opened by the command is watched too.
    watchStores(true);
}

void ZNewNoteTyping::setReopened(const QString& uid)
{
    if (!m_holding || uid.isEmpty())
        return;
    if (m_note)
        disconnect(m_note, nullptr, this, nullptr);
    // The object the note had may go with the database: the editor that
    // opens again is known by the note's uid.
    m_note = nullptr;
    m_noteUid = uid;
    m_reopening = true;
    m_noteGone = m_deletedUids.contains(uid);
}

void ZNewNoteTyping::startHolding()
{
    m_holding = true;
    m_sawRun = ZScriptRunner::instance()->isRunning();
    m_passedCap = false;
    m_noteGone = false;
    m_deletedUids.clear();
    m_note = nullptr;
    m_noteUid.clear();
    m_reopening = false;
    watchStores(true);
    qApp->installEventFilter(this);
    connect(ZGlobalShortcut::backend(), &ZGlobalShortcutBackend::userWentElsewhere, this,
            &ZNewNoteTyping::onUserWentElsewhere, Qt::UniqueConnection);
}

void ZNewNoteTyping::stopHolding(bool releaseDesktop)
{
    qApp->removeEventFilter(this);
    m_holding = false;
    // Keys the desktop holds for a window of ours go on with these.
    if (releaseDesktop)
        ZGlobalShortcut::backend()->releaseHeldKeys();
    m_editorWait->stop();
    m_waitingFor = nullptr;
    watchStores(false);
    if (m_note)
        disconnect(m_note, nullptr, this, nullptr);
    m_note = nullptr;
    m_noteUid.clear();
    m_reopening = false;
    m_noteGone = false;
    m_deletedUids.clear();
}

void ZNewNoteTyping::watchStores(bool on)
{
    if (!on) {
        for (const QPointer<ZNoteStore>& store : qAsConst(m_watched)) {
            if (store)
                disconnect(store, &ZNoteStore::noteDeleted, this, &ZNewNoteTyping::onNoteDeleted);
        }
        m_watched.clear();
        return;
    }
    ZNoteSession* session = ZNoteSession::getInstance();
    if (!session)
        return;
    for (ZNoteStore* store : qAsConst(session->storeList)) {
        if (!store || m_watched.contains(store))
            continue;
        connect(store, &ZNoteStore::noteDeleted, this, &ZNewNoteTyping::onNoteDeleted);
        m_watched.append(store);
    }
}

void ZNewNoteTyping::onNoteDeleted(ZNoteStore*, const QString& uid)
{
    if (!m_holding)
        return;
    if (m_noteUid.isEmpty()) {
        m_deletedUids.insert(uid);
        return;
    }
    if (uid == m_noteUid)
        noteGone();
}

// The user's own move to another program ends the wait: what was typed
// goes where it was typed, and the note's window takes no keyboard.
void ZNewNoteTyping::onUserWentElsewhere()
{
    if (!m_holding || m_delivering)
        return;
    m_userWentElsewhere = true;
    ZLOG_WARN() << "the user moved to another window: typing for the new note goes where it was typed";
    deliver(nullptr);
}

void ZNewNoteTyping::noteGone()
{
    if (m_goneQueued)
        return;
    m_noteGone = true;
    m_editorWait->stop();
    if (!m_sawRun) {
        dropForGoneNote();
        return;
    }
    // Keys a script run held for it come at the run's end, queued before
    // this: they are counted too.
    m_goneQueued = true;
    QMetaObject::invokeMethod(this, &ZNewNoteTyping::dropForGoneNote, Qt::QueuedConnection);
}

void ZNewNoteTyping::dropForGoneNote()
{
    m_goneQueued = false;
    // While its command still runs, its end drops them.
    if (!m_holding || !m_noteGone || m_commands > 0)
        return;
    for (const ZHeldKey& held : qAsConst(m_keys))
        m_notKept += held.characters();
    m_keys.clear();
    m_heldCharacters = 0;
    ZLOG_WARN() << "typing for a note that went away not kept:" << m_noteUid;
    stopHolding();
    tellNotKept();
}

void ZNewNoteTyping::onEditorWaitOver()
{
    if (!m_holding || m_commands > 0 || m_noteGone)
        return;
    // A script run holds the note: the wait starts again once it ended.
    if (ZScriptRunner::instance()->isRunning()) {
        m_editorWait->start();
        return;
    }
    if (m_waitingFor) {
        ZLOG_WARN() << "the new note's window did not get the keyboard, typing sent to its editor:" << m_noteUid;
        deliver(m_waitingFor);
        return;
    }
    ZLOG_WARN() << "no editor took the new note, typing sent where it was typed:" << m_noteUid;
    deliver(nullptr);
}

bool ZNewNoteTyping::hasKeyboard(const QWidget* widget)
{
    const QWindow* window = widget->window()->windowHandle();
    return window && QGuiApplication::focusWindow() == window;
}

void ZNewNoteTyping::deliverWhenFocused(QPointer<QWidget> where)
{
    if (!where || hasKeyboard(where)) {
        deliver(where);
        return;
    }
    // Until the window system moves the keyboard there, what is typed
    // still reaches the window that had it: it stays held.
    m_waitingFor = where;
    m_editorWait->start();
    // An editor opened again: its window comes up as who opened it decides
    // (not over a dialog, nor over another program).
    if (m_reopening)
        return;
    QWidget* window = where->window();
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

void ZNewNoteTyping::onFocusWindowChanged()
{
    if (m_holding && m_waitingFor && m_commands == 0 && !m_noteGone && !m_delivering && hasKeyboard(m_waitingFor))
        deliver(m_waitingFor);
}

void ZNewNoteTyping::editorReady(ZNote* note, QWidget* where, bool comesUp)
{
    if (!m_holding || !note || note->getUid() != m_noteUid || m_noteGone || !where || m_delivering)
        return;
    m_editorWait->stop();
    // Queued: the editor handles what it posted to itself on opening (the
    // click that puts the caret in place) before the keys come.
    const QPointer<QWidget> target(where);
    const QPointer<ZNote> expected(note);
    QMetaObject::invokeMethod(
        this,
        [this, target, expected, comesUp]() {
            if (!m_holding || !expected || expected->getUid() != m_noteUid || m_noteGone || m_commands > 0)
                return;
            if (comesUp || !m_reopening)
                deliverWhenFocused(target);
            else
                deliver(target);
        },
        Qt::QueuedConnection);
}

bool ZNewNoteTyping::addNotKept(int characters)
{
    if (!m_holding || characters <= 0)
        return false;
    m_notKept += characters;
    return true;
}

void ZNewNoteTyping::tellNotKept()
{
    const int notKept = m_notKept;
    m_notKept = 0;
    if (notKept > 0)
        emit typingNotKept(notKept);
}

void ZNewNoteTyping::deliver(QPointer<QWidget> where)
{
    QList<ZHeldKey> keys = m_keys;
    m_keys.clear();
    m_heldCharacters = 0;
    // The window shown for them has not the keyboard yet (a busy desktop):
    // what the desktop holds for it reaches it once it has.
    stopHolding(!where || !where->isVisible() || hasKeyboard(where));
    m_delivering = true;
    while (!keys.isEmpty()) {
        if (m_holding) {
            // A key sent on asked for another note: what follows it is for
            // that one, before anything typed since.
            m_keys = keys + m_keys;
            for (const ZHeldKey& held : qAsConst(keys))
                m_heldCharacters += held.characters();
            break;
        }
        const ZHeldKey held = keys.takeFirst();
        QWidget* target = nullptr;
        if (where) {
            QWidget* focused = where->focusWidget();
            target = focused && (focused == where || where->isAncestorOf(focused)) ? focused : where.data();
        } else {
            target = held.target() ? held.target() : QApplication::focusWidget();
        }
        if (target)
            held.sendTo(target);
        else
            m_notKept += held.characters();
    }
    m_delivering = false;
    if (!m_holding)
        tellNotKept();
}

// Keys for the windows of notes are held; a dialog or menu (one the command
// or its script shows, the script's stop box) takes its own.
bool ZNewNoteTyping::holdsFrom(QWidget* widget)
{
    QWidget* top = widget->window();
    if (!top || top->isModal() || top->windowType() != Qt::Window)
        return false;
    return !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

bool ZNewNoteTyping::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_holding || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key that is a shortcut runs it now (a further new note among
    // them): only what would reach a widget as typing is held.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod: {
        if (!holdsFrom(widget))
            return false;
        // An input method's text is typing too: it keeps its place among
        // the keys and goes where they go.
        const ZHeldKey held = event->type() == QEvent::InputMethod
                                  ? ZHeldKey(widget, static_cast<QInputMethodEvent*>(event))
                                  : ZHeldKey(widget, static_cast<QKeyEvent*>(event));
        if (!m_passedCap && m_heldCharacters + held.characters() <= kMostHeldKeys && m_keys.size() < kMostHeldTypingEvents) {
            m_heldCharacters += held.characters();
            m_keys.append(held);
        } else {
            m_passedCap = true;
            m_notKept += held.characters();
        }
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

// Window states: show and hide, minimise, the own maximise, dragging by the
// spacer titles, messages from a second instance, and exit.
#include "znotemaingui.h"

#include "zscriptrunner.h"
#include "zscriptstopper.h"

#include "zappsettings.h"
#include "zcatalogview.h"
#include "zdialogprovider.h"
#include "zextensionmanager.h"
#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"
#include "znewnotetyping.h"
#include "znotecelleditor.h"
#include "zsettinghotkey.h"
#include "zstoreeditors.h"
#include "zwindowstacking.h"
#include "znoteguibroker.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Shows the host window in front, restoring it first when it is minimised.
void bringForward(QMainWindow* w)
{
    if (w->isMinimized()) {
        w->setVisible(true);
        w->setWindowState(Qt::WindowActive);
        w->showNormal();
        w->setVisible(true);
        QApplication::setActiveWindow(w);
        w->raise();
        return;
    }
    // A shown window keeps its size: maximised stays maximised.
    w->setVisible(true);
    QApplication::setActiveWindow(w);
    w->setWindowState(w->windowState() | Qt::WindowActive);
    w->raise();
    w->activateWindow();
}

// Shared by every call of onMainMaxMinAction, as the window has one.
bool gMaximised = false;
QRect gSavedGeometry;

std::function<bool()> gTrayCheck;

} // namespace

ZNoteMainGui::~ZNoteMainGui()
{
    cleanBeforeExit();
    // Keys held for editors of this window that did not open again yet go
    // nowhere now, and nothing here is told.
    disconnect(ZNewNoteTyping::instance(), nullptr, this, nullptr);
    m_editorPlaces.forgetAll();
    qDeleteAll(m_contextMenus);
    m_contextMenus.clear();
    if (ZNoteGuiBroker::getInstance()->target == this)
        ZNoteGuiBroker::getInstance()->target = nullptr;
    if (m_extensionManager && m_extensionManager->mainWindow == this)
        m_extensionManager->mainWindow = nullptr;
}

void ZNoteMainGui::cleanBeforeExit()
{
    // The keys go back to the desktop at once; the objects at the next turn.
    for (ZGlobalShortcut** hotKey : {&m_newNoteHotKey, &m_showHideHotKey}) {
        if (*hotKey) {
            (*hotKey)->setDisabled(true);
            (*hotKey)->deleteLater();
            *hotKey = nullptr;
        }
    }
    // The session (and with it every store's database) is deleted by the
    // launcher once the event loop has ended, after this window.
    if (m_trayIcon) {
        m_trayIcon->hide();
        m_trayIcon->deleteLater();
        m_trayIcon = nullptr;
    }
    if (m_trayMenu) {
        m_trayMenu->deleteLater();
        m_trayMenu = nullptr;
    }
}

void ZNoteMainGui::initHotKey()
{
    if (m_newNoteHotKey || m_showHideHotKey)
        return;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ActionHotKey"));
    const auto keyOf = [&settings](const QString& name) {
        const QKeySequence key = QKeySequence::fromString(
            settings.value(name, ZSettingHotKey::defaultKey(name)).toString(), QKeySequence::PortableText);
        for (int i = 0; i < key.count(); ++i) {
            if ((key[uint(i)] & ~int(Qt::KeyboardModifierMask)) == Qt::Key_unknown)
                return QKeySequence();
        }
        return key;
    };
    // A text that does not parse gives an empty key; the hot key still exists.
    m_newNoteHotKey = new ZGlobalShortcut(keyOf(QStringLiteral("newNoteShortcut")));
    m_newNoteHotKey->setEnabled(true);
    // A hot key comes past the window's event filters: during a script run
    // it waits for the run's end, as typed keys do.
    const QPointer<ZNoteMainGui> self(this);
    connect(m_newNoteHotKey, &ZGlobalShortcut::activated, this, [this, self]() {
        m_scriptStopper->afterRun(QStringLiteral("newNoteHotKey"), [self]() {
            if (!self)
                return;
            // A menu left open (a grid's empty cell's) would take what is
            // typed for the note: it closes first.
            for (int guard = 0; guard < 16 && QApplication::activePopupWidget(); ++guard)
                QApplication::activePopupWidget()->close();
            self->onNewNoteWin();
        });
    });
    m_showHideHotKey = new ZGlobalShortcut(keyOf(QStringLiteral("hideShowWinShortcut")));
    m_showHideHotKey->setEnabled(true);
    connect(m_showHideHotKey, &ZGlobalShortcut::activated, this, [this, self]() {
        m_scriptStopper->afterRun(QStringLiteral("showHideHotKey"), [self]() {
            if (!self)
                return;
            // A window the user does not have in front (minimised, or
            // behind other windows) comes forward; only one in front hides.
            QMainWindow* w = self->m_hostWindow;
            if (!self->m_hiddenToTray && w->isVisible()
                && (w->isMinimized() || ZWindowStacking::isCovered(w))) {
                bringForward(w);
                return;
            }
            self->onShowHideMainGui();
        });
    });
}

bool ZNoteMainGui::trayAvailable()
{
    return gTrayCheck ? gTrayCheck() : QSystemTrayIcon::isSystemTrayAvailable();
}

void ZNoteMainGui::setTrayCheck(std::function<bool()> check)
{
    gTrayCheck = std::move(check);
}

void ZNoteMainGui::onCloseRequested()
{
    // Without a tray a hidden window could not be reached again: close exits.
    if (m_trayIcon)
        onHideMainGui();
    else
        onMainExitAction();
}

void ZNoteMainGui::onCommitDataRequest(QSessionManager& manager)
{
    const bool mayAsk = manager.allowsInteraction();
    const bool ready = mayEndSession(mayAsk);
    if (mayAsk)
        manager.release();
    if (!ready)
        manager.cancel();
}

bool ZNoteMainGui::mayEndSession(bool mayAsk)
{
    if (mayAsk) {
        if (!ZStoreEditors::writeOrAsk(nullptr, m_hostWindow))
            return false;
    } else {
        saveEditorsOf(nullptr);
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* frame = qobject_cast<ZNoteCellEditor*>(widget);
            if (frame && frame->hasUnsavedEdits())
                return false;
        }
    }
    // The session ends the program without the exit action: what the exit
    // keeps for the next start is kept now.
    if (m_catalogView)
        m_catalogView->onWinCloseEvent();
    saveWindowState();
    return true;
}

void ZNoteMainGui::onMainAppMsg(const QString& msg)
{
    // A second start's message comes past the window's event filters: during
    // a script run it waits for the run's end, as the user's keys do.
    if (ZScriptRunner::instance()->isRunning()) {
        const QPointer<ZNoteMainGui> self(this);
        m_scriptStopper->afterRun([self, msg]() {
            if (self)
                self->onMainAppMsg(msg);
        });
        return;
    }
    if (!msg.isEmpty()) {
        onOpenNoteFile(msg);
        return;
    }
    QMainWindow* w = m_hostWindow;
    if (m_hiddenToTray) {
        onShowHideMainGui();
    } else {
        bringForward(w);
    }
}

void ZNoteMainGui::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        onShowHideMainGui();
}

void ZNoteMainGui::onTrayIconMsgClicked()
{
}

void ZNoteMainGui::onMainIconMove(const QPoint& offset)
{
    m_hostWindow->move(m_hostWindow->pos() + offset);
}

void ZNoteMainGui::onWinCloseEvent(QCloseEvent* event)
{
    Q_UNUSED(event);
}

void ZNoteMainGui::onMainExitAction()
{
    if (m_exiting)
        return;
    // The engine goes with the window: the exit waits for a running script
    // (which is stopped, unless it asked for the exit itself).
    if (ZScriptRunner::instance()->isRunning()) {
        QPointer<ZNoteMainGui> self(this);
        m_scriptStopper->afterScript([self]() {
            if (self)
                self->onMainExitAction();
        });
        return;
    }
    m_exiting = true;
    // Nothing typed is lost with the window: edits that cannot be written
    // keep it open unless the user discards them.
    if (!ZStoreEditors::writeOrAsk(nullptr, m_hostWindow)) {
        m_exiting = false;
        return;
    }
    if (m_catalogView)
        m_catalogView->onWinCloseEvent();
    if (m_trayIcon)
        m_trayIcon->hide();
    saveWindowState();
    m_hostWindow->setVisible(false);
    QTimer::singleShot(300, m_hostWindow, &QWidget::close);
    deleteLater();
}

void ZNoteMainGui::saveWindowState()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("width"), m_hostWindow->width());
    settings.setValue(QStringLiteral("height"), m_hostWindow->height());
    settings.setValue(QStringLiteral("pos"), m_hostWindow->pos());
}

void ZNoteMainGui::onMainMaxMinAction()
{
    if (gMaximised) {
        m_hostWindow->setGeometry(gSavedGeometry);
        gMaximised = false;
        m_maxMinButton->setIcon(QIcon::fromTheme(QStringLiteral("fullscreen"), QIcon()));
    } else {
        gSavedGeometry = m_hostWindow->geometry();
        gMaximised = true;
        QScreen* screen = m_hostWindow->screen() ? m_hostWindow->screen() : QGuiApplication::primaryScreen();
        if (screen)
            m_hostWindow->setGeometry(screen->availableGeometry());
        m_maxMinButton->setIcon(QIcon::fromTheme(QStringLiteral("normalscreen"), QIcon()));
    }
}

void ZNoteMainGui::onTopbarMenuReqed(const QPoint& pos)
{
    ZDialogProvider::instance()->execMenu(m_trayMenu, m_hostWindow->mapToGlobal(pos));
}

void ZNoteMainGui::onShowHideMainGui()
{
    QMainWindow* w = m_hostWindow;
    if (m_hiddenToTray) {
        // Asked for with nothing of ours in front (the hot key, the tray):
        // what is typed next is for the window, which takes the keyboard as
        // a new note's window does.
        ZGlobalShortcut::backend()->holdKeysForOurWindow();
        m_hiddenToTray = false;
        w->setVisible(true);
        onResetStyleSheet();
        w->setWindowState(Qt::WindowActive);
        w->showNormal();
        QApplication::setActiveWindow(w);
        w->raise();
        w->setVisible(true);
        w->activateWindow();
        m_actShowHideMain->setText(tr("Hide Main Window"));
    } else if (!m_trayIcon) {
        // Without a tray a hidden window would be unreachable: the toggle
        // minimises and restores instead.
        if (w->isMinimized())
            bringForward(w);
        else
            onMinMainGui();
    } else {
        m_hiddenToTray = true;
        w->setVisible(false);
        m_actShowHideMain->setText(tr("Show Main Window"));
    }
}

void ZNoteMainGui::onHideMainGui()
{
    if (!m_trayIcon) {
        onMinMainGui();
        return;
    }
    m_hiddenToTray = true;
    m_hostWindow->setVisible(false);
    m_actShowHideMain->setText(tr("Show Main Window"));
}

void ZNoteMainGui::onMinMainGui()
{
    if (!m_hostWindow->isMinimized())
        m_hostWindow->showMinimized();
}

void ZNoteMainGui::onBring2Top()
{
    QMainWindow* w = m_hostWindow;
    if (m_hiddenToTray) {
        w->setVisible(true);
        QApplication::setActiveWindow(w);
        w->raise();
    } else {
        bringForward(w);
    }
}

// The status boxes, their detail views and the settings window.
#include "znotemaingui.h"

#include "zaccountmanager.h"
#include "zcatalogview.h"
#include "zcloudstatusdialog.h"
#include "zcsaddwidget.h"
#include "zcsmanager.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zlabelstatus.h"
#include "znotesession.h"
#include "zscreenfit.h"
#include "zsettingextension.h"
#include "zsettinggeneral.h"
#include "zsettinghotkey.h"
#include "zsettingmainstyle.h"
#include "zsettingstoretab.h"
#include "zsettingview.h"
#include "ztabmetadata.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

void ZNoteMainGui::showMainStatus(const QString& text)
{
    m_statusBox1->setText(text);
}

void ZNoteMainGui::showEditStatus(const QString& text)
{
    // An editor clears its text (a link no longer hovered, a page loaded):
    // the box shows the browsed category again rather than nothing. The box
    // shows rich text; an editor's text (a note's name, a hovered link) is
    // plain and shown as it reads.
    m_statusBox2->setText(text.isEmpty() ? m_categorySummary : text.toHtmlEscaped());
}

QString ZNoteMainGui::networkStatusState(const QString& managerText, const QString& text, int state)
{
    if (managerText.isEmpty())
        return QString();
    return state == 2 ? tr("Synced") : text;
}

QString ZNoteMainGui::networkStatusText(const QString& user, const QString& managerText, const QString& text,
                                        int state, const QColor& ground)
{
    return ZLabelStatus::stateHtml(user.toHtmlEscaped(), networkStatusState(managerText, text, state), state == 0,
                                   ground);
}

void ZNoteMainGui::showNetworkStatus(const QString& text, int state)
{
    // Green and red in a shade that reads on the status bar's colour.
    m_statusBox3->setStateText(ZNoteSession::getInstance()->getCurrUserName().toHtmlEscaped(),
                               networkStatusState(ZcsManager::getInstance()->statusText, text, state), state == 0);
}

void ZNoteMainGui::showSyncStatus(const QString& text, int state)
{
    // A round that found no storage to use synced nothing: it says so
    // rather than "Synced".
    const bool noStorage =
        text == QCoreApplication::translate("ZNoteStoreCStorage", "No Available Cloud Storage");
    // What a round that synced has to tell besides (notes kept beside as
    // conflicting copies) is shown with it.
    const bool toldMore = text.startsWith(tr("Synced") + QLatin1Char('.'));
    m_statusBox4->showSyncStatus(state == 2 && !noStorage && !toldMore ? tr("Synced") : text, state);
}

void ZNoteMainGui::onShowMainDetail()
{
}

void ZNoteMainGui::onShowEditDetail()
{
    if (m_catalogView)
        m_catalogView->onPropertyAction();
}

void ZNoteMainGui::onShowNetworkDetail()
{
    if (!ZNoteSession::getInstance()->isUserLogined()) {
        if (m_accountManager)
            m_accountManager->onLoginoutAction();
        return;
    }
    auto* meta = new ZTabMetaData(this);
    meta->setType(ZTabMeta_ToolPage);
    meta->setName(tr("Cloud Storage"));
    meta->setIcon(QIcon::fromTheme(QStringLiteral("cloudstorage")));
    meta->setWidget(new ZCSAddWidget(false, nullptr));
    addTab2Center(meta);
    if (m_accountManager)
        m_accountManager->onCheckLoginAction();
}

void ZNoteMainGui::onShowSyncDetail()
{
    auto* dialog = new ZCloudStatusDialog(nullptr);
    ZDialogTheme::apply(dialog, false);
    ZDialogProvider::instance()->execDialog(dialog);
    dialog->deleteLater();
}

namespace {

// What a window manager typically adds around a window: a title bar and
// thin borders.
const QSize kUnknownFrame(8, 32);

} // namespace

QPoint ZNoteMainGui::settingViewPosition(const QRect& available, const QRect& over, const QSize& frameSize)
{
    return ZScreenFit::keptOn(ZScreenFit::centred(frameSize, over.isValid() ? over : available), available)
        .topLeft();
}

void ZNoteMainGui::onOpenSettingViewAction(const QString& name)
{
    // Extensions name themselves when they ask for their settings; the
    // window opens on the page last shown all the same.
    Q_UNUSED(name);
    if (!m_settingView) {
        m_settingView = new ZSettingView(nullptr);
        // A window of its own, yet it goes with the main window.
        connect(this, &QObject::destroyed, m_settingView, &QObject::deleteLater);
        m_settingView->setWindowIcon(QIcon(QStringLiteral(":/tolvarnote.png")));
        m_settingView->setWindowTitle(tr("TolvanNote Preference"));

        auto* style = new ZSettingMainStyle(nullptr);
        connect(style, &ZSettingMainStyle::setStyleStr, this, &ZNoteMainGui::onSetStyleSheet);
        auto* general = new ZSettingGeneral(nullptr);
        const auto add = [this](const QString& title, const QIcon& icon, ZSettingPanel* page) {
            addSettingPanel(title, icon, page);
            m_settingView->addSetting(title, icon, page);
        };
        add(tr("General Setting"), QIcon(QStringLiteral(":/tolvarnote.png")), general);
        add(tr("Custom UI"), QIcon::fromTheme(QStringLiteral("skins")), style);
        add(tr("Key Setting"), QIcon::fromTheme(QStringLiteral("keyboard")), new ZSettingHotKey(nullptr));
        add(tr("NoteStore Setting"), QIcon::fromTheme(QStringLiteral("configstore")), new ZSettingStoreTab(nullptr));
        add(tr("Extensions"), QIcon::fromTheme(QStringLiteral("extension")), new ZSettingExtension(nullptr));
        m_settingView->setMinimumSize(750, 520);
        // Room for the longest page without scrolling on common screens.
        m_settingView->resize(820, 640);
    }

    ZDialogTheme::apply(m_settingView, true);
    placeSettingView();
    m_settingView->setVisible(true);
}

void ZNoteMainGui::placeSettingView()
{
    const QWidget* host = m_hostWindow;
    const QRect over = host && host->isVisible() ? host->frameGeometry() : QRect();
    QScreen* screen = over.isValid() ? QGuiApplication::screenAt(over.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds: the settings window's own once it
    // has been shown, else the main window's as the best guess.
    QSize frame(0, 0);
    if (m_settingView->isVisible())
        frame = m_settingView->frameGeometry().size() - m_settingView->size();
    else if (over.isValid())
        frame = over.size() - host->size();
    // A main window without a frame tells nothing: allow for a title bar
    // and borders.
    if (frame.isNull())
        frame = kUnknownFrame;
    // A small screen gets a smaller window, never below its minimum.
    const QSize size =
        m_settingView->size().boundedTo(available.size() - frame).expandedTo(m_settingView->minimumSize());
    m_settingView->resize(size);
    m_settingView->move(settingViewPosition(available, over, size + frame));
}

void ZNoteMainGui::onOpenSettingViewAction()
{
    onOpenSettingViewAction(QString());
}

/*
 * Fills the Help menu and carries out its entries. The constructor runs init(), which makes the
 * actions and connects each to a slot here. The help, wiki and web site slots ask for the
 * configured language on each call and turn it into a path or address through the static
 * functions. Help, wiki and feedback then pass a new page to addCenterTab(), which styles it and
 * hands it to the GUI broker.
 */
#include "znotehelp.h"

#include "zaboutdialog.h"
#include "zappsettings.h"
#include "zcswebservice.h"
#include "zfeedback.h"
#include "zhelpwebview.h"
#include "zmenumanager.h"
#include "znoteguibroker.h"
#include "zsettingmainstyle.h"
#include "ztabmetadata.h"
#include "zurlopener.h"

#include <QAction>
#include <QIcon>
#include <QSettings>
#include <QWidget>

namespace {

QString helpLanguage()
{
    return ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
}

} // namespace

ZNoteHelp::ZNoteHelp(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("noteHelp"));
    init();
}

// The constructor already runs this; each further call would make and register another set of
// actions.
void ZNoteHelp::init()
{
    // The order of the calls to this helper is the order in which the entries are added to the
    // menu. A name the icon theme lacks gives an empty icon.
    const auto make = [this](const QString& text, const char* icon, const char* name, void (ZNoteHelp::*slot)()) {
        auto* action = new QAction(QIcon::fromTheme(QLatin1String(icon), QIcon()), text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        ZMenuManager::getInstance()->addChildMenu(Menu_Help, action);
        return action;
    };
    m_help = make(tr("Help"), "help", "actHelp", &ZNoteHelp::onOpenHelpView);
    m_help->setShortcut(QKeySequence::HelpContents);
    // With this context the key works from any window of the application, not just the one
    // carrying the action.
    m_help->setShortcutContext(Qt::ApplicationShortcut);
    // A shortcut works only for an action that a widget carries.
    if (auto* window = qobject_cast<QWidget*>(parent()))
        window->addAction(m_help);
    m_wiki = make(tr("Wiki Knowledge"), "wiki", "actWiki", &ZNoteHelp::onOpenWiki);
    m_website = make(tr("WebSite"), "home", "actWebSite", &ZNoteHelp::onOpenWebsite);
    m_feedback = make(tr("Feedback"), "feedback", "actFeedback", &ZNoteHelp::onOpenFeedback);
    m_about = make(tr("About TolvarNote"), "information", "actAbout", &ZNoteHelp::onOpenAboutDialog);
}

QList<QAction*> ZNoteHelp::actions() const
{
    return {m_help, m_wiki, m_website, m_feedback, m_about};
}

QString ZNoteHelp::helpDocument(const QString& lang)
{
    return ZAboutDialog::documentPath(lang, QStringLiteral("index.htm"));
}

// The match is case-sensitive and needs the underscore: "zh_CN" passes true, while "zh", "en_US"
// and an empty language pass false.
QUrl ZNoteHelp::wikiUrl(const QString& lang)
{
    return ZcsWebService::wikiUrl(lang.startsWith(QLatin1String("zh_")));
}

QUrl ZNoteHelp::websiteUrl(const QString& lang)
{
    return ZcsWebService::siteHomeUrl(lang.startsWith(QLatin1String("zh_")));
}

// The page comes without a parent and no pointer to it or its descriptor is kept here; both go to
// the broker.
void ZNoteHelp::addCenterTab(QWidget* page, const QString& name, const char* icon)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    page->setStyleSheet(ZSettingMainStyle::backgroundStyleSheet(
        settings.value(QStringLiteral("app.BackGroundImage")).toString(),
        settings.value(QStringLiteral("app.BackGroundColor")).toString()));
    auto* meta = new ZTabMetaData;
    meta->setType(ZTabMeta_WebPage);
    meta->setName(name);
    meta->setWidget(page);
    meta->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
    ZNoteGuiBroker::getInstance()->addTab2Center(meta);
}

// Each call makes a new view. The path is empty when no help document exists, so showDocument()
// must cope with that.
void ZNoteHelp::onOpenHelpView()
{
    auto* view = new ZHelpWebView;
    view->setObjectName(QStringLiteral("helpView"));
    view->showDocument(helpDocument(helpLanguage()));
    addCenterTab(view, tr("TolvarNote Help"), "help");
}

// Unlike the help view, this one gets its tab before its content is requested.
void ZNoteHelp::onOpenWiki()
{
    auto* view = new ZHelpWebView;
    view->setObjectName(QStringLiteral("wikiView"));
    addCenterTab(view, tr("Wiki of TolvarNote"), "home");
    view->showRemote(wikiUrl(helpLanguage()));
}

void ZNoteHelp::onOpenWebsite()
{
    ZUrlOpener::openUrl(websiteUrl(helpLanguage()));
}

void ZNoteHelp::onOpenFeedback()
{
    addCenterTab(new ZFeedBack(nullptr), tr("Feedback"), "feedback");
}

void ZNoteHelp::onOpenAboutDialog()
{
    ZAboutDialog::open();
}

/*
 * Builds the about window and runs its online version check. The constructor lays out header, tabs
 * and OK button through initGui(), which ends by starting a timer; onFetchVer() then asks the
 * service, and onVersionChecked() writes the outcome into the header and emits versionCheckDone().
 * Pictures, documents and tips are picked by the language setting, with a fallback where that
 * language has none. Double-clicks on the picture feed counters that outlive the window. open()
 * styles, sizes, shows and centres a window that deletes itself when closed.
 */
#include "zaboutdialog.h"

#include "zappsettings.h"
#include "zclicklabel.h"
#include "zcsserviceclient.h"
#include "zcswebservice.h"
#include "zdialogtheme.h"
#include "zguiclock.h"
#include "zhelpwebview.h"
#include "ztabwidget.h"
#include "ztipswidget.h"
#include "zurlopener.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both the header text and the version check take this through builtInVersion(), so the version
// shown is the one sent.
const char kBuiltInVersion[] = "V0.4";
// Read once by each window while it is built; a later change does not touch a check already
// scheduled.
int gCheckDelayMsecs = 900;

// The easter egg's state is the process's, shared by every about window.
int gEggClicks = 0;
// Time of the previous double-click on the picture, from ZGuiClock::nowMs().
qint64 gEggLastClickMs = 0;
int gEggLastPick = 0;

// A tips file holds at most this many lines worth reading.
const int kMaxEggLines = 10000;

// An empty result is a case each caller handles: documentPath() turns to the system locale, while
// the title picture and the tips use their fallback files.
QString language()
{
    return ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
}

// The format is fixed instead of detected, so the text is always parsed as markup. Callers must
// escape plain or translated text before they put it in.
QLabel* richLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

// Deletion on close means that a pointer to the window must not be used once it has been closed;
// hold it in a QPointer if it has to outlive that.
ZAboutDialog::ZAboutDialog(QWidget* parent) : QDockWidget(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("aboutDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    initGui();
}

ZAboutDialog::~ZAboutDialog() = default;

QString ZAboutDialog::builtInVersion()
{
    return QString::fromLatin1(kBuiltInVersion);
}

// Call it before the window is constructed. Negative values become 0, and even then the check
// starts from the event loop, which leaves the caller time to connect to versionCheckDone().
void ZAboutDialog::setCheckDelay(int msecs)
{
    gCheckDelayMsecs = qMax(0, msecs);
}

// For "de" and "changelog.html" it tries de/changelog.html under the docs folder, then
// en/changelog.html. Only the exact name is tried: "de_DE" does not fall back to "de".
QString ZAboutDialog::documentPath(const QString& lang, const QString& fileName)
{
    QString chosen = lang.isEmpty() ? QLocale::system().name() : lang;
    // A language is a name like "en" or "zh_CN", never a path.
    if (chosen.contains(QLatin1Char('/')) || chosen.contains(QLatin1Char('\\')) || chosen.contains(QLatin1String("..")))
        chosen.clear();
    const QString doc = ZAppSettings::folderPath(ZAppSettings::Docs);
    const QString own = doc + QLatin1Char('/') + chosen + QLatin1Char('/') + fileName;
    // A rejected language leaves chosen empty, and own would then point at the docs folder itself;
    // the first test skips that and goes to English.
    if (!chosen.isEmpty() && QFileInfo(own).isFile())
        return own;
    const QString english = doc + QStringLiteral("/en/") + fileName;
    return QFileInfo(english).isFile() ? english : QString();
}

// Runs once, from the constructor. The frame has to exist before the tab pages, which take
// m_tabWidget as their parent, and the version label before the timer that leads to its update.
void ZAboutDialog::initGui()
{
    // Floatable alone leaves out the closable and movable features, and with no allowed area the
    // window cannot be docked.
    setFeatures(QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::NoDockWidgetArea);
    // No title row of the dock widget's own: the window is only its frame.
    setTitleBarWidget(new QWidget(this));
    // Floating and the title row set window flags of their own: ours come last.
    setFloating(true);
    // Changing window flags hides a widget, so the window stays out of sight until open() shows
    // it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    setWindowTitle(tr("About TolvarNote"));

    m_mainFrame = new QFrame(this);
    m_mainFrame->setMinimumSize(460, 320);
    m_mainFrame->setFrameShape(QFrame::Box);
    m_mainFrame->setFrameShadow(QFrame::Sunken);
    m_mainFrame->setLineWidth(2);
    m_layout = new QVBoxLayout(m_mainFrame);
    m_layout->setAlignment(Qt::AlignCenter);
    setWidget(m_mainFrame);

    // Header: title picture and version, the check's outcome, the slogan.
    auto* header = new QFrame(m_mainFrame);
    auto* headerGrid = new QGridLayout(header);
    headerGrid->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    const QString lang = language();
    // For "de" this is :/title_de_big.png; the English picture stands in when the language is
    // empty or has no picture.
    QString title = QStringLiteral(":/title_%1_big.png").arg(lang);
    if (lang.isEmpty() || !QFile::exists(title))
        title = QStringLiteral(":/title_en_big.png");
    headerGrid->addWidget(richLabel(QStringLiteral("<img height='38' src='%1'/>").arg(title)
                                        + QStringLiteral("<font style='FONT-SIZE: 10pt; COLOR:#000000;'> %1</font>")
                                              .arg(builtInVersion()),
                                    header),
                          0, 0);
    // The outcome's colours are dark enough to read on the window's light ground.
    m_versionLabel = richLabel(QStringLiteral("<font style='FONT-SIZE: 10pt; COLOR:#c62828; '> %1</font>")
                                   .arg(QStringLiteral("Checking Ver.")),
                               header);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // The link is opened here, through the URL opener, never by the label.
    m_versionLabel->setOpenExternalLinks(false);
    // The only link written into this label is the download link that onVersionChecked() sets when
    // there is a newer version.
    connect(m_versionLabel, &QLabel::linkActivated, this,
            [this](const QString& link) { newsOnLinkClicked(QUrl(link)); });
    headerGrid->addWidget(m_versionLabel, 0, 1, Qt::AlignBottom);
    headerGrid->addWidget(richLabel(QStringLiteral("<font style='FONT-SIZE: 11pt; COLOR:#000000; '> %1</font>")
                                        .arg(tr("Notetaking Anytime,Bringing Wisdom Together,Sharing Knowledge")
                                                 .toHtmlEscaped()),
                                    header),
                          1, 0, 1, -1);
    m_layout->addWidget(header);

    auto* divider = new QGroupBox(m_mainFrame);
    divider->setFlat(true);
    divider->setMaximumHeight(6);
    m_layout->addWidget(divider);

    m_tabWidget = new ZTabWidget(m_mainFrame);
    m_tabWidget->setMinimumHeight(100);
    m_layout->addWidget(m_tabWidget);

    auto* lower = new QGroupBox(m_mainFrame);
    lower->setFlat(true);
    lower->setMaximumHeight(6);
    m_layout->addWidget(lower);

    auto* buttons = new QFrame(m_mainFrame);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(tr("OK"), buttons);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, this, &ZAboutDialog::onOkBtn);
    buttonRow->addWidget(ok);
    m_layout->addWidget(buttons);

    // documentPage() writes through its pointer unconditionally, so pages whose view nobody needs
    // later still have to pass a place for it. Only the contacts view is kept.
    QWebView* unused = nullptr;
    m_tabWidget->addTab(aboutPage(), QIcon(QStringLiteral(":/tolvarnote.png")), tr("About"));
    m_tabWidget->addTab(thanksPage(), QIcon(QStringLiteral(":/contribute.png")), tr("Thanks"));
    m_tabWidget->addTab(documentPage(QStringLiteral("contributes.html"), &unused), QIcon(QStringLiteral(":/hand.png")),
                        tr("Contributes"));
    m_tabWidget->addTab(documentPage(QStringLiteral("changelog.html"), &unused), QIcon(QStringLiteral(":/history.png")),
                        tr("Change Log"));
    m_tabWidget->addTab(documentPage(QStringLiteral("page_comm.html"), &m_contactsView),
                        QIcon(QStringLiteral(":/contacts.png")), tr("Contacts"));

    // Being a child of the window, the service goes with it, and no answer can reach a deleted
    // label.
    m_service = new ZcsServiceClient(this);
    connect(m_service, &ZcsServiceClient::versionChecked, this, &ZAboutDialog::onVersionChecked);
    // With the window as context, the timer does nothing if the window is deleted before the delay
    // is over.
    QTimer::singleShot(gCheckDelayMsecs, this, &ZAboutDialog::onFetchVer);
}

QFrame* ZAboutDialog::aboutPage()
{
    auto* page = new QFrame(m_tabWidget);
    auto* grid = new QGridLayout(page);
    auto* picture = new ZClickLabel(page);
    picture->setObjectName(QStringLiteral("aboutPicture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/tolvardonote.png")));
    connect(picture, &ZClickLabel::dblClickEvent, this, &ZAboutDialog::onTolvarClicked);
    grid->addWidget(picture, 0, 0, 2, 1);
    // The pages' texts take the theme's colour: the pages stand on the
    // theme's tab ground, not on the window's.
    auto* goal = richLabel(QStringLiteral("<font style='FONT-SIZE: 10pt; '>&nbsp;&nbsp;&nbsp;&nbsp;  %1 </font>")
                               .arg(tr("TolvarNote keeps your notes, pictures and ideas in note stores on your own "
                                       "computer, organised by categories and tags, and brings them to every place "
                                       "you work through the cloud storage you choose.")
                                        .toHtmlEscaped()),
                           page);
    goal->setWordWrap(true);
    goal->setMaximumWidth(240);
    goal->setMinimumHeight(150);
    grid->addWidget(goal, 0, 1);
    grid->addWidget(richLabel(QStringLiteral("<font style='FONT-SIZE: 9pt; '> %1 </font>")
                                  .arg(tr("Copyright the TolvarNote developers. All rights reserved.").toHtmlEscaped()),
                              page),
                    1, 1);
    return page;
}

QFrame* ZAboutDialog::thanksPage()
{
    auto* page = new QFrame(m_tabWidget);
    auto* grid = new QGridLayout(page);
    // Each translated text is escaped on its own before it goes into the template, so only the
    // template's tags and spaces act as markup.
    auto* components = richLabel(
        QStringLiteral("<font style='FONT-SIZE: 10pt; '> %1<br>&nbsp;&nbsp;&nbsp;&nbsp;%2 "
                       "<br>&nbsp;&nbsp;&nbsp;&nbsp;%3<br></font>")
            .arg(tr("Components Used:").toHtmlEscaped(), tr("Qt (LGPL) https://www.qt.io").toHtmlEscaped(),
                 tr("SQLite (public domain) https://www.sqlite.org").toHtmlEscaped()),
        page);
    components->setWordWrap(true);
    components->setMaximumWidth(380);
    components->setMinimumHeight(90);
    grid->addWidget(components, 0, 0);
    grid->addWidget(richLabel(QStringLiteral("<font style='FONT-SIZE: 10pt; '> %1<br>"
                                             "&nbsp;&nbsp;&nbsp;&nbsp;%2<br>&nbsp;&nbsp;&nbsp;&nbsp;%3 </font>")
                                  .arg(tr("Thanks:").toHtmlEscaped(),
                                       tr("Everyone who tried early versions and told us what was missing.").toHtmlEscaped(),
                                       tr("Everyone who sent a translation, a fix or an idea.").toHtmlEscaped()),
                              page),
                    1, 0);
    return page;
}

// Makes a tab page around one help document in the current language and hands its web view back
// through view, which must not be null. The page owns the view.
QFrame* ZAboutDialog::documentPage(const QString& fileName, QWebView** view)
{
    auto* page = new QFrame(m_tabWidget);
    auto* grid = new QGridLayout(page);
    auto* web = new ZHelpWebView(page);
    // The file name doubles as the object name, which lets findChild() tell the document pages
    // apart.
    web->setObjectName(fileName);
    web->setMaximumSize(500, 242);
    web->showDocument(documentPath(language(), fileName));
    grid->addWidget(web, 0, 0);
    *view = web;
    return page;
}

void ZAboutDialog::onOkBtn()
{
    close();
}

void ZAboutDialog::onClose() {}

// Receives the keys that the focused child left unhandled. Nothing is passed to the base class,
// and each key is accepted, so none travels on to a parent.
void ZAboutDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Deletion on close is deferred to the event loop, so the object still exists for the
        // lines after this call.
        close();
        break;
    default:
        break;
    }
    event->accept();
}

// Runs when the delay from initGui() is over. The result comes back through versionChecked();
// until then the label keeps its "Checking Ver." text.
void ZAboutDialog::onFetchVer()
{
    m_service->checkVersion(builtInVersion());
}

void ZAboutDialog::onVersionChecked(int answer, const QString& version)
{
    if (answer == ZcsServiceClient::VersionLatest) {
        m_versionLabel->setText(
            QStringLiteral("<font style='FONT-SIZE: 10pt; COLOR:#1b5e20; '> %1 </font>").arg(tr("Last Ver.").toHtmlEscaped()));
    } else if (answer == ZcsServiceClient::VersionNewer) {
        // The target is ours; only the checked version text comes from the service.
        const QString target = ZcsWebService::downloadUrl().toString(QUrl::FullyEncoded);
        // Both values go into one arg() call, which replaces the markers in a single pass. Chained
        // calls would take a "%2F" in the encoded address for the marker %2. Escaping keeps markup
        // in the service's version text from being rendered.
        m_versionLabel->setText(QStringLiteral("<a href=\"%1\"> %2 </a>")
                                    .arg(target.toHtmlEscaped(), (tr("New Ver:") + version).toHtmlEscaped()));
    } else {
        // No answer, or one that names no version: the check is over and
        // says so rather than seeming to go on.
        m_versionLabel->setText(QStringLiteral("<font style='FONT-SIZE: 10pt; COLOR:#c62828; '> %1 </font>")
                                    .arg(tr("Ver. Check Failed").toHtmlEscaped()));
    }
    // Sent after each of the three outcomes, when the label already shows the result.
    emit versionCheckDone();
}

void ZAboutDialog::newsOnLinkClicked(const QUrl& url)
{
    ZUrlOpener::openUrl(url);
}

// Counts double-clicks that follow each other within 1000 ms. Five quick ones count 1, 2, 3, 4, 5
// and show a tip, after which counting starts again.
void ZAboutDialog::onTolvarClicked(QMouseEvent*)
{
    const qint64 now = ZGuiClock::nowMs();
    if (gEggClicks < 5) {
        if (now - gEggLastClickMs < 1001)
            ++gEggClicks;
        else
            gEggClicks = qMax(1, gEggClicks / 2);
    }
    if (gEggClicks >= 5) {
        showEgg();
        gEggClicks = 0;
    }
    gEggLastClickMs = now;
}

// Shows one line of the tips text, found by reading forward from the top. The first line is a
// header that must end in a colon and the number of lines; if the file or that number is missing,
// nothing is shown.
void ZAboutDialog::showEgg()
{
    QString name = QStringLiteral(":/eeggs.%1.txt").arg(language());
    if (language().isEmpty() || !QFile::exists(name))
        name = QStringLiteral(":/eeggs.txt");
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Has to come before the first read, since the stream would otherwise decode with the locale's
    // codec.
    in.setCodec("UTF-8");
    const QString first = in.readLine(256);
    const int colon = first.lastIndexOf(QLatin1Char(':'));
    // A header of "tips:120" has its colon at 4, and the text from 5 on gives 120. Text that is no
    // number converts to 0 and ends the method below.
    const int count = colon > 0 ? first.mid(colon + 1).trimmed().toInt() : 0;
    if (count <= 0)
        return;
    const int lines = qMin(count, kMaxEggLines);
    int pick = int(ZGuiClock::random(quint32(lines)));
    // Draws again just once, which makes the same line twice in a row unlikely but not impossible.
    if (pick == gEggLastPick)
        pick = int(ZGuiClock::random(quint32(lines)));
    gEggLastPick = pick;
    QString text;
    // Each pass overwrites text, so the last line read is the one kept: a pick of 3 gives the
    // third line after the header. If the header promises more lines than there are, reading stops
    // at the end of the file.
    for (int i = 0; i < pick && !in.atEnd(); ++i)
        text = in.readLine(4096);
    // Empty and one-character lines are not worth a tip, and a pick of 0 reads nothing and ends
    // here too.
    if (text.size() > 1)
        ZTipsWidget::showTips(text, 3);
}

// The window has no parent and nobody has to delete it; the returned pointer is good until the
// window is closed.
ZAboutDialog* ZAboutDialog::open()
{
    auto* about = new ZAboutDialog(nullptr);
    QString sheet;
    if (ZDialogTheme::mainWindowStyleSheet(&sheet))
        about->setStyleSheet(sheet);
    // Follows the style sheet, whose fonts and margins can change the size. The size taken here is
    // used for centring.
    about->adjustSize();
    const QSize size = about->size();
    about->show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Adding the area's origin keeps panels and docks out of the sum. For an area of 1920 by
        // 1040 starting at (0, 40) and a window of 500 by 400, the corner lands at x = 710 and y =
        // 40 + 320 = 360.
        about->move(available.x() + (available.width() - size.width()) / 2,
                    available.y() + (available.height() - size.height()) / 2);
    }
    about->activateWindow();
    about->raise();
    return about;
}

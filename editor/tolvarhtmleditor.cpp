/*
 * Builds a note editor around a web page and wires its controls to it. Toolbar buttons and
 * formatting keys either trigger the page's own actions or call slots of the editor, and the
 * page's signals come back to refresh the buttons and to report changed content. While a note body
 * is loading, page actions are queued instead of run. The widgets have to exist before they are
 * connected, and on destruction the page has to be cut off from the editor before the base classes
 * delete it.
 */
#include "tolvarhtmleditor.h"

#include "zappsettings.h"
#include "zeditoricon.h"
#include "zheldinput.h"
#include "zkeytextfilter.h"
#include "zmenuview.h"
#include "zpageparsewatch.h"
#include "ztoolbar.h"
#include "zwebpage.h"
#include "zwebview.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QSettings>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

// One string shared by all editors in the process; it starts out empty.
QString TolvarHtmlEditor::jQueryMinStr;

namespace {

// The editor's menu over the font size model, filled from the model each
// time it opens. Choosing an entry hands its model index to `receiver`.
ZMenuView* makeFontSizeMenu(QStringListModel* model, TolvarHtmlEditor* receiver)
{
    auto* menu = new ZMenuView(TolvarHtmlEditor::tr("Font Size"), receiver);
    menu->setModel(model, false);
    // QMenu has a triggered signal of its own that carries a QAction, so QOverload names the one
    // that carries a model index.
    QObject::connect(menu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), receiver,
                     &TolvarHtmlEditor::formatFontSize);
    return menu;
}

}

// The order of the steps matters. The view must exist before the input holder, the parse watch and
// the action gate attach to it, and setupToolBar must run before anything is connected, because it
// creates the buttons and the Insert menu's actions.
TolvarHtmlEditor::TolvarHtmlEditor(QWidget* parent)
    : TolvarEditorAbs(parent)
{
    // Registers the resource collection explicitly, which Qt needs when resources are linked in
    // from a static library. It is done before setupToolBar asks for icons.
    Q_INIT_RESOURCE(tolvareditor);

    m_layout = new QVBoxLayout();
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The toolbar and the view start without a parent. They become children of this widget when
    // they are added to its installed layout, and are deleted with it.
    m_toolBar = new ZToolBar();
    m_view = new ZWebView();

    m_view->settings()->setDefaultTextEncoding(QStringLiteral("utf-8"));
    // With this policy a right click is reported as customContextMenuRequested instead of opening
    // WebKit's own menu; onContextMenu depends on it.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scripts serve the editor's own commands; what a note body brings with
    // it is taken out when it is loaded, and nothing may open windows, read
    // the clipboard or start plug-ins.
    QWebSettings* s = m_view->settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, true);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    connect(m_view, &QWidget::customContextMenuRequested, this, &TolvarHtmlEditor::onContextMenu);
    // A transparent base brush lets what lies behind the view show through where the page paints
    // no background. The view must then not claim to paint every pixel itself, hence the attribute
    // switched off below.
    QPalette palette = m_view->palette();
    palette.setBrush(QPalette::Base, Qt::transparent);
    m_view->page()->setPalette(palette);
    m_view->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The page would insert a key's control character (Escape's) as text.
    ZKeyTextFilter::install(m_view);
    // What would edit the page waits while its body loads.
    m_heldInput = new ZHeldInput(m_view);
    // An edit that is being held runs the same slot as a change of the page's contents, so it is
    // noticed before it has reached the page.
    connect(m_heldInput, &ZHeldInput::editHeld, this, &TolvarHtmlEditor::adjustSource);
    m_parseWatch = new ZPageParseWatch(m_view->page()->mainFrame(), this);
    // The load number is captured by value because endLoad runs later, when another load may have
    // begun. With this editor as the context object, Qt drops the queued call if the editor is
    // destroyed first.
    connect(m_parseWatch, &ZPageParseWatch::parsed, this, [this](quint64 load) {
        // Reported from inside the page's parse: taken from the event loop.
        QMetaObject::invokeMethod(this, [this, load]() { endLoad(load); }, Qt::QueuedConnection);
    });
    // Returns false when nothing is being held, and true once the action has been queued. The
    // action and its checked flag are copied into the queued call, which triggers the same action
    // on the page when it is replayed.
    m_view->editorPage()->setActionGate([this](QWebPage::WebAction action, bool checked) {
        if (!m_heldInput->isHolding())
            return false;
        m_heldInput->add([this, action, checked]() { m_view->page()->triggerAction(action, checked); }, false);
        return true;
    });

    setLayout(m_layout);
    m_layout->addWidget(m_toolBar);
    m_layout->addWidget(m_view);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    setupToolBar();

    // Owned through a plain pointer and deleted in the destructor.
    m_lastGrab = new QPixmap();
    m_searchAct = new QAction(tr("Search"), m_view);
    m_searchAct->setShortcuts(QKeySequence::FindNext);
    connect(m_searchAct, &QAction::triggered, this, &TolvarHtmlEditor::onSearchAction);
    connect(m_emoticonAct, &QAction::triggered, this, &TolvarHtmlEditor::insertEmoticon);
    connect(m_asciiAct, &QAction::triggered, this, &TolvarHtmlEditor::insertAscii);
    connect(m_gifAct, &QAction::triggered, this, &TolvarHtmlEditor::insertGif);
    connect(m_phraseAct, &QAction::triggered, this, &TolvarHtmlEditor::insertPhase);
    connect(m_htmlAct, &QAction::triggered, this, &TolvarHtmlEditor::insertHtml);

    setupConnections();

    m_view->setFocus();
    m_fileName.clear();
    // Starts with an empty file name and a new note. The two adjust calls set the first state of
    // the controls, since the signals that normally run them report only later changes. Clearing
    // the modified flag comes last, so that nothing done before it leaves the new editor marked as
    // changed.
    fileNew();
    adjustActions();
    adjustSource();
    setWindowModified(false);

    applyThemeStyleSheet();
}

TolvarHtmlEditor::~TolvarHtmlEditor()
{
    // The view outlives this part of the editor; its page and page actions
    // must not call back into it while they are taken down.
    m_view->editorPage()->setActionGate({});
    m_parseWatch->forget();
    QWebPage* page = m_view->page();
    // Qt would drop these connections by itself only in the QObject destructor, but the QWidget
    // destructor deletes the child view before that. A signal sent in between would call a slot of
    // an object whose own part is already gone. The page's actions are separate senders, connected
    // to adjustActions, so each is disconnected as well.
    page->disconnect(this);
    m_view->disconnect(this);
    for (QAction* act : page->findChildren<QAction*>())
        act->disconnect(this);
    // A pixmap is no QObject and the model was created without a parent, so neither is deleted by
    // Qt's object tree.
    delete m_lastGrab;
    delete m_fontSizeModel;
}

// An empty icon name leaves the button bare for the caller to set an icon, as Create Link does.
// The toolbar is the parent and so owns the button, but the button is placed only by the addWidget
// loop in setupToolBar.
QToolButton* TolvarHtmlEditor::makeButton(const QString& toolTip, const QString& iconName)
{
    auto* button = new QToolButton(m_toolBar);
    if (!iconName.isEmpty())
        button->setIcon(ZEditorIcon::icon(iconName));
    button->setToolTip(toolTip);
    button->setMaximumWidth(22);
    return button;
}

void TolvarHtmlEditor::setupToolBar()
{
    // Save and Open File are created and connected like the others but stay hidden and out of the
    // order list below. Saving by keyboard does not need the button: the base class has its own
    // action for it.
    m_saveBtn = makeButton(tr("Save"), QStringLiteral("editor_save"));
    m_saveBtn->setEnabled(false);
    m_saveBtn->hide();
    m_openFileBtn = makeButton(tr("Open File"), QStringLiteral("editor_open"));
    m_openFileBtn->hide();

    m_undoBtn = makeButton(tr("Undo"), QStringLiteral("editor_undo"));
    m_redoBtn = makeButton(tr("Redo"), QStringLiteral("editor_redo"));
    m_cutBtn = makeButton(tr("Cut"), QStringLiteral("editor_cut"));
    m_copyBtn = makeButton(tr("Copy"), QStringLiteral("editor_copy"));
    m_pasteBtn = makeButton(tr("Paste"), QStringLiteral("editor_paste"));
    m_specialPasteBtn = makeButton(tr("Special Paste"), QStringLiteral("editor_paste2"));

    m_fontFamilyBox = new QFontComboBox(m_toolBar);
    m_fontFamilyBox->setToolTip(tr("Font Famliy"));
    m_fontFamilyBox->setMaximumWidth(120);
    m_fontFamilyBox->setFixedWidth(100);
    // An editable box scrolls its text to the end and cuts the family name
    // at the front; a plain one elides at the end and still finds by typing.
    m_fontFamilyBox->setEditable(false);
    // textActivated is sent only when the user picks an entry, so setting the box from code does
    // not reformat the text.
    connect(m_fontFamilyBox, &QComboBox::textActivated, this, &TolvarHtmlEditor::formatFontName);

    // The labels run in the order of the HTML font sizes 1 to 7, so a row is one less than its
    // size: row 2 is "3:small".
    m_fontSizeLabels = QStringList{tr("1:xx-small"), tr("2:x-small"), tr("3:small"), tr("4:medium"),
                                   tr("5:large"), tr("6:x-large"), tr("7:xx-large")};
    m_fontSizeModel = new QStringListModel(m_fontSizeLabels);
    m_fontSizeMenu = makeFontSizeMenu(m_fontSizeModel, this);
    m_fontSizeBtn = makeButton(tr("Font Size"), QStringLiteral("editor_fontsize"));
    m_fontSizeBtn->setMenu(m_fontSizeMenu);
    // A click opens the menu at once, so this button has no clicked connection in
    // setupConnections. The Insert button works the same way.
    m_fontSizeBtn->setPopupMode(QToolButton::InstantPopup);
    m_fontSizeBtn->setAutoRaise(true);
    m_fontSizeBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_boldBtn = makeButton(tr("Bold"), QStringLiteral("editor_bold"));
    m_italicBtn = makeButton(tr("Italic"), QStringLiteral("editor_italic"));
    m_underlineBtn = makeButton(tr("Underline"), QStringLiteral("editor_underline"));
    m_strikeBtn = makeButton(tr("Strike Through"), QStringLiteral("editor_strikethrough"));
    m_textColorBtn = makeButton(tr("Text Color"), QStringLiteral("editor_color_piker"));
    m_bgColorBtn = makeButton(tr("Background Color"), QStringLiteral("editor_color_switch"));
    m_removeFormatBtn = makeButton(tr("Remove Format"), QStringLiteral("editor_remove_format"));
    m_numberedBtn = makeButton(tr("Numbered List"), QStringLiteral("editor_numbered"));
    m_bulletedBtn = makeButton(tr("Bulleted List"), QStringLiteral("editor_bulleted-list"));
    m_indentLessBtn = makeButton(tr("Decrease Indent"), QStringLiteral("editor_indent-less"));
    m_indentMoreBtn = makeButton(tr("Increase Indent"), QStringLiteral("editor_indent-more"));
    m_alignLeftBtn = makeButton(tr("Align Left"), QStringLiteral("editor_left"));
    m_alignCenterBtn = makeButton(tr("Align Center"), QStringLiteral("editor_center"));
    m_alignRightBtn = makeButton(tr("Align Right"), QStringLiteral("editor_right"));
    m_alignJustifyBtn = makeButton(tr("Align Justify"), QStringLiteral("editor_fill"));

    m_insertMenu = new QMenu(QStringLiteral("Insert"), this);
    // The constructor connects these five actions to their slots, after this method has returned.
    m_emoticonAct = new QAction(tr("Emoticon"), m_view);
    m_asciiAct = new QAction(tr("ASCII"), m_view);
    m_gifAct = new QAction(tr("GIF"), m_view);
    m_phraseAct = new QAction(tr("Phrase"), m_view);
    m_htmlAct = new QAction(tr("HTML"), m_view);
    m_insertMenu->addActions({m_emoticonAct, m_asciiAct, m_gifAct, m_phraseAct, m_htmlAct});
    m_insertBtn = makeButton(tr("Insert"), QStringLiteral("editor_insert"));
    m_insertBtn->setMenu(m_insertMenu);
    m_insertBtn->setPopupMode(QToolButton::InstantPopup);
    m_insertBtn->setAutoRaise(true);
    m_insertBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_insertImageBtn = makeButton(tr("Insert Image"), QStringLiteral("editor_image"));
    m_screenGrabBtn = makeButton(tr("Screen Grab"), QStringLiteral("editor_grab"));
    m_createLinkBtn = makeButton(tr("Create Link"), QString());
    m_createLinkBtn->setIcon(QIcon::fromTheme(QStringLiteral("document-link"),
                                              QIcon(QStringLiteral(":/images/text-html.png"))));
    m_insertTableBtn = makeButton(tr("Insert Table"), QStringLiteral("editor_table"));
    m_freeResizeBtn = makeButton(tr("Free Resize"), QStringLiteral("editor_resize"));
    m_printBtn = makeButton(tr("Print"), QStringLiteral("editor_fileprint"));
    m_saveAsBtn = makeButton(tr("Save As"), QStringLiteral("editor_saveas"));
    m_exportPdfBtn = makeButton(tr("Export PDF Format"), QStringLiteral("editor_exportpdf"));

    // The sequence in which the tools are handed to the toolbar. A new tool needs an entry here as
    // well as its makeButton call.
    const QList<QWidget*> order{
        m_undoBtn, m_redoBtn, m_cutBtn, m_copyBtn, m_pasteBtn, m_specialPasteBtn,
        m_fontFamilyBox, m_fontSizeBtn, m_boldBtn, m_italicBtn, m_underlineBtn, m_strikeBtn,
        m_textColorBtn, m_bgColorBtn, m_removeFormatBtn, m_numberedBtn, m_bulletedBtn,
        m_indentLessBtn, m_indentMoreBtn, m_alignLeftBtn, m_alignCenterBtn, m_alignRightBtn,
        m_alignJustifyBtn, m_insertBtn, m_insertImageBtn, m_screenGrabBtn, m_createLinkBtn,
        m_insertTableBtn, m_freeResizeBtn, m_printBtn, m_saveAsBtn, m_exportPdfBtn};
    for (QWidget* w : order)
        m_toolBar->addWidget(w, 0);
}

void TolvarHtmlEditor::setupConnections()
{
    QWebPage* page = m_view->page();
    const QList<QPair<QToolButton*, QWebPage::WebAction>> pageButtons{
        {m_undoBtn, QWebPage::Undo},
        {m_redoBtn, QWebPage::Redo},
        {m_cutBtn, QWebPage::Cut},
        {m_copyBtn, QWebPage::Copy},
        {m_pasteBtn, QWebPage::Paste},
        {m_specialPasteBtn, QWebPage::PasteAndMatchStyle},
        {m_boldBtn, QWebPage::ToggleBold},
        {m_italicBtn, QWebPage::ToggleItalic},
        {m_underlineBtn, QWebPage::ToggleUnderline}};
    // The link runs both ways: a click triggers the page's action, and a change in that action
    // refreshes the buttons. When text is selected, for example, WebKit enables Copy, the action
    // reports the change, and adjustActions enables the Copy button.
    for (const auto& pair : pageButtons) {
        QAction* act = page->action(pair.second);
        connect(pair.first, &QToolButton::clicked, act, &QAction::trigger);
        connect(act, &QAction::changed, this, &TolvarHtmlEditor::adjustActions);
    }

    connect(m_saveBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::fileSave);
    connect(m_openFileBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::fileOpen);
    connect(m_strikeBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatStrikeThrough);
    connect(m_textColorBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatTextColor);
    connect(m_bgColorBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatBackgroundColor);
    connect(m_removeFormatBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::removeFormat);
    connect(m_numberedBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatNumberedList);
    connect(m_bulletedBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatBulletedList);
    connect(m_indentLessBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatDecreaseIndent);
    connect(m_indentMoreBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatIncreaseIndent);
    connect(m_alignLeftBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatAlignLeft);
    connect(m_alignCenterBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatAlignCenter);
    connect(m_alignRightBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatAlignRight);
    connect(m_alignJustifyBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::formatAlignJustify);
    connect(m_insertImageBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::insertImage);
    connect(m_screenGrabBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::insertGrab);
    connect(m_createLinkBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::createLink);
    connect(m_insertTableBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::insertTable);
    connect(m_freeResizeBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::enableResize);
    connect(m_printBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::actPrint);
    connect(m_saveAsBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::fileSaveAs);
    connect(m_exportPdfBtn, &QToolButton::clicked, this, &TolvarHtmlEditor::actfilePrintPdf);

    connect(page, &QWebPage::selectionChanged, this, &TolvarHtmlEditor::adjustActions);
    // Typing, pasting and formatting all change the page's contents, so they meet in this one
    // slot.
    connect(page, &QWebPage::contentsChanged, this, &TolvarHtmlEditor::adjustSource);
    connect(m_view, &QWebView::linkClicked, this, &TolvarHtmlEditor::openLink);
    connect(m_view, &QWebView::loadFinished, this, &TolvarHtmlEditor::onFinishLoading);
    connect(m_view, &QWebView::statusBarMessage, this, &TolvarHtmlEditor::onStatusMsg);
    connect(page, &QWebPage::linkHovered, this, &TolvarHtmlEditor::onLinkMsg);

    // The platform's formatting keys do what the Bold, Italic and Underline
    // buttons do.
    const QList<QPair<QKeySequence::StandardKey, QWebPage::WebAction>> formatKeys{
        {QKeySequence::Bold, QWebPage::ToggleBold},
        {QKeySequence::Italic, QWebPage::ToggleItalic},
        {QKeySequence::Underline, QWebPage::ToggleUnderline}};
    const QStringList names{QStringLiteral("editorBoldKey"), QStringLiteral("editorItalicKey"),
                            QStringLiteral("editorUnderlineKey")};
    // The names are matched to the keys by position, so both lists must have the same length and
    // order. Each key triggers the page action that the matching button triggers.
    for (int i = 0; i < formatKeys.size(); ++i) {
        QAction* key = addEditorKey(formatKeys.at(i).first, names.at(i));
        connect(key, &QAction::triggered, page->action(formatKeys.at(i).second), &QAction::trigger);
    }
}

void TolvarHtmlEditor::applyThemeStyleSheet()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QString theme = settings.value(QStringLiteral("Settings/app.theme")).toString();
    const QString folder = ZAppSettings::folderPath(ZAppSettings::Themes) + QLatin1Char('/') + theme;
    // The empty name needs its own test: the path would then be the themes folder itself, which
    // passes as a directory. With a theme called "dark", the sheet is dark/webview.css under that
    // folder. If either test fails, the style sheet setting is left as it was.
    if (theme.isEmpty() || !QFileInfo(folder).isDir())
        return;
    m_view->settings()->setUserStyleSheetUrl(
        QUrl::fromLocalFile(folder + QStringLiteral("/webview.css")));
}

ZMenuView* TolvarHtmlEditor::fontSizeMenu() const
{
    return m_fontSizeMenu;
}

void TolvarHtmlEditor::enableAction(bool enable)
{
    // Switches the toolbar as a whole. Buttons that adjustActions has disabled stay disabled when
    // the bar is enabled again, and the page and the shortcut keys are not affected.
    m_toolBar->setEnabled(enable);
}

QWidget* TolvarHtmlEditor::getEditor()
{
    return m_view;
}

void TolvarHtmlEditor::addToolbarWidget(QWidget* widget, int placement)
{
    m_toolBar->addWidget(widget, placement);
}

// Appends the page's entries to the owner's menu and keeps only the pointer, so the menu must
// outlive its use here. Null takes the menu away. Every call with a menu adds two more separators,
// even if it is the same menu as before.
void TolvarHtmlEditor::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
    if (!menu)
        return;
    QWebPage* page = m_view->page();
    menu->addAction(page->action(QWebPage::Cut));
    menu->addAction(page->action(QWebPage::Copy));
    menu->addAction(page->action(QWebPage::Paste));
    menu->addSeparator();
    menu->addAction(m_searchAct);
    menu->addSeparator();
}

QMenu* TolvarHtmlEditor::prepareContextMenu()
{
    if (!m_contextMenu)
        return nullptr;
    // WebKit enables Copy only while something is selected, so its state stands for the selection.
    const bool selection = m_view->page()->action(QWebPage::Copy)->isEnabled();
    const QList<QAction*> actions = m_contextMenu->actions();
    const int n = actions.size();
    // Only the last two entries follow the selection, so their position in the menu matters. If
    // the owner appends two of its own to the six added by setContextMenu, the count is 8 and
    // entries 6 and 7 are set. The lower bound keeps the index valid for a menu with fewer than
    // two entries.
    for (int i = qMax(0, n - 2); i < n; ++i)
        actions.at(i)->setEnabled(selection);
    return m_contextMenu;
}

void TolvarHtmlEditor::onContextMenu(const QPoint&)
{
    if (QMenu* menu = prepareContextMenu())
        menu->exec(QCursor::pos() - QPoint(10, 10));
}

// Copies the enabled state of six page actions to their buttons. Bold, Italic and Underline also
// report here when they change, but their buttons are not touched. It only reads from the page, so
// it can run at any time and as often as needed.
void TolvarHtmlEditor::adjustActions()
{
    QWebPage* page = m_view->page();
    m_undoBtn->setEnabled(page->action(QWebPage::Undo)->isEnabled());
    m_redoBtn->setEnabled(page->action(QWebPage::Redo)->isEnabled());
    m_cutBtn->setEnabled(page->action(QWebPage::Cut)->isEnabled());
    m_copyBtn->setEnabled(page->action(QWebPage::Copy)->isEnabled());
    m_pasteBtn->setEnabled(page->action(QWebPage::Paste)->isEnabled());
    m_specialPasteBtn->setEnabled(page->action(QWebPage::PasteAndMatchStyle)->isEnabled());
}

QString TolvarHtmlEditor::getSelectedText()
{
    // The selection as plain text without its markup, empty when nothing is selected.
    return m_view->selectedText();
}

void TolvarHtmlEditor::zoomOut()
{
}

void TolvarHtmlEditor::zoomIn()
{
}

void TolvarHtmlEditor::changeTab(int)
{
}

void TolvarHtmlEditor::changeZoom(int)
{
}


#ifndef TOLVARHTMLEDITOR_H
#define TOLVARHTMLEDITOR_H

#include "tolvareditorabs.h"

#include <QColor>
#include <QModelIndex>
#include <QPixmap>
#include <QStringList>
#include <QUrl>

class QAction;
class QCloseEvent;
class QFontComboBox;
class QKeyEvent;
class QMenu;
class QPaintEvent;
class QPrinter;
class QStringListModel;
class QToolButton;
class QVBoxLayout;
class ZHeldInput;
class ZMenuView;
class ZPageParseWatch;
class ZSearchBox;
class ZTextGridDialog;
class ZToolBar;
class ZWebView;

// The rich note editor: an editable web page in a ZWebView under a tool bar.
//
// Definitions by concern: construction, tool bar and context menu in
// tolvarhtmleditor.cpp; loading, saving and the dirty state in
// tolvarhtmleditor_file.cpp; display style, background and preview image in
// tolvarhtmleditor_display.cpp; the formatting commands, fonts, colours,
// links and paste in tolvarhtmleditor_commands.cpp; search and keys in
// tolvarhtmleditor_search.cpp; printing, PDF, resizing and links in
// tolvarhtmleditor_print.cpp; tables and screen grabs in
// tolvarhtmleditor_table.cpp; the insert dialogs in tolvarhtmleditor_insert.cpp;
// the caret kept over a load of the same note in tolvarhtmleditor_caret.cpp.
class TOLVAREDITOR_EXPORT TolvarHtmlEditor : public TolvarEditorAbs
{
    Q_OBJECT
public:
    explicit TolvarHtmlEditor(QWidget* parent = nullptr);
    ~TolvarHtmlEditor() override;

    void enableAction(bool enable);

    QWidget* getEditor() override;
    bool loadFile(const QString& path) override;
    bool loadHtml(const QString& content, const QUrl& base) override;
    QString htmlString() override;
    QString htmlDigestString() override;
    bool isDirty() override;
    void addToolbarWidget(QWidget* widget, int placement) override;
    void saveThumbnail(const QString& path) override;
    void setContextMenu(QMenu* menu) override;
    QString getSelectedText() override;
    bool searchText(const QString& text, int flags) override;
    void pasteText(const QString& text) override;
    QVariant caretState() override;
    void restoreCaret(const QVariant& state) override;
    void placeCaret() override;
    void setDisplayStyle(const QString& style) override;
    void setFontStyle(const QString& font) override;
    QString getFontStyle() override;

    // Whether the page is still parsing the body last given to it (its own
    // markup; pictures and style sheets may come later or never). Until the
    // page holds the whole body nothing is taken from it: htmlString() is
    // that body as given, a save waits for the end of the parse, and what
    // would edit the page (keys typed, commands, pastes) is held and done
    // then.
    bool isLoading() const { return m_loading; }

    // Read access for owners and tests.
    ZToolBar* toolBar() const { return m_toolBar; }
    ZWebView* webView() const { return m_view; }
    QString baseUrlText() const { return m_baseUrl; }
    QString currentFileName() const { return m_fileName; }
    QString displayStyle() const { return m_displayStyle; }
    QString backgroundColor() const { return m_bgColor; }
    QString backgroundImage() const { return m_bgImage; }
    ZMenuView* fontSizeMenu() const;
    QMenu* insertMenu() const { return m_insertMenu; }

    // The owner's context menu with the selection entries set for the current
    // selection, as a right click pops it up; null without a menu.
    QMenu* prepareContextMenu();

    bool maybeSave();
    void setCurrentFileName(const QString& name);

    // Prints the page on printer, as Print and Export PDF Format do: a
    // picture wider than the printed page is printed at the page's width,
    // whole; the caret and a selection are not printed. The note's markup
    // and the selection are as they were afterwards.
    void printPage(QPrinter* printer);

    // Runs document.execCommand(command, false, value) in the page, the
    // value as a string literal; the one-argument form passes null.
    void execCommand(const QString& command, const QString& value);
    void execCommand(const QString& command);
    bool queryCommandState(const QString& command);

    // The address a link made from a typed or copied answer points to;
    // invalid when the answer gives none.
    static QUrl linkUrlFor(const QString& answer);
    // The markup of a new table of empty cells; `style` is the start tag's
    // attribute text.
    static QString tableHtml(int rows, int columns, const QString& style);
    // Tables hold at most this many rows and columns.
    enum { MaxTableSide = 100 };

    // Adds the picture to the note's archive as "<baseName>.png" (or a free
    // numbered variant) and shows it at the caret; false (with a status
    // text) when the note has no archive to take it.
    bool insertPicture(const QPixmap& picture, const QString& baseName);
    QPixmap lastGrab() const { return *m_lastGrab; }
    // The search box, made on first use.
    ZSearchBox* searchBox();

    static QString jQueryMinStr;

public slots:
    void fileNew();
    void fileOpen();
    bool fileSave() override;
    bool fileSaveAs();
    void editSelectAll();
    void styleParagraph();
    void styleHeading1();
    void styleHeading2();
    void styleHeading3();
    void styleHeading4();
    void styleHeading5();
    void styleHeading6();
    void stylePreformatted();
    void styleAddress();
    void formatStrikeThrough();
    void formatAlignLeft();
    void formatAlignCenter();
    void formatAlignRight();
    void formatAlignJustify();
    void formatIncreaseIndent();
    void formatDecreaseIndent();
    void formatNumberedList();
    void formatBulletedList();
    void formatFontName(const QString& family);
    void formatFontSize(const QModelIndex& index);
    void formatTextColor();
    void formatBackgroundColor();
    void insertImage();
    void insertGrab();
    void createLink();
    void insertEmoticon();
    void insertAscii();
    void insertGif();
    void insertHtml();
    void insertPhase();
    void zoomOut();
    void zoomIn();
    void adjustActions();
    void adjustSource();
    void changeTab(int index);
    void openLink(const QUrl& url);
    void changeZoom(int percentage);
    void removeFormat();
    void actPrint();
    void actfilePrintPdf();
    void enableResize();
    void insertTable();
    void onInserTable(int rows, int columns, const QString& style);
    void onInserTable(int rows, int columns);
    void onSearchAction();
    void doSearchText(const QString& text, int flags);
    void onStatusMsg(const QString& text);
    void onLinkMsg(const QString& link, const QString& title, const QString& textContent);
    void onFinishLoading(bool ok);
    void onContextMenu(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* makeButton(const QString& toolTip, const QString& iconName);
    void setupToolBar();
    void setupConnections();
    void applyThemeStyleSheet();
    void showPageContent(const QByteArray& content, const QUrl& base);
    // Gives the page a new body; what was held for the page before is
    // dropped. The page may still be loading when this returns.
    void startLoad(const QByteArray& content, const QString& mimeType, const QUrl& base);
    // After startLoad: follows the page's parse of the body; a body parsed
    // at once is taken now.
    void watchLoad();
    void endLoad(quint64 load);
    void showSource();
    // Runs a script that edits the page, once the page has loaded.
    void runEditScript(const QString& script);
    bool writeHtmlTo(const QString& path);
    void markSaved();
    bool hasOwnFile() const;
    // Runs jQuery in the page (read from the resources once per process).
    bool loadJQuery();
    // Pictures, tables or blocks resized with the mouse since the last save;
    // such a change is no editing step of the page.
    bool hasResizeEdits();
    void clearResizeEdits();
    void insertMarkup(const QString& html);
    void insertGridText(ZTextGridDialog& dialog);
    // Whether the page has a caret (or a selection) in its body.
    bool hasCaret();
    void caretToStartWithoutOne();

    QVBoxLayout* m_layout = nullptr;
    ZToolBar* m_toolBar = nullptr;
    ZWebView* m_view = nullptr;
    QString m_baseUrl;
    QMenu* m_contextMenu = nullptr;
    QToolButton* m_saveBtn = nullptr;
    QToolButton* m_undoBtn = nullptr;
    QToolButton* m_redoBtn = nullptr;
    QToolButton* m_cutBtn = nullptr;
    QToolButton* m_copyBtn = nullptr;
    QToolButton* m_pasteBtn = nullptr;
    QToolButton* m_specialPasteBtn = nullptr;
    QFontComboBox* m_fontFamilyBox = nullptr;
    QToolButton* m_fontSizeBtn = nullptr;
    QStringList m_fontSizeLabels;
    ZMenuView* m_fontSizeMenu = nullptr;
    QStringListModel* m_fontSizeModel = nullptr;
    QToolButton* m_boldBtn = nullptr;
    QToolButton* m_italicBtn = nullptr;
    QToolButton* m_underlineBtn = nullptr;
    QToolButton* m_strikeBtn = nullptr;
    QToolButton* m_textColorBtn = nullptr;
    QToolButton* m_bgColorBtn = nullptr;
    QToolButton* m_indentLessBtn = nullptr;
    QToolButton* m_indentMoreBtn = nullptr;
    QToolButton* m_numberedBtn = nullptr;
    QToolButton* m_alignLeftBtn = nullptr;
    QToolButton* m_alignCenterBtn = nullptr;
    QToolButton* m_alignRightBtn = nullptr;
    QToolButton* m_alignJustifyBtn = nullptr;
    QToolButton* m_bulletedBtn = nullptr;
    QToolButton* m_insertImageBtn = nullptr;
    QToolButton* m_createLinkBtn = nullptr;
    QMenu* m_insertMenu = nullptr;
    QAction* m_emoticonAct = nullptr;
    QAction* m_asciiAct = nullptr;
    QAction* m_gifAct = nullptr;
    QAction* m_phraseAct = nullptr;
    QAction* m_htmlAct = nullptr;
    QToolButton* m_insertBtn = nullptr;
    QToolButton* m_openFileBtn = nullptr;
    QToolButton* m_removeFormatBtn = nullptr;
    QToolButton* m_printBtn = nullptr;
    QToolButton* m_saveAsBtn = nullptr;
    QToolButton* m_exportPdfBtn = nullptr;
    QToolButton* m_freeResizeBtn = nullptr;
    QToolButton* m_insertTableBtn = nullptr;
    QAction* m_searchAct = nullptr;
    ZSearchBox* m_searchBox = nullptr;
    QToolButton* m_screenGrabBtn = nullptr;
    QPixmap* m_lastGrab = nullptr;
    QString m_fileName;
    bool m_dirty = false;
    ZHeldInput* m_heldInput = nullptr;
    ZPageParseWatch* m_parseWatch = nullptr;
    // The load in progress: its number, its body and whether a save waits
    // for it.
    bool m_loading = false;
    quint64 m_loadId = 0;
    QByteArray m_pageSource;
    QString m_pageMimeType;
    QUrl m_pageBase;
    bool m_saveAfterLoad = false;
    bool m_showing = false;
    // The page never held the whole body: it is not taken as the note.
    bool m_partialPage = false;
    QString m_displayStyle;
    QString m_bgColor;
    QString m_bgImage;
    float m_bgOpacity = 1.0f;
};

#endif

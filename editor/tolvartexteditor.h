#ifndef TOLVARTEXTEDITOR_H
#define TOLVARTEXTEDITOR_H

#include "tolvareditorabs.h"

#include <QTextCharFormat>

class QAction;
class QCloseEvent;
class QComboBox;
class QFontComboBox;
class QKeyEvent;
class QShowEvent;
class QMenu;
class QPrinter;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class ZSearchBox;
class ZToolBar;

// The editor of plain text notes: a text edit under a tool bar. As a note
// editor it hands the plain text (and its font) to its owner through
// onSaveReq; it also keeps the file operations of a small stand-alone editor
// (HTML, ODF or text files, print, preview, PDF).
//
// Definitions by concern: construction, tool bar and format slots in
// tolvartexteditor.cpp; loading, saving, printing and the thumbnail in
// tolvartexteditor_file.cpp; search, keys, status and context menu in
// tolvartexteditor_search.cpp.
class TOLVAREDITOR_EXPORT TolvarTextEditor : public TolvarEditorAbs
{
    Q_OBJECT
public:
    explicit TolvarTextEditor(QWidget* parent = nullptr);
    ~TolvarTextEditor() override;

    QWidget* getEditor() override;
    bool loadFile(const QString& path) override;
    bool loadHtml(const QString& html, const QUrl& base) override;
    QString htmlString() override;
    QString htmlDigestString() override;
    bool isDirty() override;
    void addToolbarWidget(QWidget* widget, int position) override;
    void saveThumbnail(const QString& path) override;
    void setContextMenu(QMenu* menu) override;
    QString getSelectedText() override;
    bool searchText(const QString& text, int flags) override;
    void pasteText(const QString& text) override;
    void setDisplayStyle(const QString& css) override;
    void setFontStyle(const QString& font) override;
    QString getFontStyle() override;
    QVariant caretState() override;
    void restoreCaret(const QVariant& state) override;

    // Whether a note body is read as rich text: only a whole HTML document
    // is; any other text, markup-looking or not, stays plain.
    static bool isHtmlDocument(const QString& text);

    // Read access for owners and tests.
    QTextEdit* textEdit() const { return m_textEdit; }
    ZToolBar* toolBar() const { return m_toolBar; }
    QString currentFileName() const { return m_fileName; }
    ZSearchBox* searchBox() const { return m_searchBox; }
    QToolButton* saveButton() const { return m_saveBtn; }
    QComboBox* fontSizeBox() const { return m_fontSizeBox; }
    QFontComboBox* fontFamilyBox() const { return m_fontFamilyBox; }

    bool maybeSave();
    void setCurrentFileName(const QString& name);

public slots:
    void fileNew();
    void fileOpen();
    bool fileSave() override;
    bool fileSaveAs();
    void filePrint();
    void filePrintPreview();
    void filePrintPdf();
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString& family);
    void textSize(const QString& text);
    void textStyle(int index);
    void textColor();
    void textAlignLeft();
    void textAlignCenter();
    void textAlignRight();
    void textAlignJustify();
    void currentTextFormatChanged(const QTextCharFormat& format);
    void cursorTextPositionChanged();
    void adjustSource();
    void clipboardDataChanged();
    void printPreview(QPrinter* printer);
    void onContextMenu(const QPoint& pos);
    void onSearchAction();
    void doSearchText(const QString& text, int flag);
    void onStatusMsg();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The editor moves between places (a cell, a tab, a window of its own):
    // its text takes a colour for the ground of the place it is shown in.
    void showEvent(QShowEvent* event) override;

private:
    // File mode: a file of the editor's own that it writes itself; a
    // resource path counts as none, and the owner saves.
    bool hasOwnFile() const;
    // The document to path, in the format its ending names, written whole;
    // false (and a status) when it could not be.
    bool writeTextTo(const QString& path);
    void initGui();
    void setupFileActions();
    void setupEditActions();
    void setupTextActions();
    QToolButton* makeButton(const QString& toolTip, const QString& iconName);
    // Gives the text a colour that reads on the ground it stands on: the one
    // the display style paints when that can be told, else the one behind
    // the editor where it stands now.
    void applyInk();
    void mergeFormatOnWordOrSelection(const QTextCharFormat& format);
    void fontChanged(const QFont& font);
    void colorChanged(const QColor& colour);
    void alignmentChanged(Qt::Alignment alignment);

    QVBoxLayout* m_layout = nullptr;
    ZToolBar* m_toolBar = nullptr;
    QTextEdit* m_textEdit = nullptr;
    // The note's display style; none set yet keeps the window's look.
    QString m_displayStyle;
    bool m_displayStyled = false;
    QMenu* m_contextMenu = nullptr;
    QToolButton* m_saveBtn = nullptr;
    QToolButton* m_boldBtn = nullptr;
    QToolButton* m_underlineBtn = nullptr;
    QToolButton* m_italicBtn = nullptr;
    QToolButton* m_colorBtn = nullptr;
    QToolButton* m_leftBtn = nullptr;
    QToolButton* m_centerBtn = nullptr;
    QToolButton* m_rightBtn = nullptr;
    QToolButton* m_justifyBtn = nullptr;
    QToolButton* m_undoBtn = nullptr;
    QToolButton* m_redoBtn = nullptr;
    QToolButton* m_cutBtn = nullptr;
    QToolButton* m_copyBtn = nullptr;
    QToolButton* m_pasteBtn = nullptr;
    QToolButton* m_printBtn = nullptr;
    QToolButton* m_saveAsBtn = nullptr;
    QToolButton* m_exportPdfBtn = nullptr;
    QAction* m_searchAct = nullptr;
    QAction* m_cutAct = nullptr;
    QAction* m_copyAct = nullptr;
    QAction* m_pasteAct = nullptr;
    ZSearchBox* m_searchBox = nullptr;
    QComboBox* m_listStyleBox = nullptr;
    QFontComboBox* m_fontFamilyBox = nullptr;
    QComboBox* m_fontSizeBox = nullptr;
    QString m_fileName;
    bool m_dirty = false;
};

#endif

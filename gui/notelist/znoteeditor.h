#ifndef ZNOTEEDITOR_H
#define ZNOTEEDITOR_H

#include "tolvarnotegui_global.h"
#include "znotecelleditor.h"

#include <QFrame>
#include <QModelIndex>
#include <QPointer>
#include <QRect>

class QAction;
class QMenu;
class ZHtmlButton;
class ZLabelWithMenu;
class ZMenuView;
class ZMoveableTitle;

class ZNoteCategory;
class ZNoteStore;
class ZThingMenuViewModel;

// A frameless window of its own for one note: a tool bar with the program
// icon and its window menu, a title area to drag it by, the note's category
// as a button with a category chooser, "Max Windows" and "Close", and an
// editor frame below.
class TOLVARNOTEGUI_EXPORT ZNoteEditor : public QFrame
{
    Q_OBJECT
public:
    ZNoteEditor(ZNoteEditorType_t type, QWidget* parent = nullptr);
    ~ZNoteEditor() override;

    // A new window, not shown yet, for the note in the editor of its own
    // type: frameless, titled, with the program's icon and styled like the
    // main window with the theme's mainWindow.qss; it deletes itself when
    // closed.
    static ZNoteEditor* forNote(ZNote* note);
    // Shows a note's own window (forNote) as the note list's "Open In
    // Window" does: all controls enabled, shown, made active and raised.
    static ZNoteEditor* openInWindow(ZNote* note);
    // The program's keys every note window takes from now on (the
    // new-note keys), whichever road makes the window.
    static void setWindowActions(const QList<QAction*>& actions);

    void setNote(ZNote* note);
    ZNote* getNote() const { return m_note.data(); }
    void setEnableCompat();
    bool isCompat() const { return m_compat; }
    ZNoteCellEditor* frame() const { return m_frame; }
    ZHtmlButton* categoryButton() const { return m_categoryButton; }
    ZMenuView* categoryMenu() const { return m_categoryMenu; }
    QAbstractItemModel* categoryModel() const;
    QAction* maxAction() const { return m_maxAction; }
    QAction* closeAction() const { return m_closeAction; }
    // The shared maximised state of all detached windows.
    static bool isWindowMaximized();
    static void resetSharedState();

    // Where a note window opens: where the last one was left, when that
    // still lies on the screen; otherwise a size to work in, centred over
    // the window it comes from (or the screen), never beyond the screen.
    static QRect placement(const QRect& last, const QRect& over, const QRect& screen);
    // Places this window by placement(), over host when there is one.
    void placeOver(const QWidget* host);
    // The geometry the last note window was left with (the remembered one
    // after a start), and where the next one will go.
    static QRect lastGeometry();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void onMaxMinAction();
    void onCloseWin();
    void onMove(const QPoint& offset);
    void setNormalWin();
    void onCatalogMenuTriggered(QModelIndex index);

private:
    void initGui(ZNoteEditorType_t type);
    void showCategory(ZNoteCategory* category);
    // The store announced a category changed: the button follows the note's own.
    void onStoreCategoryChanged(ZNoteStore* store, ZNoteCategory* category);
    // The note's category on the button and the store's categories in its
    // menu, as the store holds them now.
    void showNoteCategories();
    // Lays the tool bars and the editor out again for the current size.
    void relayout();
    void rememberGeometry();

    QPointer<ZNote> m_note;
    ZNoteCellEditor* m_frame = nullptr;
    ZLabelWithMenu* m_iconLabel = nullptr;
    ZMoveableTitle* m_titleArea = nullptr;
    ZHtmlButton* m_categoryButton = nullptr;
    QAction* m_maxAction = nullptr;
    QAction* m_closeAction = nullptr;
    QMenu* m_windowMenu = nullptr;
    ZMenuView* m_categoryMenu = nullptr;
    ZThingMenuViewModel* m_categoryModel = nullptr;
    bool m_movable = true;
    QPoint m_pressPos;
    bool m_dragging = false;
    bool m_compat = false;
};

#endif

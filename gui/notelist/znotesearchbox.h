#ifndef ZNOTESEARCHBOX_H
#define ZNOTESEARCHBOX_H

#include "tolvarnotegui_global.h"

#include <QLineEdit>
#include <QModelIndex>
#include <QString>

class QMenu;
class QTimer;
class QToolButton;
class ZNoteStore;
class ZTextCompleteList;
class ZThingListModel;

// The search line above the note grid: a scope button on the left, a clear
// button on the right. Typing is taken over once it has rested for 300 ms;
// then searchText reports it and a popup under the box lists the current
// store's categories and tags whose names match, with their note counts.
// Choosing an entry asks the main window to browse it. The popup closes
// 3 seconds after it was shown or last left, unless the user is in it.
class TOLVARNOTEGUI_EXPORT ZNoteSearchBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZNoteSearchBox(QWidget* parent = nullptr);
    ~ZNoteSearchBox() override;

    void setOptionMenu(QMenu* menu);
    QSize sizeHint() const override;

    // What the popup's keyword query searches: 2 categories, 4 tags (1 and
    // 8 match nothing there); 15 once the option menu is given.
    int searchScope = 0;

    QString snapshot() const { return m_snapshot; }
    QToolButton* clearButton() const { return m_clearButton; }
    QToolButton* optionButton() const { return m_optionButton; }
    ZTextCompleteList* completeList() const { return m_completeList; }
    ZThingListModel* thingModel() const { return m_thingModel; }
    QTimer* closeTimer() const { return m_closeTimer; }
    // The results found go on with the store's notes as it holds them now
    // (its rows were read anew): by uid, the current row and the scroll
    // kept; a note no longer stored, or now in the trash, leaves.
    void followStoreRows(ZNoteStore* store);

    // The debounce and popup delays; tests shorten them.
    static int debounceMs;
    static int closeMs;

signals:
    void searchText(const QString& text);
    void searchClear();

public slots:
    void setText(const QString& text);
    void onTextChanged();
    void clearAction();
    void popupMenu();
    void onCloseTimer();
    void onListDoubleClicked(const QModelIndex& index);
    void onEscList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void scheduleCheck();
    void runSearch();
    void showPopup();

    QString m_snapshot;
    QToolButton* m_clearButton = nullptr;
    QToolButton* m_optionButton = nullptr;
    QMenu* m_optionMenu = nullptr;
    ZTextCompleteList* m_completeList = nullptr;
    ZThingListModel* m_thingModel = nullptr;
    QTimer* m_closeTimer = nullptr;
    QTimer* m_checkTimer = nullptr;
};

#endif

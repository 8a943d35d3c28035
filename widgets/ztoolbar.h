#ifndef ZTOOLBAR_H
#define ZTOOLBAR_H

#include "tolvarnotewidget_global.h"

#include <QList>
#include <QGroupBox>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QToolButton;
class QVBoxLayout;
class QFrame;

// A tool bar that shows its widgets in one or two rows. In two-row mode the
// first row holds the front widgets, as many main widgets as fit and the tail
// widgets at the right; the second row continues the main list and pages
// through what does not fit with "-" and "+" buttons.
//
// Placement codes of addWidget/addAction: 1 front, 2 tail, 4 kept but never
// shown, anything else the main list.
class TOLVARNOTEWIDGET_EXPORT ZToolBar : public QGroupBox
{
    Q_OBJECT
public:
    explicit ZToolBar(QWidget* parent = nullptr);
    ~ZToolBar() override;

    void addWidget(QWidget* widget, int placement = 0);
    void addAction(QAction* action, int placement = 0);
    void setToolRowNum(unsigned int rows);
    unsigned int toolRowNum() const { return m_rowNum; }

    void reLayout();
    void clearLayout(QLayout* layout, bool deleteWidgets);

    // Read-only views of the layout state, for owners and tests.
    int firstRowCount() const { return m_firstRowCount; }
    int scrollStart() const { return m_scrollStart; }
    int shownCount() const { return m_shownCount; }
    QList<QWidget*> mainWidgets() const { return m_mainList; }
    QLayout* firstRowLayout() const;
    QLayout* secondRowLayout() const;
    QWidget* scrollFrame() const { return m_scrollFrame; }
    QToolButton* scrollUpButton() const { return m_upBtn; }
    QToolButton* scrollDownButton() const { return m_downBtn; }

public slots:
    void onUpToolBtn();
    void onDownToolBtn();

    // The bar deals its widgets out over its rows whenever it is resized and
    // pages through what does not fit: it can be as narrow as its fixed
    // ends, whatever its rows hold at the moment (a window that was wide
    // can be made narrow again).
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*>& listFor(int placement, bool respectRows);
    int countFitting(int from, int step, int extra) const;
    int countFittingFromEnd() const;
    void anchorAtEnd();
    void updateScrollButtons();

    void initGui();
    void fillRows();

    QVBoxLayout* m_mainLayout = nullptr;
    QFrame* m_row1Frame = nullptr;
    QFrame* m_row2Frame = nullptr;
    QHBoxLayout* m_row1 = nullptr;
    QHBoxLayout* m_row2 = nullptr;
    QList<QWidget*> m_frontList;
    QList<QWidget*> m_tailList;
    QList<QWidget*> m_mainList;
    QList<QWidget*> m_fourthList;
    QWidget* m_scrollFrame = nullptr;
    QToolButton* m_upBtn = nullptr;
    QToolButton* m_downBtn = nullptr;
    QLabel* m_frontSep = nullptr;
    QLabel* m_tailSep = nullptr;
    unsigned int m_rowNum = 2;
    int m_width = 0;
    bool m_layoutDeferred = false;
    int m_firstRowCount = 0;
    int m_scrollStart = 0;
    int m_shownCount = 0;
};

#endif

#ifndef ZSEARCHBOX_H
#define ZSEARCHBOX_H

#include "tolvareditor_global.h"

#include <QDockWidget>

class QCheckBox;
class QEvent;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The editors' small floating search window: a search field, three options
// and OK/Close. OK (or Return) emits one search request and the box stays,
// so that Return again finds the next match; Close (or Escape) hides it. The
// options keep their states for the next search.
//
// Flags of doSearchEvent: 1 backward, 2 match case, 4 whole words.
class TOLVAREDITOR_EXPORT ZSearchBox : public QDockWidget
{
    Q_OBJECT
public:
    ZSearchBox();

    void setSearchText(const QString& text);

    QLineEdit* searchField() const { return m_searchEdit; }
    QCheckBox* caseBox() const { return m_caseBox; }
    QCheckBox* wholeWordBox() const { return m_wholeWordBox; }
    QCheckBox* backwardBox() const { return m_backwardBox; }
    QPushButton* okButton() const { return m_okBtn; }
    QPushButton* closeButton() const { return m_closeBtn; }

signals:
    void doSearchEvent(const QString& value, int flag);

public slots:
    void onOkClicked();
    void onCloseClicked();
    void getFocus();

protected:
    void enterEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFrame* m_frame = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QGroupBox* m_searchGroup = nullptr;
    QGroupBox* m_optionsGroup = nullptr;
    QGroupBox* m_buttonGroup = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QPushButton* m_okBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QHBoxLayout* m_searchLayout = nullptr;
    QHBoxLayout* m_optionsLayout = nullptr;
    QCheckBox* m_caseBox = nullptr;
    QCheckBox* m_wholeWordBox = nullptr;
    QCheckBox* m_backwardBox = nullptr;
};

#endif

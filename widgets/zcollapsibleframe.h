/*
 * Declares a foldable panel that holds its state in one flag and hands out its inner widgets
 * through getters, so that callers can attach menus or connect to them. The getters return
 * pointers the frame still owns; they must not be used after it is destroyed.
 */
#ifndef ZCOLLAPSIBLEFRAME_H
#define ZCOLLAPSIBLEFRAME_H

#include "tolvarnotewidget_global.h"

#include <QPixmap>
#include <QWidget>

class QAction;
class QFrame;
class QLayout;
class QToolButton;
class QVBoxLayout;
class ZExtendedQLabel;

// One panel of the side dock: a header with an expand/collapse arrow, the
// caption and move/configure buttons, over a content area shown only while
// expanded. The buttons are reported as signals; the frame acts on none.
class TOLVARNOTEWIDGET_EXPORT ZCollapsibleFrame : public QWidget
{
    Q_OBJECT
public:
    ZCollapsibleFrame(QObject* owner, const QString& title);
    ~ZCollapsibleFrame() override;

    void setCaption(const QString& text);
    QString caption() const;
    QString title() const { return m_title; }
    // The object given to the constructor; the frame neither deletes it nor notices its
    // destruction.
    QObject* owner() const { return m_owner; }

    // The content area becomes the widget's parent and deletes it with the frame.
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);
    void addHeadWidget(QWidget* widget);

    bool isCollapsed() const { return m_collapsed; }
    ZExtendedQLabel* arrowLabel() const { return m_arrow; }
    ZExtendedQLabel* captionLabel() const { return m_caption; }
    QWidget* contentArea() const { return m_contentArea; }
    QToolButton* moveButton() const { return m_moveButton; }
    QToolButton* configButton() const { return m_configButton; }
    QAction* closeAction() const { return m_closeAction; }

signals:
    void closeFrame();
    void moveFrame();
    void configFrame();

public slots:
    void expand();
    void collapse();
    void changeState();
    void onCloseFrameAction();
    void onMoveFrameAction();
    void onConfigFrameAction();

private:
    // Applies m_collapsed to the arrow and the content area; expand() and collapse() call it after
    // setting the flag.
    void updateArrow();

    QFrame* m_header = nullptr;
    QPixmap m_arrowPixmap;
    // Fixed at construction, unlike the caption, which setCaption() can change.
    QString m_title;
    QWidget* m_contentArea = nullptr;
    ZExtendedQLabel* m_arrow = nullptr;
    ZExtendedQLabel* m_caption = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    // True at first, so the content stays hidden until expand() or changeState().
    bool m_collapsed = true;
    QObject* m_owner = nullptr;
    QAction* m_closeAction = nullptr;
    QToolButton* m_moveButton = nullptr;
    QToolButton* m_configButton = nullptr;
};

#endif

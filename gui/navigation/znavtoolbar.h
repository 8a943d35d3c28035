#ifndef ZNAVTOOLBAR_H
#define ZNAVTOOLBAR_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QList>

class QAction;
class QToolButton;

// The 22-pixel row of flat tool buttons above a navigation tree (category,
// tag and date views): buttons that open a menu of actions or run one
// action, left aligned.
class TOLVARNOTEGUI_EXPORT ZNavToolBar : public QFrame
{
    Q_OBJECT
public:
    explicit ZNavToolBar(QWidget* parent = nullptr);

    // A button opening a menu of the entries (a null entry is a separator).
    // With text the text stands beside the theme icon, without only the icon.
    QToolButton* addMenuButton(const QString& icon, const QString& text, const QList<QAction*>& entries);
    // A button running the action, its text beside its icon.
    QToolButton* addActionButton(QAction* action);
    // Keeps the buttons at the left edge; called after the last button.
    void addStretch();

    QList<QToolButton*> buttons() const { return m_buttons; }

private:
    QToolButton* addButton(Qt::ToolButtonStyle style);

    QList<QToolButton*> m_buttons;
};

#endif

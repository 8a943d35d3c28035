#ifndef ZEXTWIDGET_H
#define ZEXTWIDGET_H

#include "tolvarnotewidget_global.h"

#include <QGroupBox>
#include <QVariant>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class ZExtLineEdit;

// One row of a list of links: an icon button with a drop-down menu, a
// rich-text label that may hold a link, and renaming of the label in place.
class TOLVARNOTEWIDGET_EXPORT ZExtWidget : public QGroupBox
{
    Q_OBJECT
public:
    explicit ZExtWidget(QWidget* parent = nullptr);

    QLabel* getLinkLabel() const { return m_label; }
    QToolButton* iconButton() const { return m_button; }
    QMenu* menu() const { return m_menu; }
    QHBoxLayout* rowLayout() const { return m_layout; }
    // The editor while or after renaming; null before the first rename.
    ZExtLineEdit* editor() const { return m_editor; }
    QVariant userData() const { return m_userData; }

    void setText(const QString& text);
    void setIcon(const QIcon& icon);
    // Appends a separator and `action` to the menu; `data` becomes the
    // row's user data, handed to every menu action when the menu opens.
    void setMenu(QAction* action, QVariant data);

public slots:
    void onBtnClicked();
    void onRenameAction();
    void setEditMode();
    void onEditorCommit();

signals:
    void btnClicked();
    void commitEdit(const QString& text, QVariant userData);

private:
    QHBoxLayout* m_layout = nullptr;
    QToolButton* m_button = nullptr;
    QLabel* m_label = nullptr;
    QMenu* m_menu = nullptr;
    QVariant m_userData;
    QAction* m_renameAction = nullptr;
    ZExtLineEdit* m_editor = nullptr;
};

#endif

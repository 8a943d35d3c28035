#ifndef ZDNDTOOLBAR_H
#define ZDNDTOOLBAR_H

#include "tolvarnotewidget_global.h"

#include <QStringList>
#include <QToolBar>

class QAction;
class QMenu;
class QSettings;
class ZDNDToolButton;
class ZDNDToolbarConfigDialog;

// A tool bar whose buttons the user arranges: while its configuration
// dialog shows, buttons can be dragged along and between bars, tools can be
// dragged in from the dialog's list, and each button's menu renames,
// re-icons, retips, locks or deletes it. The arrangement is kept in the
// caller's QSettings under a group named after the window title.
class TOLVARNOTEWIDGET_EXPORT ZDNDToolBar : public QToolBar
{
    Q_OBJECT
public:
    ZDNDToolBar(ZDNDToolbarConfigDialog* dialog, QWidget* parent = nullptr,
                QSettings* settings = nullptr, QStringList* defaultNames = nullptr);
    ZDNDToolBar(const QString& title, ZDNDToolbarConfigDialog* dialog, QWidget* parent = nullptr,
                QSettings* settings = nullptr, QStringList* defaultNames = nullptr);

    void addWidget(ZDNDToolButton* button);
    void addDefaultActions();
    void enableDragging(bool enabled);
    bool isEditMode() const { return m_editMode; }

    // A null argument means the bar's own settings.
    void loadConfig(QSettings* settings = nullptr);
    void saveConfig(QSettings* settings = nullptr);

    // The buttons in the order the bar shows them.
    QList<ZDNDToolButton*> toolButtons() const;

    // Moves `button` (of this or another bar) in front of the neighbour
    // after position `pos` along this bar; false when it cannot be moved.
    bool moveToolButton(ZDNDToolButton* button, int pos);
    // Adds a new button of the tool registered as `name` in front of the
    // neighbour after `pos`; null when the name is not registered.
    ZDNDToolButton* insertTool(const QString& name, int pos);

    // The menu a button offers in edit mode (its own entries appended);
    // the caller runs it and hands the chosen entry to applyButtonAction.
    QMenu* buttonMenu(ZDNDToolButton* button, QList<QAction*>* extra);
    void applyButtonAction(ZDNDToolButton* button, QAction* chosen);
    QMenu* barMenu() const { return m_barMenu; }
    QAction* configureAction() const { return m_configAction; }

public slots:
    void dialogExecuted();
    void dialogClosed(int result);

signals:
    void dropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void init();
    void setupContextMenu();
    static bool isDraggableToolButton(QObject* object);
    // The actions around position `pos` along the bar.
    void neighbours(int pos, QAction** before, QAction** after) const;
    int along(const QPoint& point) const;
    ZDNDToolButton* createTool(const QString& name);

    QMenu* m_barMenu = nullptr;
    QAction* m_configAction = nullptr;
    QMenu* m_buttonMenu = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_nameAction = nullptr;
    QAction* m_iconAction = nullptr;
    QAction* m_tipAction = nullptr;
    QAction* m_lockAction = nullptr;
    bool m_dragActive = false;
    int m_markerPos = 0;
    bool m_editMode = false;
    ZDNDToolbarConfigDialog* m_dialog = nullptr;
    QSettings* m_settings = nullptr;
    QStringList m_defaultNames;
};

#endif

#ifndef ZDNDTOOLBUTTON_H
#define ZDNDTOOLBUTTON_H

#include "tolvarnotewidget_global.h"

#include <QToolButton>

class QAction;
class QSettings;

// The drag type of a button moved between or within tool bars; the drag's
// source is the button itself.
#define ZDND_TOOLBUTTON_MIME "image/x-toolbutton"
// The drag type of a tool dragged from the configuration list; it carries
// the tool's registered name (UTF-8).
#define ZDND_TOOLPREVIEW_MIME "image/x-toolbutton-preview"

// A tool button that can be dragged to another place while its tool bar is
// in edit mode. Subclasses keep settings of their own and may offer extra
// menu entries.
class TOLVARNOTEWIDGET_EXPORT ZDNDToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ZDNDToolButton(QWidget* parent = nullptr);

    bool isDraggingEnabled() const { return m_draggingEnabled; }
    void setDraggingEnabled(bool enabled) { m_draggingEnabled = enabled; }
    QAction* action() const { return m_action; }
    void setAction(QAction* action) { m_action = action; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

    virtual QString getUid();
    virtual void setUid(QString uid);
    virtual QString getName();
    virtual QString getIconName();
    virtual void setName(QString name);
    virtual void setIconName(QString iconName);
    virtual void loadConfig(QSettings* settings);
    virtual void saveConfig(QSettings* settings);
    virtual bool getContextMenuActions(QList<QAction*>& actions);
    virtual void processContextMenuAction(QAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_draggingEnabled = false;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_mouseInside = false;
    QString m_uid;
    QString m_name;
    QString m_iconName;
    QAction* m_action = nullptr;
    bool m_locked = false;
};

#endif

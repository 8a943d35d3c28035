#ifndef ZDNDTOOLBUTTONPREVIEW_H
#define ZDNDTOOLBUTTONPREVIEW_H

#include "tolvarnotewidget_global.h"

#include <QIcon>
#include <QObject>

class QWidget;
class ZDNDToolButton;

// A plain use count; registering a tool raises it by one.
class TOLVARNOTEWIDGET_EXPORT RefCount
{
public:
    virtual ~RefCount();
    void addRef() { ++m_refCount; }
    int refCount() const { return m_refCount; }

private:
    int m_refCount = 0;
};

// The factory a tool registers with the tool bar configuration dialog: it
// makes the tool's buttons and names the tool.
class TOLVARNOTEWIDGET_EXPORT ZDNDToolButtonPreview : public QObject, public RefCount
{
    Q_OBJECT
public:
    explicit ZDNDToolButtonPreview(QObject* parent = nullptr);

    virtual ZDNDToolButton* createToolButton(QWidget* parent) = 0;
    virtual QIcon getIcon() = 0;
    // The text shown in the dialog's list.
    virtual QString getDisplayName() = 0;
    // The tool's key, stored in the settings and carried by drags.
    virtual QString getName() = 0;
};

#endif

#ifndef ZSETTINGPANEL_H
#define ZSETTINGPANEL_H

#include "tolvarnotewidget_global.h"

#include <QFrame>

// Base of every settings page: a page writes its values in settingSave and
// can put itself back to its defaults.
class TOLVARNOTEWIDGET_EXPORT ZSettingPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ZSettingPanel(QWidget* parent = nullptr);
    ~ZSettingPanel() override;

    virtual void settingSave(bool apply);
    virtual void restoreDefault();
};

#endif

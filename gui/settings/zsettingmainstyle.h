#ifndef ZSETTINGMAINSTYLE_H
#define ZSETTINGMAINSTYLE_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

// The appearance page: theme, background, opacity, widget style, icon theme and font.
class TOLVARNOTEGUI_EXPORT ZSettingMainStyle : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingMainStyle(QWidget* parent = nullptr);
    ~ZSettingMainStyle() override;

signals:
    // A new look for the main window: theme folder name, background colour
    // and picture, window opacity.
    void setStyleStr(const QString& theme, const QString& color, const QString& image, float opacity);
};

#endif

#ifndef ZCONFIGWIZARD_H
#define ZCONFIGWIZARD_H

#include "tolvarnotegui_global.h"

#include <QWizard>

// The wizard of the first start: it greets the user and takes the first
// choices. exec() answers 1 when the user went through to the end.
class TOLVARNOTEGUI_EXPORT ZConfigWizard : public QWizard
{
    Q_OBJECT
public:
    explicit ZConfigWizard(QWidget* parent = nullptr);
    ~ZConfigWizard() override;

signals:
    // An appearance was picked: theme, background colour and picture, opacity.
    void setStyleStr(const QString& theme, const QString& color, const QString& image, float opacity);
};

#endif

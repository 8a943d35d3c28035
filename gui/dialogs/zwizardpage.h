#ifndef ZWIZARDPAGE_H
#define ZWIZARDPAGE_H

#include "tolvarnotegui_global.h"

#include <QWizardPage>

// A wizard page whose completeness is a plain flag set by its wizard. The
// flag is read when the wizard changes pages; the wizard's own handlers set
// the Next and Finish buttons in between.
class TOLVARNOTEGUI_EXPORT ZWizardPage : public QWizardPage
{
public:
    explicit ZWizardPage(QWidget* parent = nullptr);

    bool isComplete() const override;
    void setComplete(bool complete) { m_complete = complete; }

private:
    bool m_complete = false;
};

#endif

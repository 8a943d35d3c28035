/*
 * Answers isComplete() from a stored flag alone, whatever fields are registered.
 */
#include "zwizardpage.h"

ZWizardPage::ZWizardPage(QWidget* parent) : QWizardPage(parent) {}

bool ZWizardPage::isComplete() const
{
    return m_complete;
}

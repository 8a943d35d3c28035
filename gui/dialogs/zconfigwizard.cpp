#include "zconfigwizard.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWizardPage>

ZConfigWizard::ZConfigWizard(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("configWizard"));
    setWindowTitle(tr("Welcome to TolvarNote"));
    setMinimumSize(520, 360);

    auto* welcome = new QWizardPage(this);
    welcome->setTitle(tr("Welcome to TolvarNote"));
    auto* text = new QLabel(tr("TolvarNote keeps your notes in note stores, arranged by category, tag and "
                               "date. The example store shows what a store can hold; create your own "
                               "from the category tree's store menu."),
                            welcome);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(welcome);
    layout->addWidget(text);
    layout->addStretch();
    addPage(welcome);
}

ZConfigWizard::~ZConfigWizard() = default;

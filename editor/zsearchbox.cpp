/*
 * A frameless tool window that gathers a search text and three options and sends them out as one
 * doSearchEvent signal; the search itself happens with the receiver. The OK button and Return in
 * the field both end in onOkClicked(), the Close button and Escape both in onCloseClicked(). The
 * keyboard is steered to the text field throughout, even when the pointer merely enters the box.
 */
#include "zsearchbox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ZSearchBox::ZSearchBox()
    : QDockWidget(nullptr)
{
    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    m_frame->setLineWidth(2);
    m_frame->setMidLineWidth(1);
    m_mainLayout = new QVBoxLayout(m_frame);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    m_searchGroup = new QGroupBox(m_frame);
    m_searchLayout = new QHBoxLayout(m_searchGroup);
    m_searchLayout->addWidget(new QLabel(tr("Search:"), m_searchGroup));
    m_searchEdit = new QLineEdit(m_searchGroup);
    m_searchLayout->addWidget(m_searchEdit);

    m_optionsGroup = new QGroupBox(m_frame);
    m_optionsLayout = new QHBoxLayout(m_optionsGroup);
    m_caseBox = new QCheckBox(tr("Case Sensitive"), m_optionsGroup);
    m_wholeWordBox = new QCheckBox(tr("Match Whole Word"), m_optionsGroup);
    m_backwardBox = new QCheckBox(tr("Search BackWard"), m_optionsGroup);
    m_optionsLayout->addWidget(m_caseBox);
    m_optionsLayout->addWidget(m_wholeWordBox);
    m_optionsLayout->addWidget(m_backwardBox);

    m_buttonGroup = new QGroupBox(m_frame);
    m_buttonGroup->setFixedHeight(36);
    auto* buttons = new QGridLayout(m_buttonGroup);
    buttons->setAlignment(Qt::AlignRight);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_okBtn = new QPushButton(tr("OK"), m_buttonGroup);
    m_okBtn->setMaximumWidth(60);
    m_closeBtn = new QPushButton(tr("Close"), m_buttonGroup);
    buttons->addWidget(m_okBtn, 0, 0);
    buttons->addWidget(m_closeBtn, 0, 1);

    m_mainLayout->addWidget(m_searchGroup);
    m_mainLayout->addWidget(m_optionsGroup);
    m_mainLayout->addWidget(m_buttonGroup);
    setWidget(m_frame);

    // With no dock features and no allowed areas the box can be neither dragged nor docked, and
    // stays a window of its own.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::CustomizeWindowHint);
    setAllowedAreas(Qt::NoDockWidgetArea);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the box goes on to the field, so a caller need not know the field.
    setFocusProxy(m_searchEdit);

    connect(m_okBtn, &QPushButton::clicked, this, &ZSearchBox::onOkClicked);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &ZSearchBox::onOkClicked);
    connect(m_closeBtn, &QPushButton::clicked, this, &ZSearchBox::onCloseClicked);
}

void ZSearchBox::setSearchText(const QString& text)
{
    // Only fills the field; no search starts until OK or Return.
    m_searchEdit->setText(text);
}

void ZSearchBox::onOkClicked()
{
    // Each option is one bit, so any mix stays readable in a single number: case sensitive and
    // whole word give 2 + 4 = 6. The values are a contract with whoever receives the signal.
    int flag = 0;
    if (m_backwardBox->isChecked())
        flag += 1;
    if (m_caseBox->isChecked())
        flag += 2;
    if (m_wholeWordBox->isChecked())
        flag += 4;
    // The box stays with the keyboard in its field: a box gone after the
    // search would leave the next Return to the editor, where it would
    // replace the match just selected.
    emit doSearchEvent(m_searchEdit->text(), flag);
}

void ZSearchBox::onCloseClicked()
{
    close();
}

void ZSearchBox::getFocus()
{
    // Raising only changes the stacking order; a hidden box has to be shown by the caller.
    raise();
    setFocus(Qt::OtherFocusReason);
    m_searchEdit->setFocus(Qt::MouseFocusReason);
}

void ZSearchBox::keyPressEvent(QKeyEvent* event)
{
    // The line edit does not use Escape, so the key climbs up to here. With a modifier held it
    // goes to the base class instead.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onCloseClicked();
        return;
    }
    QDockWidget::keyPressEvent(event);
}

void ZSearchBox::enterEvent(QEvent*)
{
    getFocus();
}

// Leaving changes nothing: the field keeps the keyboard that enterEvent() gave it.
void ZSearchBox::leaveEvent(QEvent*)
{
}

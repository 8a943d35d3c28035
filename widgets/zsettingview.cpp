/*
 * Builds a settings window around pages registered by name. addSetting files a page in the map,
 * the list and the stack; selecting a list entry looks its text up in the map and raises the page
 * found. The entry text is thus the key, and changing it would cut the entry off from its page.
 * Saving goes to the current entry's page first and then out as a signal, and closing only hides
 * the window.
 */
#include "zsettingview.h"

#include "zsettingpanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

ZSettingView::ZSettingView(QWidget* parent)
    : QWidget(parent)
{
    initGui();
}

ZSettingView::~ZSettingView() = default;

void ZSettingView::initGui()
{
    // Qt::Dialog makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);

    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pageList = new QListWidget(this);
    m_pageList->setFixedWidth(140);
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->addWidget(m_pageList, 0, 0);

    m_pageArea = new QScrollArea(this);
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the stack's frame grow with the scroll area; otherwise it would stay at its own size
    // hint.
    m_pageArea->setWidgetResizable(true);
    auto* stackFrame = new QFrame(m_pageArea);
    m_pageStack = new QStackedLayout(stackFrame);
    m_pageStack->setContentsMargins(0, 0, 0, 0);
    m_pageStack->setSpacing(0);
    m_pageStack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The frame is handed over after its layout is set, as QScrollArea expects.
    m_pageArea->setWidget(stackFrame);
    m_layout->addWidget(m_pageArea, 0, 1);

    auto* buttonFrame = new QFrame(this);
    auto* buttonLayout = new QHBoxLayout(buttonFrame);
    m_okButton = new QPushButton(tr("OK"), buttonFrame);
    m_applyButton = new QPushButton(tr("Apply"), buttonFrame);
    m_cancelButton = new QPushButton(tr("Cancel"), buttonFrame);
    buttonLayout->addWidget(m_okButton);
    buttonLayout->addWidget(m_applyButton);
    buttonLayout->addWidget(m_cancelButton);
    m_layout->addWidget(buttonFrame, 1, 1, Qt::AlignRight);

    connect(m_okButton, &QPushButton::clicked, this, &ZSettingView::onSaveBtn);
    connect(m_applyButton, &QPushButton::clicked, this, &ZSettingView::onApplyBtn);
    connect(m_cancelButton, &QPushButton::clicked, this, &ZSettingView::onCancelBtn);
    connect(m_pageList, &QListWidget::currentItemChanged, this, &ZSettingView::onCurrentItemChanged);
}

void ZSettingView::addSetting(const QString& name, const QIcon& icon, ZSettingPanel* page)
{
    // The first page under a name wins. A second one is not added to the stack, so it keeps the
    // parent it had.
    if (m_pages.contains(name))
        return;
    m_pages.insert(name, page);
    // Constructing the item with the list as parent also inserts it, and the list owns it.
    new QListWidgetItem(icon, name, m_pageList);
    // Wide enough for the longest page name, whatever the font and theme.
    const int wanted = m_pageList->sizeHintForColumn(0) + 2 * m_pageList->frameWidth() + 24;
    // The list only ever widens, so a short name added later does not squeeze a longer one.
    if (wanted > m_pageList->width())
        m_pageList->setFixedWidth(wanted);
    // A null page is allowed: its entry is listed, but selecting it leaves the stack as it is. A
    // real page becomes a child of the stack's frame here.
    if (page)
        m_pageStack->addWidget(page);
}

void ZSettingView::openSetting(const QString& name)
{
    // For an unknown name the window is not even shown.
    if (!m_pages.contains(name))
        return;
    if (ZSettingPanel* page = m_pages.value(name))
        m_pageStack->setCurrentWidget(page);
    show();
}

void ZSettingView::onCurrentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    // Qt passes null when the list no longer has a current item, for example after it is cleared.
    if (!current)
        return;
    if (ZSettingPanel* page = m_pages.value(current->text()))
        m_pageStack->setCurrentWidget(page);
}

void ZSettingView::onApplyBtn()
{
    if (QListWidgetItem* item = m_pageList->currentItem()) {
        if (ZSettingPanel* page = m_pages.value(item->text()))
            page->settingSave(true);
    }
    // Sent after the page has saved, and also when no entry is current.
    emit settingSave(true);
}

void ZSettingView::onSaveBtn()
{
    onApplyBtn();
    hide();
}

void ZSettingView::onCancelBtn()
{
    hide();
}

void ZSettingView::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape as QDialog does, so it is handled here. Escape with
    // a modifier goes to the base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onCancelBtn();
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Builds a panel from a header row and a content area, and folds it by a single flag. Clicks on
 * the arrow and double clicks on the caption reach changeState(), which goes through expand() or
 * collapse() to updateArrow(), where the flag becomes visible. The close action and the two header
 * buttons go through slots that only emit signals, so whoever listens does the work.
 */
#include "zcollapsibleframe.h"
#include "zthemeicon.h"

#include "zextendedqlabel.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the button. With InstantPopup, a menu set on it later opens on the press,
// without a delay.
QToolButton* makeHeaderButton(QWidget* parent, const QString& iconName, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(zThemeIcon(iconName));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

} // namespace

// The frame starts without a parent, so the caller must place it in a layout or delete it. The
// owner is only stored.
ZCollapsibleFrame::ZCollapsibleFrame(QObject* owner, const QString& title)
    : QWidget(nullptr)
    , m_title(title)
    , m_owner(owner)
{
    setMaximumHeight(1000);
    // Leaves room for the header, at most 26 pixels high, when the content is hidden.
    setMinimumHeight(28);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("rightHeaderArea"));
    m_header->setMaximumHeight(26);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);

    m_arrow = new ZExtendedQLabel(QString(), m_header);
    m_arrow->setFixedSize(22, 22);
    // The pixmap is still null here; the picture comes from the style sheet that updateArrow()
    // sets.
    m_arrow->setPixmap(m_arrowPixmap);
    m_caption = new ZExtendedQLabel(title, m_header);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The action gets no button in the header; callers reach it through closeAction().
    m_closeAction = new QAction(zThemeIcon(QStringLiteral("window-close")), QString(), this);
    m_closeAction->setToolTip(tr("Close"));
    m_moveButton = makeHeaderButton(m_header, QStringLiteral("move"), tr("Move to"));
    m_configButton = makeHeaderButton(m_header, QStringLiteral("preferences"), tr("Config"));

    headerLayout->addWidget(m_arrow);
    headerLayout->addWidget(m_caption);
    headerLayout->addWidget(m_moveButton);
    headerLayout->addWidget(m_configButton);

    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("rightWidgetArea"));
    m_contentArea->setMaximumHeight(1000);
    m_contentLayout = new QVBoxLayout(m_contentArea);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);

    frameLayout->addWidget(m_header);
    frameLayout->addWidget(m_contentArea);

    // Must come after the arrow and the content area exist, as it touches both. The flag starts
    // out true, so a new frame is folded.
    updateArrow();

    connect(m_arrow, &ZExtendedQLabel::clicked, this, &ZCollapsibleFrame::changeState);
    connect(m_caption, &ZExtendedQLabel::doubleClicked, this, &ZCollapsibleFrame::changeState);
    connect(m_closeAction, &QAction::triggered, this, &ZCollapsibleFrame::onCloseFrameAction);
    connect(m_moveButton, &QToolButton::clicked, this, &ZCollapsibleFrame::onMoveFrameAction);
    connect(m_configButton, &QToolButton::clicked, this, &ZCollapsibleFrame::onConfigFrameAction);
}

ZCollapsibleFrame::~ZCollapsibleFrame()
{
    // The content area takes the caller's widget with it.
    delete m_header;
    // A caller that wants to keep its widget must give it another parent before the frame goes.
    delete m_contentArea;
}

// Changes the label only; title() still returns the text given to the constructor.
void ZCollapsibleFrame::setCaption(const QString& text)
{
    m_caption->setText(text);
}

QString ZCollapsibleFrame::caption() const
{
    return m_caption->text();
}

void ZCollapsibleFrame::addWidget(QWidget* widget)
{
    m_contentLayout->addWidget(widget);
}

void ZCollapsibleFrame::addLayout(QLayout* layout)
{
    m_contentLayout->addLayout(layout);
}

void ZCollapsibleFrame::addHeadWidget(QWidget*)
{
}

// Calling this on an expanded frame just applies the same state again; no signal tells of the
// change.
void ZCollapsibleFrame::expand()
{
    m_collapsed = false;
    updateArrow();
}

void ZCollapsibleFrame::collapse()
{
    m_collapsed = true;
    updateArrow();
}

void ZCollapsibleFrame::changeState()
{
    if (m_collapsed)
        expand();
    else
        collapse();
}

void ZCollapsibleFrame::onCloseFrameAction()
{
    emit closeFrame();
}

void ZCollapsibleFrame::onMoveFrameAction()
{
    emit moveFrame();
}

void ZCollapsibleFrame::onConfigFrameAction()
{
    emit configFrame();
}

// Brings arrow picture, tool tip and content in line with m_collapsed, so each change of the flag
// must be followed by this call. The tool tip names what a click will do, not the present state: a
// folded frame says "Open".
void ZCollapsibleFrame::updateArrow()
{
    if (m_collapsed) {
        m_arrow->setStyleSheet(QStringLiteral(
            "QLabel { image: url(:/closed.png) no-repeat; } QLabel:hover { image: url(:/closed_hover.png) no-repeat; }"));
        m_arrow->setToolTip(tr("Open"));
        m_contentArea->hide();
    } else {
        m_arrow->setStyleSheet(QStringLiteral(
            "QLabel { image: url(:/open.png) no-repeat; } QLabel:hover { image: url(:/open_hover.png) no-repeat; }"));
        m_arrow->setToolTip(tr("Close"));
        m_contentArea->show();
    }
}

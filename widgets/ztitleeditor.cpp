/*
 * Offers a text field with two buttons and sends its text out through saveEvent. The mouse pointer
 * drives it: entering the window takes the focus, leaving it sends the text and closes the window
 * shortly after. The OK handler sends and closes at once, while the handler of the other button
 * only closes.
 */
#include "ztitleeditor.h"

#include "zwindowflags.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

ZTitleEditor::ZTitleEditor()
    : QDockWidget(nullptr)
{
    setFeatures(QDockWidget::DockWidgetFloatable);
    // Set after the features, since a dock widget can recompute its window flags when those
    // change.
    setWindowFlags(ZWindowFlags::toolFrame());
    setAllowedAreas(Qt::NoDockWidgetArea);

    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setFrameShadow(QFrame::Sunken);
    m_frame->setLineWidth(2);
    m_frame->setMaximumHeight(40);
    m_layout = new QHBoxLayout(m_frame);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);

    m_editor = new QTextEdit(m_frame);
    // Tab moves on to the buttons and is not typed into the title.
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_okButton = new QToolButton(m_frame);
    m_okButton->setText(tr("OK"));
    connect(m_okButton, &QToolButton::clicked, this, &ZTitleEditor::onOkClicked);
    m_closeButton = new QToolButton(m_frame);
    m_closeButton->setText(QStringLiteral("X"));
    connect(m_closeButton, &QToolButton::clicked, this, &ZTitleEditor::onCloseClicked);

    m_layout->addWidget(m_editor);
    m_layout->addWidget(m_okButton);
    m_layout->addWidget(m_closeButton);
    setWidget(m_frame);

    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the dock lands in the editor.
    setFocusProxy(m_editor);
}

ZTitleEditor::~ZTitleEditor() = default;

void ZTitleEditor::setTitle(const QString& title)
{
    m_editor->setText(title);
}

void ZTitleEditor::getFocus()
{
    setFocus(Qt::OtherFocusReason);
    raise();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void ZTitleEditor::onOkClicked()
{
    emit saveEvent(m_editor->toPlainText());
    close();
}

void ZTitleEditor::onCloseClicked()
{
    close();
}

void ZTitleEditor::enterEvent(QEvent*)
{
    getFocus();
}

void ZTitleEditor::leaveEvent(QEvent*)
{
    // Sent on each leave, changed or not, so receivers can get the same text more than once.
    emit saveEvent(m_editor->toPlainText());
    QTimer::singleShot(300, this, &QWidget::close);
}

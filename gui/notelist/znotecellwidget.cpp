/*
 * Shows a note as two rich-text labels in a grid, the bold name above the word-wrapped digest. The
 * constructor builds the labels once and setNote refills them, so one widget can serve many notes
 * in turn.
 */
#include "znotecellwidget.h"

#include "znote.h"

#include <QGridLayout>
#include <QLabel>

ZNoteCellWidget::ZNoteCellWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("NoteCellWidget"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::RichText);
    m_titleLabel->setWordWrap(false);
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_contentLabel = new QLabel(this);
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setTextFormat(Qt::RichText);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_contentLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    QGridLayout* layout = new QGridLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(m_titleLabel, 0, 1);
    // The column span of -1 stretches the digest from column 0 to the right edge, beneath the
    // title in column 1.
    layout->addWidget(m_contentLabel, 1, 0, 1, -1);
}

void ZNoteCellWidget::setNote(ZNote* note)
{
    if (!note) {
        m_contentLabel->setText(tr("double click to new note"));
        return;
    }
    m_note = note;
    // Names and digests are the user's text, never markup.
    const QString name = note->getName();
    m_titleLabel->setText(QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped()));
    // A hidden label takes no room in the layout, so the digest of an unnamed note moves up to the
    // top.
    m_titleLabel->setVisible(!name.isEmpty());
    m_contentLabel->setText(note->getDigest().toHtmlEscaped());
}

void ZNoteCellWidget::resizeEvent(QResizeEvent*)
{
}

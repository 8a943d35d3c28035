/*
 * Shows HTML on a push button by laying it out in a QTextDocument, rendering that to a pixmap and
 * drawing it centred over the style's bevel. setHtml turns on m_htmlMode, which decides whether
 * text() and paintEvent use the document or the plain QPushButton behaviour. The show mode and
 * image path shape both documentHtml, which is painted, and sizeHint. showMode is a public field
 * without a setter, so code that changes it must call updateGeometry() and update() itself.
 */
#include "zhtmlbutton.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStylePainter>
#include <QTextDocument>

namespace {
const int kIconWidth = 22;
}

ZHtmlButton::ZHtmlButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
}

void ZHtmlButton::setHtml(const QString& html)
{
    m_html = html;
    m_htmlMode = true;
    // The style draws the button text too; make it invisible under the HTML.
    QPalette pal = palette();
    // All colour groups are changed, so the style's text stays hidden on a disabled or inactive
    // button too.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        pal.setBrush(QPalette::ColorGroup(group), QPalette::ButtonText, QBrush(Qt::transparent));
    setPalette(pal);
    updateGeometry();
    update();
}

void ZHtmlButton::setText(const QString& text)
{
    m_htmlMode = false;
    QPushButton::setText(text);
}

QString ZHtmlButton::text() const
{
    if (!m_htmlMode)
        return QPushButton::text();
    // Markup is dropped by the document: "<b>Hi</b>" answers "Hi".
    QTextDocument doc;
    doc.setHtml(m_html);
    return doc.toPlainText();
}

void ZHtmlButton::setIconStr(const QString& iconPath)
{
    m_iconStr = iconPath;
    updateGeometry();
    update();
}

QSize ZHtmlButton::sizeHint() const
{
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setHtml(m_html);
    const QSizeF size = doc.size();
    int width = int(size.width());
    const int height = int(size.height());
    // The document measured here lacks the image, so its width is added: text 60 wide with an
    // image needs 82. With IconOnly the width is just the image's, while the height still comes
    // from the text.
    if ((showMode & IconAndText) && !m_iconStr.isEmpty())
        width += kIconWidth;
    else if ((showMode & IconOnly) && !(showMode & IconAndText))
        width = kIconWidth;
    return QSize(width, height);
}

QStyleOptionButton ZHtmlButton::getStyleOption() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    if (isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (menu())
        option.features |= QStyleOptionButton::HasMenu;
    if (autoDefault() || isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // An open menu keeps the button looking pressed after the mouse button is up.
    const bool menuShown = menu() && menu()->isVisible();
    if (isDown() || menuShown)
        option.state |= QStyle::State_Sunken;
    if (isChecked())
        option.state |= QStyle::State_On;
    if (!isFlat() && !isDown())
        option.state |= QStyle::State_Raised;
    // This is the class's own text(), so in HTML mode the option holds the plain text of the
    // fragment.
    option.text = text();
    option.icon = icon();
    option.iconSize = iconSize();
    return option;
}

QString ZHtmlButton::documentHtml() const
{
    QString prefix;
    if (!m_iconStr.isEmpty())
        prefix = QStringLiteral("<img src='%1' width=%2>").arg(m_iconStr).arg(kIconWidth);
    // showMode is tested as bits, and the first match wins: IconAndText, then IconOnly, then
    // TextOnly. A value with none of these bits paints nothing.
    if (showMode & IconAndText)
        return prefix + m_html;
    if (showMode & IconOnly)
        return prefix;
    if (showMode & TextOnly)
        return m_html;
    return QString();
}

void ZHtmlButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The position is relative to the button; a receiver that opens a menu there has to map it to
    // the screen.
    if (event->button() == Qt::RightButton)
        emit zcontextMenuRequested(event->pos(), userData);
    // A release that reached the push button would click it: the press is
    // what users act on. Leave the pressed look all the same.
    setDown(false);
    event->accept();
}

void ZHtmlButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Not passed on to the base class, whose default handling would treat it as another press and
    // emit pressed() a second time.
    emit btnDoubleClicked(userData);
    event->accept();
}

void ZHtmlButton::paintEvent(QPaintEvent* event)
{
    if (!m_htmlMode) {
        QPushButton::paintEvent(event);
        return;
    }
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setHtml(documentHtml());
    const QSize docSize(int(doc.size().width()), int(doc.size().height()));
    QPixmap pixmap(docSize.isEmpty() ? QSize(1, 1) : docSize);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixmap is drawn on the button.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QAbstractTextDocumentLayout::PaintContext context;
        // WindowText gives the visible colour, since setHtml made ButtonText transparent.
        context.palette.setColor(QPalette::Text, QPushButton::palette().color(QPalette::WindowText));
        doc.documentLayout()->draw(&p, context);
    }

    // A button icon pushes the centre of the HTML right by half its width plus 2. On a button 100
    // wide with a 16 wide icon the centre is 50 + 8 + 2 = 60, so a document 40 wide starts at 40;
    // without an icon it starts at 49 - 20 = 29.
    int x = icon().isNull() ? width() / 2 - 1 : width() / 2 + iconSize().width() / 2 + 2;
    int y = height() / 2;
    x -= docSize.width() / 2;
    y -= docSize.height() / 2;

    // The palette hides the style's own text only while no style sheet gives
    // buttons a colour; the bevel is drawn without the text.
    QStyleOptionButton option = getStyleOption();
    option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
    if (!docSize.isEmpty())
        painter.drawPixmap(x, y, pixmap);
}

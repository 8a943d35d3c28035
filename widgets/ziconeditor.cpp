/*
 * Wraps the shared picker parts in a frameless tool window that can be shown again and again. Grid
 * clicks and browsing go to m_parts, which keeps the chosen path in iconFile. OK and a double
 * click send that path out with saveEvent, while Cancel and Escape just hide the window.
 */
#include "ziconeditor.h"

#include "zappsettings.h"
#include "zdialogtheme.h"
#include "zpicturelist.h"
#include "ztableview.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

ZIconEditor::ZIconEditor(QWidget* parent)
    : QDockWidget(parent)
{
    initGui();
}

void ZIconEditor::initGui()
{
    // Floatable alone leaves out the closable and movable features, and with no allowed dock area
    // the window stays floating.
    setFeatures(QDockWidget::DockWidgetFloatable);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAllowedAreas(Qt::NoDockWidgetArea);
    ZDialogTheme::apply(this, true);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Plain);
    frame->setLineWidth(2);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(5);
    // Has to come before the items and connections below, which use the grid and buttons held in
    // m_parts.
    m_parts.build(frame, layout);

    QStringList items = {QStringLiteral(":/tags.png"), QStringLiteral(":/category.png")};
    // Resource paths keep their full form because the prefix is empty; pictures from the custom
    // folder lose the user data folder's path where it occurs.
    items += listAllResource(QStringLiteral(":/custom/"), QString());
    items += listAllResource(ZAppSettings::folderPath(ZAppSettings::CustomIcons) + QLatin1Char('/'),
                             ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/'));
    m_parts.setItems(items);
    setWidget(frame);

    connect(m_parts.gridView, &QAbstractItemView::clicked, this, &ZIconEditor::onIconPressed);
    connect(m_parts.gridView, &ZTableView::onMouseDoubleClicked, this,
            &ZIconEditor::onIconDoubleClicked);
    connect(m_parts.browseButton, &QPushButton::clicked, this, &ZIconEditor::onBrowseClicked);
    connect(m_parts.okButton, &QPushButton::clicked, this, &ZIconEditor::onOkClicked);
    connect(m_parts.cancelButton, &QPushButton::clicked, this, &ZIconEditor::onCloseClicked);
}

QStringList ZIconEditor::listAllResource(const QString& path, const QString& prefix)
{
    QStringList pictures = zListPictures(
        path, {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
               QStringLiteral(".gif")});
    if (!prefix.isEmpty()) {
        for (QString& picture : pictures)
            picture.remove(prefix);
    }
    return pictures;
}

void ZIconEditor::onIconPressed(const QModelIndex& index)
{
    // A single click only chooses; nothing is sent until OK or a double click.
    m_parts.chooseCell(index);
}

void ZIconEditor::onIconDoubleClicked(QMouseEvent*)
{
    // The signal brings a mouse event and no index, so the grid's current cell is used. Choosing
    // first makes iconFile current before it is sent.
    m_parts.chooseCurrentCell();
    emit saveEvent(m_parts.iconFile);
}

void ZIconEditor::onBrowseClicked()
{
    m_parts.browse(this);
}

void ZIconEditor::onOkClicked()
{
    emit saveEvent(m_parts.iconFile);
}

void ZIconEditor::onCloseClicked()
{
    hide();
}

void ZIconEditor::getFocus()
{
    setFocus(Qt::OtherFocusReason);
    raise();
    // OK takes the focus last and keeps it, so the space bar confirms the choice.
    m_parts.okButton->setFocus(Qt::MouseFocusReason);
}

void ZIconEditor::keyPressEvent(QKeyEvent* event)
{
    // Other keys that reach the window have no effect, as the base class handler is not called.
    if (event->key() == Qt::Key_Escape)
        hide();
}

void ZIconEditor::enterEvent(QEvent*)
{
    // Moving the pointer onto the window is enough to raise it and take the keyboard focus.
    getFocus();
}

void ZIconEditor::leaveEvent(QEvent*)
{
}

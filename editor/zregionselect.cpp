/*
 * Takes one picture of the desktop in the constructor and paints from two pixmaps afterwards:
 * m_screen stays untouched, and m_background is a copy darkened once and given the hint text.
 * Mouse input changes only the drag state and the selection, and paintEvent() lays the matching
 * piece of m_screen over the veil. The caller reads selectedPixmap() after the dialog was
 * accepted.
 */
#include "zregionselect.h"

#include "zscreengrabber.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ZRegionSelect::ZRegionSelect(QWidget* parent)
    : QDialog(parent)
{
    ZScreenGrabber* grabber = ZScreenGrabber::instance();
    const QRect desktop = grabber->desktopGeometry();
    m_severalScreens = grabber->screenCount() > 1;

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // One full-screen window covers one monitor only: over several screens
    // the window takes the whole desktop's geometry instead.
    if (!m_severalScreens)
        setWindowState(Qt::WindowFullScreen);
    setCursor(Qt::CrossCursor);
    m_screenSize = desktop.size();
    resize(m_screenSize);

    // Grabbed while the dialog is not shown yet, so it does not appear in its own picture.
    // paintBackground() needs both m_background and m_screenSize set.
    m_screen = grabber->grabDesktop();
    m_background = m_screen.copy();
    m_dragging = false;
    move(desktop.topLeft());
    paintBackground();
}

void ZRegionSelect::paintBackground()
{
    // The window's origin is the desktop's top left corner, which is negative when a monitor lies
    // left of the primary one. A desktop starting at (-1920, 0) puts a primary screen at (0, 0) to
    // x 1920 in the window.
    const QRect primary = ZScreenGrabber::instance()->primaryGeometry()
                              .translated(-ZScreenGrabber::instance()->desktopGeometry().topLeft());
    QPainter painter(&m_background);
    painter.setBrush(QColor(0, 0, 0, 85));
    painter.drawRect(QRect(QPoint(0, 0), m_screenSize));

    QRect banner = primary;
    banner.setHeight(primary.height() / 10);
    const QString text = tr("draw a rectangle to screenshot or press ESC to exit.");
    painter.setPen(Qt::red);
    painter.setBrush(QColor(255, 255, 255, 180));
    const QRect box = painter.boundingRect(banner, Qt::AlignCenter, text).adjusted(-6, -4, 12, 8);
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.end();

    // Over several screens the veiled picture becomes the window's background brush, which Qt
    // fills in before paintEvent(); with one screen paintEvent() draws it.
    if (m_severalScreens) {
        QPalette pal = palette();
        pal.setBrush(QPalette::Window, QBrush(m_background));
        setPalette(pal);
    }
}

QPixmap ZRegionSelect::selectedPixmap() const
{
    // QPixmap::copy() takes an empty rectangle to mean the whole pixmap, which is what gives the
    // full desktop when nothing was dragged.
    return m_screen.copy(m_selection);
}

bool ZRegionSelect::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragging = true;
        // A press notes only the start and leaves the old selection, so the presses of a double
        // click do not wipe the rectangle about to be accepted.
        m_start = static_cast<QMouseEvent*>(event)->pos();
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::MouseButtonDblClick:
        accept();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A modifier pressed on its own, such as Shift, is a key press too and accepts.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            reject();
        else if (key->key() != 0)
            accept();
        else
            reject();
        return true;
    }
    default:
        break;
    }
    // Mouse moves reach mouseMoveEvent() through this call.
    return QWidget::event(event);
}

void ZRegionSelect::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // Normalized, so that a drag up or to the left gives a valid rectangle too.
        m_selection = QRect(m_start, event->pos()).normalized();
        m_end = event->pos();
    }
    update();
}

void ZRegionSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_severalScreens)
        painter.drawPixmap(0, 0, m_background);
    painter.drawPixmap(m_selection, m_screen, m_selection);

    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(m_selection);
    const QString size = QStringLiteral("%1 x %2").arg(m_selection.width()).arg(m_selection.height())
                         + tr("pixels ");
    painter.drawText(m_selection, Qt::AlignRight | Qt::AlignBottom, size);

    // (0, 0) is the starting value and stands for no drag yet: no magnifier is drawn.
    if (m_end == QPoint(0, 0))
        return;
    // Both corners count as inside, so 81 x 81 pixels around the pointer are enlarged to 200 x
    // 200, roughly two and a half times.
    QPixmap lens = m_screen.copy(QRect(m_end - QPoint(40, 40), m_end + QPoint(40, 40)))
                       .scaled(200, 200, Qt::KeepAspectRatio, Qt::FastTransformation);
    {
        QPainter lensPainter(&lens);
        lensPainter.setPen(QPen(QColor(255, 0, 0, 180), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const QRect r = lens.rect();
        lensPainter.drawRect(r);
        lensPainter.drawText(r.center() + QPoint(-4, 4), QStringLiteral("+"));
    }
    QPoint corner = m_selection.bottomRight();
    // The magnifier hangs from the selection's lower right corner and moves up and left when it
    // would not fit. On a screen 1920 wide a corner at x 1800 reaches 1999, past 1919, so it is
    // drawn from x 1600.
    if (corner.x() + 199 > m_screen.width() - 1 || corner.y() + 199 > m_screen.height() - 1)
        corner -= QPoint(200, 200);
    painter.drawPixmap(corner, lens);
}

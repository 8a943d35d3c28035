/*
 * Frames the main gui in a borderless window and passes resizes and closes on to it. The gui is
 * built on centralLayout() and then registered with setMainGui(). `m_gui` turns null by itself
 * when the gui is deleted, and closeEvent() relies on that: while the gui lives, the close is
 * refused and handed over as a request; afterwards it is accepted and the application quits.
 */
#include "zhostwindow.h"

#include "zappsettings.h"
#include "znotemaingui.h"
#include "zwindowedges.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

ZHostWindow::ZHostWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // The main window's top tool bar is the title row (move, minimise,
    // maximise, close): the window manager adds no second one. The edges
    // still resize the window.
    setWindowFlag(Qt::FramelessWindowHint);
    new ZWindowEdges(this);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    m_layout = new QVBoxLayout(central);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setCentralWidget(central);
}

void ZHostWindow::restoreGeometryFromSettings()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("MainWindow"));
    QSize size(settings.value(QStringLiteral("width"), 0).toInt(), settings.value(QStringLiteral("height"), 0).toInt());
    // A missing or tiny stored size gives nine tenths of the screen, at most 1180 by 760: 1152 by
    // 720 on 1280 by 800.
    if (size.width() < 400 || size.height() < 300)
        size = QSize(qMin(1180, area.width() * 9 / 10), qMin(760, area.height() * 9 / 10));
    size = size.boundedTo(area.size());
    // The default lies far off the screen, so a missing position fails the test below and the
    // window is centred.
    QPoint pos = settings.value(QStringLiteral("pos"), QPoint(-100000, -100000)).toPoint();
    const QRect wanted(pos, size);
    if (!area.contains(wanted.topLeft()) || !area.intersects(wanted))
        pos = area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    resize(size);
    move(pos);
}

void ZHostWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_gui)
        m_gui->onResizeEvent(event);
}

void ZHostWindow::closeEvent(QCloseEvent* event)
{
    if (!m_gui) {
        // The exit ran: the main window is gone, this is its delayed close.
        event->accept();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        return;
    }
    m_gui->onWinCloseEvent(event);
    event->ignore();
    m_gui->onCloseRequested();
}

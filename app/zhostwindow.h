#ifndef ZHOSTWINDOW_H
#define ZHOSTWINDOW_H

#include <QMainWindow>
#include <QPointer>

#include "znotemaingui.h"

class QBoxLayout;

// The launcher's top-level window: a central box layout for the main
// window's centre area; resizes and closes go to the main window.
class ZHostWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZHostWindow(QWidget* parent = nullptr);

    QBoxLayout* centralLayout() const { return m_layout; }
    void setMainGui(ZNoteMainGui* gui) { m_gui = gui; }
    // Size and place from group "MainWindow" of Settings.ini, kept on the
    // screen; a first start gets a centred default.
    void restoreGeometryFromSettings();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QBoxLayout* m_layout = nullptr;
    QPointer<ZNoteMainGui> m_gui;
};

#endif

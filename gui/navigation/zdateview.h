#ifndef ZDATEVIEW_H
#define ZDATEVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>

class ZNoteMainGui;

// The creation-date tree of the left panel.
class TOLVARNOTEGUI_EXPORT ZDateView : public QFrame
{
    Q_OBJECT
public:
    explicit ZDateView(QWidget* parent = nullptr);
    ~ZDateView() override;

    void setMainGui(ZNoteMainGui* gui) { m_mainGui = gui; }
    ZNoteMainGui* mainGui() const { return m_mainGui; }

public slots:
    // Fills the tree once the window is up.
    void onLazyLoadView();

private:
    ZNoteMainGui* m_mainGui = nullptr;
};

#endif

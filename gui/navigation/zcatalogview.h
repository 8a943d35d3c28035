#ifndef ZCATALOGVIEW_H
#define ZCATALOGVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>

class ZNoteCategory;
class ZNoteMainGui;
class ZNoteStore;

// The category tree of the left panel.
class TOLVARNOTEGUI_EXPORT ZCatalogView : public QFrame
{
    Q_OBJECT
public:
    explicit ZCatalogView(QWidget* parent = nullptr);
    ~ZCatalogView() override;

    void setMainGui(ZNoteMainGui* gui) { m_mainGui = gui; }
    ZNoteMainGui* mainGui() const { return m_mainGui; }
    // The category the tree shows as current; null when none.
    ZNoteCategory* getCurrCategory() const;

signals:
    void catalogSelected(ZNoteCategory* category);

public slots:
    void collapseAll();
    void onStoreLoaded(ZNoteStore* store);
    // Saves the tree's expansion state before the window goes.
    void onWinCloseEvent();

private:
    ZNoteMainGui* m_mainGui = nullptr;
};

#endif

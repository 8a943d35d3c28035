#ifndef ZTAGVIEW_H
#define ZTAGVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>

class ZNoteMainGui;
class ZNoteStore;
class ZNoteTag;

// The tag tree of the left panel.
class TOLVARNOTEGUI_EXPORT ZTagView : public QFrame
{
    Q_OBJECT
public:
    explicit ZTagView(QWidget* parent = nullptr);
    ~ZTagView() override;

    void setMainGui(ZNoteMainGui* gui) { m_mainGui = gui; }
    ZNoteMainGui* mainGui() const { return m_mainGui; }
    // The tag the tree shows as current; null when none.
    ZNoteTag* getCurrTag() const;

signals:
    void listPressed(ZNoteTag* tag, int flag);

public slots:
    void onRefreshAction();
    void onTagChanged(ZNoteStore* store, ZNoteTag* tag);
    void loadTreeViewExpandState();

private:
    ZNoteMainGui* m_mainGui = nullptr;
};

#endif

#ifndef ZNOTELISTVIEW_H
#define ZNOTELISTVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class ZNote;
class ZNoteMainGui;
class ZNoteStore;

// The note list: the fixed first tab of the centre area.
class TOLVARNOTEGUI_EXPORT ZNoteListView : public QFrame
{
    Q_OBJECT
public:
    explicit ZNoteListView(QWidget* parent = nullptr);
    ~ZNoteListView() override;

    void setMainGui(ZNoteMainGui* gui) { m_mainGui = gui; }
    ZNoteMainGui* mainGui() const { return m_mainGui; }
    // The note the list shows as current; null when none.
    ZNote* getCurrNote() const;
    // The notes the list shows, in their order.
    QList<ZNote*> modelData() const;

signals:
    void editorMined();
    void noteSelected(const QString& typeName, const QString& uid);
    void noteSelectedEx(ZNote* note);

public slots:
    void setModelData(QList<ZNote*> notes, bool keepCurrent);
    void pasteText(const QString& text);
    // Fits the grid's columns to the centre area's width.
    void freshNoteTableWidth(int width);
    void onStoreLoaded(ZNoteStore* store);
    void onStoreClosed(ZNoteStore* store);

private:
    ZNoteMainGui* m_mainGui = nullptr;
    QList<QPointer<ZNote>> m_notes;
};

#endif

#ifndef ZNOTEPREVIEW_H
#define ZNOTEPREVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QPointer>

class ZNote;
class ZNoteCellWidget;
class ZThing;

// One tile of the object pool: the note's title over its digest. A press
// selects or unselects it; a double click asks the pool to drop it.
class TOLVARNOTEGUI_EXPORT ZNotePreview : public QFrame
{
    Q_OBJECT
public:
    explicit ZNotePreview(QWidget* parent = nullptr);

    // A null note is ignored.
    void setNote(ZNote* note);
    ZNote* getNote() const { return m_note.data(); }
    void setPreviewType(int type) { m_previewType = type; }
    bool isSelected() const { return m_selected; }
    ZNoteCellWidget* cellWidget() const { return m_cell; }

signals:
    void noteSelectChanged(ZThing* note);
    void noteDoubleClicked(ZThing* note);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void initGui();
    void showSelected();

    QPointer<ZNote> m_note;
    ZNoteCellWidget* m_cell = nullptr;
    int m_previewType = 0;
    bool m_selected = false;
};

#endif

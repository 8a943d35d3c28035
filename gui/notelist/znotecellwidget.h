#ifndef ZNOTECELLWIDGET_H
#define ZNOTECELLWIDGET_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class ZNote;

// The look of one note cell: the note's name over its digest. The cell
// delegate renders it into the grid; the object pool shows it as a tile.
class TOLVARNOTEGUI_EXPORT ZNoteCellWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZNoteCellWidget(QWidget* parent = nullptr);

    // A null note shows the hint for an empty cell and keeps the title.
    void setNote(ZNote* note);
    ZNote* getNote() const { return m_note.data(); }
    void setPreviewType(int type) { m_previewType = type; }
    int previewType() const { return m_previewType; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel = nullptr;
    QLabel* m_contentLabel = nullptr;
    QPointer<ZNote> m_note;
    int m_previewType = 0;
};

#endif

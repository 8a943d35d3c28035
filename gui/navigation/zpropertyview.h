#ifndef ZPROPERTYVIEW_H
#define ZPROPERTYVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>

class QAction;
class ZNote;
class ZNoteGui;
class ZTagEditor;

// A "Property" panel holding one tag strip in a scroll area, with a
// "Config" action for the strip's display styles.
class TOLVARNOTEGUI_EXPORT ZPropertyView : public QFrame
{
    Q_OBJECT
public:
    explicit ZPropertyView(QWidget* parent = nullptr);

    // A tag chosen on the strip is shown by the window's onTagSelected slot.
    void setMainGui(ZNoteGui* gui);
    ZTagEditor* tagEditor() const { return m_tagEditor; }
    QAction* configAction() const { return m_actConfig; }

public slots:
    void onNoteChanged(ZNote* note);
    void onConfigAction();

private:
    ZTagEditor* m_tagEditor = nullptr;
    QAction* m_actConfig = nullptr;
};

#endif

#ifndef ZPROPERTYVIEW_H
#define ZPROPERTYVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>

class QAction;
class ZNote;
class ZNoteMainGui;
class ZTagEditor;

// A "Property" panel holding one tag strip in a scroll area, with a
// "Config" action for the strip's display styles.
class TOLVARNOTEGUI_EXPORT ZPropertyView : public QFrame
{
    Q_OBJECT
public:
    explicit ZPropertyView(QWidget* parent = nullptr);

    void setMainGui(ZNoteMainGui* gui);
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

/*
 * Builds the panel around a tag editor and passes notes on to it. The editor's tag signal is wired
 * to the main window separately, in setMainGui.
 */
#include "zpropertyview.h"

#include "zdialogprovider.h"
#include "znotegui.h"
#include "znotetag.h"
#include "ztageditor.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

ZPropertyView::ZPropertyView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("property"));
    setWindowTitle(tr("Property"));
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Property"), this));
    QScrollArea* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_tagEditor = new ZTagEditor;
    m_tagEditor->setMinimumHeight(120);
    // The editor is made without a parent because the scroll area takes ownership here.
    scroll->setWidget(m_tagEditor);
    layout->addWidget(scroll);
    m_actConfig = new QAction(tr("Config"), this);
    connect(m_actConfig, &QAction::triggered, this, &ZPropertyView::onConfigAction);
    addAction(m_actConfig);
}

void ZPropertyView::setMainGui(ZNoteGui* gui)
{
    // The cast finds the QObject behind the interface; for null or a class that is no QObject
    // nothing is connected.
    QObject* window = dynamic_cast<QObject*>(gui);
    // Connected by name, as the slot belongs to the window's own class. A second call with the
    // same window would connect it twice.
    if (window)
        connect(m_tagEditor, SIGNAL(onTagView(ZNoteTag*)), window, SLOT(onTagSelected(ZNoteTag*)));
}

void ZPropertyView::onNoteChanged(ZNote* note)
{
    m_tagEditor->onNoteChanged(note);
}

void ZPropertyView::onConfigAction()
{
    ZDialogProvider::instance()->execMenu(m_tagEditor->styleMenu(), QCursor::pos());
}

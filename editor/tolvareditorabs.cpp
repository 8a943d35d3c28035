#include "tolvareditorabs.h"

#include <QAction>

TolvarEditorAbs::TolvarEditorAbs(QWidget* parent)
    : QWidget(parent)
{
    // Ctrl+S saves now wherever the editor sits (a cell, a tab, a window of
    // its own), whether or not a save button is shown; two editors in one
    // window do not share the key.
    m_saveAction = new QAction(tr("Save"), this);
    m_saveAction->setObjectName(QStringLiteral("editorSaveAction"));
    m_saveAction->setShortcut(QKeySequence::Save);
    m_saveAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_saveAction, &QAction::triggered, this, [this]() { fileSave(); });
    addAction(m_saveAction);
}

TolvarEditorAbs::~TolvarEditorAbs() = default;

QAction* TolvarEditorAbs::addEditorKey(QKeySequence::StandardKey key, const QString& name)
{
    auto* action = new QAction(name, this);
    action->setObjectName(name);
    action->setShortcuts(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    return action;
}

void* TolvarEditorAbs::getUserData()
{
    return m_userData;
}

void TolvarEditorAbs::setUserData(void* data)
{
    m_userData = data;
}

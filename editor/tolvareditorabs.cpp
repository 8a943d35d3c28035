#include "tolvareditorabs.h"

#include <QAction>
#include <QKeyEvent>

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

bool TolvarEditorAbs::ownerStores()
{
    const bool outer = m_keepDirty;
    m_keepDirty = false;
    emit onSaveReq(m_userData);
    const bool kept = m_keepDirty;
    m_keepDirty = outer;
    return !kept;
}

bool TolvarEditorAbs::isTextKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        return false;
    }
}

bool TolvarEditorAbs::keepsKey(const QKeyEvent* event)
{
    return isTextKey(event) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Reached from the editing area (or another widget of the editor) up, before
// the shortcuts: a key of the text is the text's, whichever of the owner's
// shortcuts would match it (the grid's Delete in a cell).
bool TolvarEditorAbs::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && isTextKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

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

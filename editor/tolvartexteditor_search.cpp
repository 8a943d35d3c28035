// TolvarTextEditor: search, keys, the status text and the context menu.
#include "tolvartexteditor.h"

#include "zdialogprovider.h"
#include "zsearchbox.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

bool TolvarTextEditor::searchText(const QString& text, int flags)
{
    return m_textEdit->find(text, QTextDocument::FindFlags(flags));
}

void TolvarTextEditor::onSearchAction()
{
    if (!m_searchBox) {
        m_searchBox = new ZSearchBox;
        connect(m_searchBox, &ZSearchBox::doSearchEvent, this, &TolvarTextEditor::doSearchText);
        // The box is a window of its own: Ctrl+S there writes the note, as
        // in the editor.
        m_searchBox->addAction(saveAction());
    }
    m_searchBox->setSearchText(getSelectedText());
    m_searchBox->show();
    m_searchBox->move(QCursor::pos() - QPoint(80, 15));
    m_searchBox->activateWindow();
    m_searchBox->raise();
}

void TolvarTextEditor::doSearchText(const QString& text, int flag)
{
    // Shared by every text editor of the process: F3 repeats the last search.
    static QString lastText;
    static int lastFlag = 0;

    if (!text.isEmpty()) {
        searchText(text, flag);
        lastText = text;
        lastFlag = flag;
        return;
    }
    const QString selected = getSelectedText();
    if (selected.isEmpty())
        searchText(lastText, lastFlag);
    else
        searchText(selected, lastFlag);
}

void TolvarTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        onSearchAction();
    } else if (event->key() == Qt::Key_F3) {
        doSearchText(QString(), 0);
    } else if (event->key() == Qt::Key_T && (event->modifiers() & Qt::ControlModifier)) {
        emit onThumbnailReq(m_userData);
        event->accept();
    } else if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        // A command key the text edit left alone (Ctrl+N in a grid cell)
        // is the owner's: it goes on to the widgets around the editor.
        event->ignore();
    }
    // Other keys stay here: they never move the grid or the window.
}

void TolvarTextEditor::onStatusMsg()
{
    const QTextCursor cursor = m_textEdit->textCursor();
    emit statusChanged(QStringLiteral("Line:%1,Col:%2").arg(cursor.blockNumber()).arg(cursor.columnNumber()));
}

void TolvarTextEditor::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
    if (!menu)
        return;
    menu->addAction(m_cutAct);
    menu->addAction(m_copyAct);
    menu->addAction(m_pasteAct);
    menu->addSeparator();
    menu->addAction(m_searchAct);
    menu->addSeparator();
}

void TolvarTextEditor::onContextMenu(const QPoint& pos)
{
    if (!m_contextMenu)
        return;
    const bool selected = !getSelectedText().isEmpty();
    m_cutAct->setEnabled(selected);
    m_copyAct->setEnabled(selected);
    const QList<QAction*> actions = m_contextMenu->actions();
    for (int i = qMax(0, actions.size() - 2); i < actions.size(); ++i)
        actions.at(i)->setEnabled(selected);
    ZDialogProvider::instance()->execMenu(m_contextMenu, m_textEdit->mapToGlobal(pos));
}

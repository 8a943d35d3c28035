// TolvarTextEditor: search, keys, the status text and the context menu.
#include "tolvartexteditor.h"

#include "zcaretplace.h"
#include "zdialogprovider.h"
#include "zsearchbox.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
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

// Shift+Tab in the text types a tab, as it does in the rich editor. The text
// edit types only Tab and leaves Shift+Tab alone; passed on, it would move
// the keyboard out of the editor to the widget before it.
bool TolvarTextEditor::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_textEdit->hasFocus()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool backtab = key->key() == Qt::Key_Backtab
                             || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (backtab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_textEdit->insertPlainText(QStringLiteral("\t"));
            event->accept();
            return true;
        }
    }
    return TolvarEditorAbs::event(event);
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
    } else if (keepsKey(event)) {
        // A key of the text that the text edit left alone (Alt+Left,
        // Ctrl+Shift+Delete, Meta+Return) stays here with any modifier: it
        // never moves the grid around a cell or deletes its note.
        event->accept();
    } else if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        // A command key the text edit left alone (Ctrl+N in a grid cell)
        // is the owner's: it goes on to the widgets around the editor.
        event->ignore();
    }
    // Other keys stay here: they never move the grid or the window.
}

QVariant TolvarTextEditor::caretState()
{
    const QString text = m_textEdit->toPlainText();
    const QTextCursor cursor = m_textEdit->textCursor();
    return QVariantMap{{QStringLiteral("anchor"), ZCaretPlace(text, cursor.anchor()).toVariant()},
                       {QStringLiteral("position"), ZCaretPlace(text, cursor.position()).toVariant()},
                       {QStringLiteral("scroll"), m_textEdit->verticalScrollBar()->value()}};
}

// A block ends in one position of the document, as in its plain text a
// line ends in one character: offsets in the one are offsets in the other.
void TolvarTextEditor::restoreCaret(const QVariant& state)
{
    const QVariantMap map = state.toMap();
    const ZCaretPlace anchor = ZCaretPlace::fromVariant(map.value(QStringLiteral("anchor")));
    const ZCaretPlace position = ZCaretPlace::fromVariant(map.value(QStringLiteral("position")));
    if (!anchor.isValid() || !position.isValid())
        return;
    const QString text = m_textEdit->toPlainText();
    const int last = m_textEdit->document()->characterCount() - 1;
    QTextCursor cursor(m_textEdit->document());
    cursor.setPosition(qBound(0, anchor.offsetIn(text), last));
    cursor.setPosition(qBound(0, position.offsetIn(text), last), QTextCursor::KeepAnchor);
    // The place scrolled to first: the caret is then brought into sight
    // from there when it is out of it.
    m_textEdit->verticalScrollBar()->setValue(map.value(QStringLiteral("scroll")).toInt());
    m_textEdit->setTextCursor(cursor);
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

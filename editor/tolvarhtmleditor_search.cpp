// TolvarHtmlEditor: the search box, find and F3, and the editor's keys.
#include "tolvarhtmleditor.h"

#include "zdialogtheme.h"
#include "zsearchbox.h"
#include "zwebview.h"

#include <QCursor>
#include <QKeyEvent>
#include <QWebPage>

namespace {

// One last search for every HTML editor of the process: F3 in any of them
// repeats it.
struct LastSearch
{
    QString text;
    int flags = 0;
};

LastSearch& lastSearch()
{
    static LastSearch last;
    return last;
}

}

bool TolvarHtmlEditor::searchText(const QString& text, int flags)
{
    // Nothing to look for (F3 before any search, with nothing selected)
    // finds nothing: the page's find of an empty text would take the
    // selection away, and with it the caret the user types at.
    if (text.isEmpty())
        return false;
    return m_view->page()->findText(text, QWebPage::FindFlags(flags));
}

void TolvarHtmlEditor::doSearchText(const QString& text, int flags)
{
    LastSearch& last = lastSearch();
    if (!text.isEmpty()) {
        searchText(text, flags);
        last.text = text;
        last.flags = flags;
        return;
    }
    const QString selected = m_view->page()->selectedText();
    searchText(selected.isEmpty() ? last.text : selected, last.flags);
}

ZSearchBox* TolvarHtmlEditor::searchBox()
{
    if (!m_searchBox) {
        m_searchBox = new ZSearchBox;
        ZDialogTheme::apply(m_searchBox, false);
        connect(m_searchBox, &ZSearchBox::doSearchEvent, this, &TolvarHtmlEditor::doSearchText);
        // The box is a window of its own; it goes with the editor. Ctrl+S
        // there writes the note, as in the editor.
        connect(this, &QObject::destroyed, m_searchBox, &QObject::deleteLater);
        m_searchBox->addAction(saveAction());
    }
    return m_searchBox;
}

void TolvarHtmlEditor::onSearchAction()
{
    ZSearchBox* box = searchBox();
    box->setSearchText(m_view->page()->selectedText());
    box->move(QCursor::pos() - QPoint(80, 15));
    box->show();
    box->activateWindow();
    box->raise();
}

void TolvarHtmlEditor::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    if (event->key() == Qt::Key_F && ctrl) {
        onSearchAction();
        event->accept();
    } else if (event->key() == Qt::Key_F3) {
        doSearchText(QString(), 0);
        event->accept();
    } else if (event->key() == Qt::Key_V && ctrl && (mods & Qt::ShiftModifier)) {
        m_view->page()->triggerAction(QWebPage::PasteAndMatchStyle);
        event->accept();
    } else if (event->key() == Qt::Key_T && ctrl) {
        emit onThumbnailReq(m_userData);
        event->accept();
    } else if (keepsKey(event)) {
        // A key of the text that the page left alone (Alt+Delete, Alt+Left,
        // Ctrl+Shift+Return) stays here with any modifier: it never moves the
        // grid around a cell or deletes its note.
        event->accept();
    } else {
        // Other keys go on to the editor's owner.
        event->ignore();
    }
}

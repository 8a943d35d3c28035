// TolvarHtmlEditor: the formatting, insert, print, search and link commands
// behind the tool bar, and the editor's keys.
#include "tolvarhtmleditor.h"

#include "zwebview.h"

#include <QKeyEvent>
#include <QWebPage>

void TolvarHtmlEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_T && event->modifiers() == Qt::ControlModifier) {
        emit onThumbnailReq(m_userData);
        return;
    }
    TolvarEditorAbs::keyPressEvent(event);
}

bool TolvarHtmlEditor::searchText(const QString& text, int flags)
{
    return m_view->page()->findText(text, QWebPage::FindFlags(flags));
}

void TolvarHtmlEditor::onStatusMsg(const QString& text)
{
    emit statusChanged(text);
}

void TolvarHtmlEditor::onLinkMsg(const QString& link, const QString&, const QString&)
{
    emit statusChanged(link);
}

// Commands whose behaviour is still to come; the tool bar is wired to them.
void TolvarHtmlEditor::pasteText(const QString&) {}
void TolvarHtmlEditor::editSelectAll() {}
void TolvarHtmlEditor::styleParagraph() {}
void TolvarHtmlEditor::styleHeading1() {}
void TolvarHtmlEditor::styleHeading2() {}
void TolvarHtmlEditor::styleHeading3() {}
void TolvarHtmlEditor::styleHeading4() {}
void TolvarHtmlEditor::styleHeading5() {}
void TolvarHtmlEditor::styleHeading6() {}
void TolvarHtmlEditor::stylePreformatted() {}
void TolvarHtmlEditor::styleAddress() {}
void TolvarHtmlEditor::formatStrikeThrough() {}
void TolvarHtmlEditor::formatAlignLeft() {}
void TolvarHtmlEditor::formatAlignCenter() {}
void TolvarHtmlEditor::formatAlignRight() {}
void TolvarHtmlEditor::formatAlignJustify() {}
void TolvarHtmlEditor::formatIncreaseIndent() {}
void TolvarHtmlEditor::formatDecreaseIndent() {}
void TolvarHtmlEditor::formatNumberedList() {}
void TolvarHtmlEditor::formatBulletedList() {}
void TolvarHtmlEditor::formatFontName(const QString&) {}
void TolvarHtmlEditor::formatFontSize(const QModelIndex&) {}
void TolvarHtmlEditor::formatTextColor() {}
void TolvarHtmlEditor::formatBackgroundColor() {}
void TolvarHtmlEditor::insertGrab() {}
void TolvarHtmlEditor::createLink() {}
void TolvarHtmlEditor::openLink(const QUrl&) {}
void TolvarHtmlEditor::removeFormat() {}
void TolvarHtmlEditor::actPrint() {}
void TolvarHtmlEditor::actfilePrintPdf() {}
void TolvarHtmlEditor::enableResize() {}
void TolvarHtmlEditor::insertTable() {}
void TolvarHtmlEditor::onInserTable(int, int, const QString&) {}
void TolvarHtmlEditor::onInserTable(int, int) {}
void TolvarHtmlEditor::onSearchAction() {}
void TolvarHtmlEditor::doSearchText(const QString&, int) {}

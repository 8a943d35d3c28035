// TolvarHtmlEditor: the formatting commands behind the tool bar, fonts,
// colours, links, plain-text paste and the status texts.
#include "tolvarhtmleditor.h"

#include "zcolordialog.h"
#include "zdialogprovider.h"
#include "zscriptliteral.h"
#include "zwebview.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>

// Builds a one-line script and hands it to runEditScript, which runs it once the page has loaded.
// During a load this returns before the page has changed, so a caller can't read the effect back
// straight away. Both strings go in as quoted script literals, so a quote mark or backslash in a
// font name or pasted text can't end the literal early.
void TolvarHtmlEditor::execCommand(const QString& command, const QString& value)
{
    runEditScript(QStringLiteral("document.execCommand(%1, false, %2)")
                      .arg(ZScriptLiteral::quote(command), ZScriptLiteral::quote(value)));
}

// For commands that need no value, such as indent or justifyLeft; the page gets a bare null, not
// the text "null".
void TolvarHtmlEditor::execCommand(const QString& command)
{
    runEditScript(QStringLiteral("document.execCommand(%1, false, null)").arg(ZScriptLiteral::quote(command)));
}

// Asks the page at once, without waiting for a load as execCommand does. The answer is compared as
// text, so a script that yields no value counts as false.
bool TolvarHtmlEditor::queryCommandState(const QString& command)
{
    const QVariant result = m_view->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("document.queryCommandState(%1, false, null)").arg(ZScriptLiteral::quote(command)));
    return result.toString().simplified().toLower() == QLatin1String("true");
}

// Changes only the selection, not the markup, and goes to the page's own action instead of through
// runEditScript.
void TolvarHtmlEditor::editSelectAll()
{
    m_view->page()->triggerAction(QWebPage::SelectAll);
}

// formatBlock changes the whole block around the caret or selection, not just the chosen
// characters. The heading, preformatted and address styles work the same way and differ only in
// the tag name.
void TolvarHtmlEditor::styleParagraph()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("p"));
}

void TolvarHtmlEditor::styleHeading1()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("h1"));
}

void TolvarHtmlEditor::styleHeading2()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("h2"));
}

void TolvarHtmlEditor::styleHeading3()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("h3"));
}

void TolvarHtmlEditor::styleHeading4()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("h4"));
}

void TolvarHtmlEditor::styleHeading5()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("h5"));
}

void TolvarHtmlEditor::styleHeading6()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("h6"));
}

void TolvarHtmlEditor::stylePreformatted()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("pre"));
}

void TolvarHtmlEditor::styleAddress()
{
    execCommand(QStringLiteral("formatBlock"), QStringLiteral("address"));
}

// Works as a toggle: on text already struck through, the same command takes the line away.
void TolvarHtmlEditor::formatStrikeThrough()
{
    execCommand(QStringLiteral("strikeThrough"));
}

void TolvarHtmlEditor::formatAlignLeft()
{
    execCommand(QStringLiteral("justifyLeft"));
}

void TolvarHtmlEditor::formatAlignCenter()
{
    execCommand(QStringLiteral("justifyCenter"));
}

void TolvarHtmlEditor::formatAlignRight()
{
    execCommand(QStringLiteral("justifyRight"));
}

void TolvarHtmlEditor::formatAlignJustify()
{
    execCommand(QStringLiteral("justifyFull"));
}

void TolvarHtmlEditor::formatIncreaseIndent()
{
    execCommand(QStringLiteral("indent"));
}

void TolvarHtmlEditor::formatDecreaseIndent()
{
    execCommand(QStringLiteral("outdent"));
}

// A toggle as well: used inside a numbered list, it turns the items back into plain blocks.
void TolvarHtmlEditor::formatNumberedList()
{
    execCommand(QStringLiteral("insertOrderedList"));
}

void TolvarHtmlEditor::formatBulletedList()
{
    execCommand(QStringLiteral("insertUnorderedList"));
}

void TolvarHtmlEditor::formatFontName(const QString& family)
{
    execCommand(QStringLiteral("fontName"), family);
}

// The menu row, 0 to 6, is what the page gets, not the digit of the label.
void TolvarHtmlEditor::formatFontSize(const QModelIndex& index)
{
    execCommand(QStringLiteral("fontSize"), QString::number(index.row()));
}

void TolvarHtmlEditor::formatTextColor()
{
    const QColor colour = ZColorDialog::getColor(Qt::black, this, tr("Text Color"));
    // A cancelled dialog gives an invalid colour, and the text is left as it was.
    if (!colour.isValid())
        return;
    execCommand(QStringLiteral("foreColor"), colour.name());
}

// Pure black takes the highlight away.
void TolvarHtmlEditor::formatBackgroundColor()
{
    const QColor colour = ZColorDialog::getColor(Qt::white, this, tr("Background Color"));
    if (!colour.isValid())
        return;
    // name() has the form #rrggbb in lower case without alpha, so the comparison with black below
    // is an exact text match.
    const QString name = colour.name();
    execCommand(QStringLiteral("hiliteColor"),
                name == QLatin1String("#000000") ? QStringLiteral("transparent") : name);
}

// The highlight is set to transparent as a step of its own, so its removal does not depend on what
// RemoveFormat covers.
void TolvarHtmlEditor::removeFormat()
{
    m_view->page()->triggerAction(QWebPage::RemoveFormat);
    execCommand(QStringLiteral("hiliteColor"), QStringLiteral("transparent"));
}

// Tries the readings in order: an address with a scheme, an existing file, a host name without a
// scheme, then the answer as it stands. The first that fits wins, so "notes.txt" links to the file
// if there is one and is taken as a host name otherwise.
QUrl TolvarHtmlEditor::linkUrlFor(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    static const QRegularExpression schemed(QStringLiteral("^[a-zA-Z]+:.*$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Only letters directly before the first colon count as a scheme: "a.b:80" has none, because
    // the dot comes before the colon, and goes on to the host name case.
    const bool hasScheme = schemed.match(trimmed).hasMatch();
    if (hasScheme) {
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    // A relative name is looked up from the process's current directory and made absolute, so the
    // link doesn't depend on that directory later.
    if (!trimmed.isEmpty() && QFileInfo::exists(trimmed))
        return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
    if (!hasScheme && trimmed.contains(QLatin1Char('.'))) {
        // The part before the first dot picks the scheme: "ftp" in any letter case gives ftp,
        // everything else http.
        const QString prefix = trimmed.section(QLatin1Char('.'), 0, 0).toLower();
        const QString scheme = prefix == QLatin1String("ftp") ? QStringLiteral("ftp") : QStringLiteral("http");
        const QUrl url(scheme + QStringLiteral("://") + trimmed, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    // A single word without scheme or dot ends up here as a relative address; an empty answer
    // gives an invalid one.
    return QUrl(answer, QUrl::TolerantMode);
}

// Offers the clipboard's first address as the default. Cancelling, an empty answer or an invalid
// address leaves the page untouched.
void TolvarHtmlEditor::createLink()
{
    QString offered;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasUrls() && !data->urls().isEmpty())
        offered = data->urls().first().toString();

    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setWindowTitle(tr("Create link"));
    dialog.setLabelText(tr("Enter URL"));
    dialog.setTextValue(offered);
    if (ZDialogProvider::instance()->execDialog(&dialog) != QDialog::Accepted)
        return;
    const QString answer = dialog.textValue();
    if (answer.isEmpty())
        return;
    const QUrl url = linkUrlFor(answer);
    if (!url.isValid())
        return;
    // What is chosen becomes the link. With only a caret (or none: then at
    // the end of the note) the link comes in with its address as its text,
    // and the caret stands after it, so that what is typed next follows it.
    runEditScript(QStringLiteral("(function() {"
                                 "var s = window.getSelection();"
                                 "if (!s.rangeCount) {"
                                 "  var r = document.createRange(); r.selectNodeContents(document.body);"
                                 "  r.collapse(false); s.addRange(r); }"
                                 "var caret = s.isCollapsed;"
                                 "document.execCommand('createLink', false, %1);"
                                 "s = window.getSelection();"
                                 "if (caret && s.rangeCount) s.collapseToEnd();"
                                 "})()")
                      .arg(ZScriptLiteral::quote(url.toString())));
}

void TolvarHtmlEditor::pasteText(const QString& text)
{
    // Escaping must come before the replacements; done after them, it would turn the inserted
    // breaks and spaces into visible text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\r'), QStringLiteral("</br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("</br>"));
    // HTML collapses ordinary white space, so a tab becomes four non-breaking spaces.
    html.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    execCommand(QStringLiteral("insertHTML"), html);
}

void TolvarHtmlEditor::onStatusMsg(const QString& text)
{
    emit statusChanged(text);
}

// Only the address is shown; title and text are ignored. An empty link is passed on too, as an
// empty status text.
void TolvarHtmlEditor::onLinkMsg(const QString& link, const QString&, const QString&)
{
    emit statusChanged(link);
}


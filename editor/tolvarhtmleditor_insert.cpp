// TolvarHtmlEditor: the insert dialogs (picture, emoticon, ASCII art,
// phrase, animated picture, HTML code).
#include "tolvarhtmleditor.h"

#include "zasciidialog.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zemoticondialog.h"
#include "zgifdialog.h"
#include "zhtmldialog.h"
#include "znote.h"
#include "zphrasedialog.h"
#include "zpicdialog.h"
#include "zscriptliteral.h"
#include "zwebview.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QWebFrame>
#include <QWebPage>

// The text is inserted as markup, so plain text has to be converted before it comes here, as
// insertHtml does.
void TolvarHtmlEditor::insertMarkup(const QString& html)
{
    execCommand(QStringLiteral("insertHTML"), html);
}

void TolvarHtmlEditor::insertImage()
{
    ZPicDialog dialog;
    dialog.base = m_baseUrl;
    // The cast is unchecked: whatever is set as this editor's user data must be a ZNote or null.
    dialog.note = static_cast<ZNote*>(getUserData());
    ZDialogTheme::apply(&dialog, false);
    if (ZDialogProvider::instance()->execDialog(&dialog) <= 0)
        return;
    // An accepted dialog can still carry a failure; its text goes to the status line and the
    // result is then ignored.
    if (!dialog.failure.isEmpty()) {
        emit statusChanged(dialog.failure);
        return;
    }
    if (!dialog.result.isEmpty())
        execCommand(QStringLiteral("insertImage"), dialog.result);
}

// Shared by the emoticon, ASCII art and phrase dialogs, which differ only in the type passed in.
// The caller owns the dialog; a cancelled one or an empty value leaves the page alone.
void TolvarHtmlEditor::insertGridText(ZTextGridDialog& dialog)
{
    ZDialogTheme::apply(&dialog, false);
    if (ZDialogProvider::instance()->execDialog(&dialog) > 0 && !dialog.value.isEmpty())
        insertMarkup(dialog.value);
}

void TolvarHtmlEditor::insertEmoticon()
{
    ZEmoticonDialog dialog;
    insertGridText(dialog);
}

void TolvarHtmlEditor::insertAscii()
{
    ZAsciiDialog dialog;
    insertGridText(dialog);
}

void TolvarHtmlEditor::insertPhase()
{
    ZPhraseDialog dialog;
    insertGridText(dialog);
}

void TolvarHtmlEditor::insertGif()
{
    ZGifDialog dialog;
    ZDialogTheme::apply(&dialog, false);
    if (ZDialogProvider::instance()->execDialog(&dialog) <= 0 || dialog.value.isEmpty())
        return;
    // Nothing is put between the host and the value, so any separator must already be part of one
    // of them.
    execCommand(QStringLiteral("insertImage"), QStringLiteral("note://") + ZNote::noteResourceHost() + dialog.value);
}

void TolvarHtmlEditor::insertHtml()
{
    ZHtmlDialog dialog;
    ZDialogTheme::apply(&dialog, false);
    if (ZDialogProvider::instance()->execDialog(&dialog) <= 0)
        return;
    // The code is read as plain text, so typed tags arrive as characters, and toInsertedHtml turns
    // them into the markup that is inserted.
    const QString code = dialog.codeEdit()->document()->toPlainText();
    qDebug() << "HTML:" << code;
    const QString html = ZHtmlDialog::toInsertedHtml(code);
    qDebug() << "HTML:" << html;
    insertMarkup(html);
}

// TolvarHtmlEditor: tables appended to the note, and screen grabs put into
// the note's archive.
#include "tolvarhtmleditor.h"

#include "zdialogprovider.h"
#include "zhtmltabledialog.h"
#include "zlog.h"
#include "zpictureentryname.h"
#include "zregionselect.h"
#include "zscriptliteral.h"
#include "zwebview.h"
#include "zzipengine.h"

#include <QBuffer>
#include <QDateTime>
#include <QWebFrame>
#include <QWebPage>

void TolvarHtmlEditor::insertTable()
{
    auto* dialog = new ZHtmlTableDialog(this);
    ZDialogProvider::instance()->execDialog(dialog);
    dialog->deleteLater();
}

QString TolvarHtmlEditor::tableHtml(int rows, int columns, const QString& style)
{
    QString html = style.isEmpty() ? QStringLiteral("<table border=\"1\">")
                                   : QStringLiteral("<table ") + style + QStringLiteral(" >");
    for (int r = 0; r < rows; ++r) {
        html += QLatin1String("<tr>");
        for (int c = 0; c < columns; ++c)
            html += QLatin1String("<td>&nbsp;&nbsp;&nbsp;</td>");
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
    return html;
}

// The table goes in a new block at the end of the body, through the page's
// own editing, so that it can be undone and marks the note changed.
void TolvarHtmlEditor::onInserTable(int rows, int columns, const QString& style)
{
    rows = qMin(rows, int(MaxTableSide));
    columns = qMin(columns, int(MaxTableSide));
    if (rows <= 0 || columns <= 0)
        return;
    const QString id = QStringLiteral("tbl_%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString block = QStringLiteral("<div id=\"%1\">%2</div>").arg(id, tableHtml(rows, columns, style));
    const QString script = QStringLiteral(
        "(function(){var r=document.createRange();r.selectNodeContents(document.body);r.collapse(false);"
        "var s=window.getSelection();s.removeAllRanges();s.addRange(r);"
        "document.execCommand(\"insertHTML\", false, %1);})();").arg(ZScriptLiteral::quote(block));
    ZLOG_DEBUG() << "table script:" << script;
    runEditScript(script);
}

void TolvarHtmlEditor::onInserTable(int rows, int columns)
{
    onInserTable(rows, columns, QString());
}

void TolvarHtmlEditor::insertGrab()
{
    ZRegionSelect dialog;
    if (ZDialogProvider::instance()->execDialog(&dialog) != QDialog::Accepted)
        return;
    *m_lastGrab = dialog.selectedPixmap();
    insertPicture(*m_lastGrab, QString::number(QDateTime::currentDateTime().toSecsSinceEpoch()));
}

// The picture goes into the note's archive as PNG straight from memory, under
// a name no earlier picture of the note has, and then into the page.
bool TolvarHtmlEditor::insertPicture(const QPixmap& picture, const QString& baseName)
{
    const QString archive = ZZipEngine::archivePathOfLocation(m_baseUrl);
    QByteArray png;
    QBuffer buffer(&png);
    if (archive.isEmpty() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "png")) {
        ZLOG_WARN() << "picture not inserted, no note archive:" << m_baseUrl;
        emit statusChanged(tr("The picture could not be added to this note."));
        return false;
    }
    const QString name = ZPictureEntryName::uniqueInArchive(baseName, QStringLiteral("png"), m_baseUrl);
    if (!ZZipEngine::appendContentToZNF(m_baseUrl, png, name)) {
        ZLOG_WARN() << "picture not added to archive:" << archive << name;
        emit statusChanged(tr("The picture could not be added to this note."));
        return false;
    }
    execCommand(QStringLiteral("insertImage"), name);
    return true;
}

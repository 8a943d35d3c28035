#include "zlinkviewer.h"

#include "zdialogprovider.h"
#include "zextdata.h"
#include "zextwidget.h"
#include "zlog.h"
#include "znote.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zurlopener.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The kinds of links drawn, in the order of their boxes, with their icons.
struct LinkKind {
    uint type;
    const char* icon;
};
const LinkKind kKinds[] = {
    {ZEXTDATA_NOTELINK, "page"},
    {ZEXTDATA_FILELINK, "document-open"},
    {ZEXTDATA_WEBLINK, "document-link"},
};

} // namespace

ZLinkViewer::ZLinkViewer(QWidget* parent)
    : ZExtDataPanel(tr("Links"), 0, 100, parent)
{
}

void ZLinkViewer::reDrawLink()
{
    clearRows();
    for (const LinkKind& kind : kKinds) {
        QList<ZExtData*> ofKind;
        for (ZExtData* record : qAsConst(m_records)) {
            if (record->getType() == kind.type)
                ofKind << record;
        }
        if (ofKind.isEmpty())
            continue;
        auto* box = new QGroupBox;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        for (ZExtData* record : qAsConst(ofKind))
            layout->addWidget(makeRow(record, QLatin1String(kind.icon)));
        m_contentLayout->addWidget(box);
    }
}

void ZLinkViewer::addLinkUrl(const QUrl& url)
{
    ZNoteStore* store = targetStore(m_currentUid);
    if (!store || !url.isValid())
        return;
    ZExtData record;
    record.setSrc(m_currentUid);
    const QString text = url.toString();
    if (url.isLocalFile()) {
        record.setType(ZEXTDATA_FILELINK);
        record.setName(text.mid(text.lastIndexOf(QLatin1Char('/')) + 1));
        record.setDest(text);
    } else {
        record.setType(ZEXTDATA_WEBLINK);
        record.setName(url.host());
        record.setDest(splitParts(text).value(0));
    }
    if (!store->insertExtData(&record))
        ZLOG_WARN() << "link not stored:" << text;
}

// A note link opens its note in a centre tab; a file link opens an existing
// local file and a web link a web or mail address with the desktop's
// handler. Links may come from other machines: nothing else is opened.
void ZLinkViewer::onLinkActivated(const QString& link)
{
    if (link.startsWith(QLatin1String("note://"))) {
        const QString uid = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
        const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
        for (ZNoteStore* store : stores) {
            if (ZNote* note = store->loadNote(uid)) {
                ZNoteGuiBroker::getInstance()->openCenterTab(note, QString());
                return;
            }
        }
        // The linked note was deleted (here or on another copy): said, as
        // a missing linked file is.
        ZLOG_WARN() << "linked note not found:" << uid;
        ZDialogProvider::instance()->warning(this, tr("Open Link"),
                                             tr("The linked note cannot be opened: it is no longer stored in an "
                                                "open note store."),
                                             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QUrl url(link);
    if (url.isLocalFile()) {
        // A file that is gone, or that no program opens, is told.
        const QString file = QDir::toNativeSeparators(url.toLocalFile());
        QString why;
        if (!QFileInfo(url.toLocalFile()).isFile()) {
            ZLOG_WARN() << "linked file not found:" << url.toLocalFile();
            why = tr("The linked file cannot be opened: it is missing (%1).").arg(file);
        } else if (!ZUrlOpener::openUrl(url, {QStringLiteral("file")})) {
            ZLOG_WARN() << "linked file not opened:" << url.toLocalFile();
            why = tr("The linked file %1 was not opened: no program to open this kind of file was found.").arg(file);
        }
        if (!why.isEmpty())
            ZDialogProvider::instance()->warning(this, tr("Open Link"), why, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    ZUrlOpener::openUrl(url, ZUrlOpener::defaultSchemes() << QStringLiteral("ftp"));
}

void ZLinkViewer::addFromMime(const QMimeData* data)
{
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls())
            addLinkUrl(url);
    } else if (data->hasText()) {
        for (const QString& part : splitParts(data->text())) {
            const QUrl url(part);
            if (isPastedUrl(url))
                addLinkUrl(url);
        }
    }
}

void ZLinkViewer::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasImage()) {
        // Pictures are not links.
    } else if (data->hasHtml()) {
        ZLOG_DEBUG() << data->html();
    } else if (data->hasFormat(QStringLiteral("text/plain"))) {
        // Text proper: Qt 5's hasText() also answers true for bare URLs.
        ZLOG_DEBUG() << data->text();
        const QUrl url = QUrl::fromUserInput(data->text());
        if (url.isValid())
            addLinkUrl(url);
    } else if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        for (int i = 0; i < urls.size() && i < kMaxDroppedUrls; ++i)
            addLinkUrl(urls.at(i));
    } else {
        ZLOG_DEBUG() << tr("Cannot display data");
    }
    setBackgroundRole(QPalette::Window);
    event->acceptProposedAction();
}

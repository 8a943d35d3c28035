/*
 * Shows the attachments of the current note or category and takes in files and addresses from
 * browsing, pasting and dropping. A local file is first copied through ZAttachFiles and then
 * recorded; another address becomes a web link record. No record joins or leaves m_records here:
 * that happens in the inherited onExtDataAdded and onExtDataDeleted, which then schedule
 * reDrawLink. reDrawLink works out names that tell the rows apart and keeps them in m_shown, which
 * the row text, the rename check and the messages about unopened files read through shownName.
 */
#include "zattachviewer.h"

#include "zattachfiles.h"
#include "zdialogprovider.h"
#include "zextwidget.h"
#include "zextdata.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztipswidget.h"
#include "zurlopener.h"
#include "zwritefailure.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

// The base constructor has already put its clipboard action into m_pasteMenu, so Browse comes
// below it. The two 500s are the redraw delays in ms, after a new list and after a single change.
ZAttachViewer::ZAttachViewer(QWidget* parent)
    : ZExtDataPanel(tr("Attachment"), 500, 500, parent)
{
    m_browseAction = new QAction(tr("Browse"), this);
    connect(m_browseAction, &QAction::triggered, this, &ZAttachViewer::onBrowseClicked);
    m_pasteMenu->addAction(m_browseAction);
}

void ZAttachViewer::reDrawLink()
{
    clearRows();
    if (m_records.isEmpty())
        return;
    const QStringList names = shownNames(m_records);
    // The map must be filled before the rows are made: makeRow asks shownName for the text, and
    // that reads m_shown. Clearing it first drops the names of records no longer listed.
    m_shown.clear();
    for (int i = 0; i < m_records.size(); ++i)
        m_shown.insert(m_records.at(i)->getUid(), names.at(i));
    auto* box = new QGroupBox;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (ZExtData* record : qAsConst(m_records)) {
        // makeRow has already connected onCommitEdit, and slots run in the order they were
        // connected, so the record carries its new name before this redraw is asked for.
        ZExtWidget* row = makeRow(record, QStringLiteral("document-link"));
        // A new name may show like another row's: the rows are told apart again.
        connect(row, &ZExtWidget::commitEdit, this, [this]() { scheduleRedraw(0); });
        layout->addWidget(row);
    }
    m_contentLayout->addWidget(box);
}

// Works in two passes. Take three records named "a.txt" whose files are a.txt, a_1.txt and a.txt.
// The first pass adds the file where it differs from the name, giving "a.txt", "a.txt (a_1.txt)"
// and "a.txt". The second pass finds the third name already shown and makes it "a.txt (2)".
QStringList ZAttachViewer::shownNames(const QList<ZExtData*>& records)
{
    // Names that differ only in the form of their letters or in spaces
    // show alike.
    const auto looks = [](const QString& name) { return name.normalized(QString::NormalizationForm_C).simplified(); };
    QHash<QString, int> uses;
    for (ZExtData* record : records)
        ++uses[looks(record->getName())];
    QStringList names;
    for (ZExtData* record : records) {
        QString name = record->getName();
        if (uses.value(looks(name)) > 1) {
            const QString dest = record->getDest();
            const QString file = QUrl::fromPercentEncoding(dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
            if (looks(file) != looks(name))
                name += QStringLiteral(" (%1)").arg(file);
        }
        names << name;
    }
    // Records naming one file under one name.
    QSet<QString> taken;
    // The whole list is entered before numbering starts, so a number cannot collide with a name
    // further down: if another record is itself called "a.txt (2)", the repeated "a.txt" becomes
    // "a.txt (3)".
    for (const QString& name : qAsConst(names))
        taken.insert(looks(name));
    QSet<QString> shown;
    for (QString& name : names) {
        if (shown.contains(looks(name))) {
            QString numbered;
            for (int n = 2; numbered.isEmpty() || taken.contains(looks(numbered)); ++n)
                numbered = name + QStringLiteral(" (%1)").arg(n);
            name = numbered;
            taken.insert(looks(name));
        }
        shown.insert(looks(name));
    }
    return names;
}

// A record that came in after the last redraw has no entry in m_shown yet and answers with its own
// name.
QString ZAttachViewer::shownName(ZExtData* record) const
{
    return m_shown.value(record->getUid(), record->getName());
}

// The type test keeps out the web links that addLinkText stores with the same src.
bool ZAttachViewer::accepts(const ZExtData* record) const
{
    return ZExtDataPanel::accepts(record) && record->getType() == ZEXTDATA_ATTACHMENT;
}

// The file goes with its record, once the record is gone; a record naming no
// file of the store's attachments folder loses only the record.
void ZAttachViewer::deleteRecord(ZNoteStore* store, ZExtData* record)
{
    const QString dest = record->getDest();
    const QString file = ZAttachFiles::resolve(store, dest);
    // A failed delete returns before the file is touched, so a record that is still stored keeps
    // its file.
    if (!store->deleteExtData(record->getUid())) {
        ZWriteFailure::tell(this, tr("Delete"), tr("The attachment could not be deleted."));
        return;
    }
    if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file))
        ZLOG_WARN() << "attachment file not deleted:" << file;
    // Runs also when the file was already missing or could not be removed, since the record is
    // gone by then.
    if (!file.isEmpty())
        store->removeAttachFile(dest);
}

// Opens the file from the store that holds the clicked record (the current
// store when the record is not known here). A file that is gone, or that no
// program opens, is told.
void ZAttachViewer::onLinkActivated(const QString& link)
{
    if (!link.startsWith(QLatin1String("note://"))) {
        ZUrlOpener::openUrl(QUrl(link), ZUrlOpener::defaultSchemes() << QStringLiteral("ftp"));
        return;
    }
    ZNoteStore* store = nullptr;
    QString name;
    for (ZExtData* record : qAsConst(m_records)) {
        if (record->getDest() != link)
            continue;
        // The name is taken before the store is known, so a message can still use it when no open
        // store holds the record. The search then goes on, as another record may have the same
        // address.
        name = shownName(record);
        if ((store = storeOfRecord(record->getUid())))
            break;
    }
    ZNoteSession* session = ZNoteSession::getInstance();
    if (!store)
        store = session->getCurrStore() ? session->getCurrStore() : session->defaultStore;
    // resolve answers empty for a null store too, so having no store at all ends in the first
    // message below.
    const QString file = ZAttachFiles::resolve(store, link);
    if (name.isEmpty())
        name = file.isEmpty() ? link : QFileInfo(file).fileName();
    if (file.isEmpty()) {
        tellNotOpened(tr("The attachment \"%1\" cannot be opened: it names no file in the note store's "
                         "attachments.")
                          .arg(name));
        return;
    }
    if (!QFileInfo(file).isFile()) {
        ZLOG_WARN() << "attachment file not found:" << file;
        tellNotOpened(tr("The attachment \"%1\" cannot be opened: its file is missing (%2).")
                          .arg(name, QDir::toNativeSeparators(file)));
        return;
    }
    // Just the "file" scheme is allowed here, as resolve has already turned the address into a
    // local path.
    if (!ZUrlOpener::openUrl(QUrl::fromLocalFile(file), {QStringLiteral("file")})) {
        ZLOG_WARN() << "attachment not opened:" << file;
        tellNotOpened(tr("The attachment \"%1\" was not opened: no program to open this kind of file was "
                         "found. The file is %2.")
                          .arg(name, QDir::toNativeSeparators(file)));
    }
}

void ZAttachViewer::tellNotOpened(const QString& text)
{
    ZDialogProvider::instance()->warning(this, tr("Open Attachment"), text, QMessageBox::Ok, QMessageBox::Ok);
}

// A cancelled dialog gives an empty path, and nothing is attached.
void ZAttachViewer::onBrowseClicked()
{
    const QString filter = tr("Common Graphics (*.png *.jpg *.jpeg *.gif);;")
        + tr("Portable Network Graphics (PNG) (*.png);;") + tr("JPEG (*.jpg *.jpeg);;")
        + tr("Graphics Interchange Format (*.gif);;") + tr("All Files (*)");
    const QString path =
        ZDialogProvider::instance()->getOpenFileName(this, tr("Attach Local File..."), QString(), filter);
    if (!path.isEmpty() && QFileInfo::exists(path))
        attachLocalFile(path);
}

// The copy comes before the record because the record needs the name copyIn settled on: "a.txt"
// may have been stored as "a_1.txt". The store hears of the file through addAttachFile once the
// record is in. No row is added here; that is left to onExtDataAdded.
bool ZAttachViewer::attachLocalFile(const QString& path)
{
    ZNoteStore* store = targetStore(m_currentUid);
    if (!store)
        return false;
    const QString name = ZAttachFiles::copyIn(store, path);
    if (name.isEmpty()) {
        ZTipsWidget::showTips(tr("The file could not be attached: %1").arg(QFileInfo(path).fileName()), 3);
        return false;
    }
    ZExtData record;
    record.setType(ZEXTDATA_ATTACHMENT);
    record.setName(name);
    record.setSrc(m_currentUid);
    record.setDest(ZAttachFiles::dest(name));
    const QString copy = ZAttachFiles::folder(store) + QLatin1Char('/') + name;
    if (!store->insertExtData(&record)) {
        // Without a record nothing would ever remove the copy.
        QFile::remove(copy);
        ZTipsWidget::showTips(tr("The file could not be attached: %1").arg(QFileInfo(path).fileName()), 3);
        return false;
    }
    store->addAttachFile(copy);
    return true;
}

// The record is typed as a web link, which accepts() turns down, so no row for it appears in this
// box. A failed insert is logged but not shown to the user.
void ZAttachViewer::addLinkText(const QString& text)
{
    ZNoteStore* store = targetStore(m_currentUid);
    if (!store)
        return;
    ZExtData record;
    record.setType(ZEXTDATA_WEBLINK);
    record.setName(QUrl(text).host());
    record.setSrc(m_currentUid);
    record.setDest(splitParts(text).value(0));
    if (!store->insertExtData(&record))
        ZLOG_WARN() << "link not stored:" << text;
}

void ZAttachViewer::addUrl(const QUrl& url)
{
    if (url.isLocalFile())
        attachLocalFile(url.toLocalFile());
    else
        addLinkText(url.toString());
}

void ZAttachViewer::addFromMime(const QMimeData* data)
{
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls())
            addUrl(url);
    } else if (data->hasText()) {
        for (const QString& part : splitParts(data->text())) {
            const QUrl url(part);
            if (isPastedUrl(url))
                addUrl(url);
        }
    }
}

void ZAttachViewer::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasUrls()) {
        // URLs past the first kMaxDroppedUrls (32) are ignored: a drop of 40 adds the first 32.
        const QList<QUrl> urls = data->urls();
        for (int i = 0; i < urls.size() && i < kMaxDroppedUrls; ++i)
            addUrl(urls.at(i));
    } else if (data->hasImage()) {
        ZLOG_DEBUG() << tr("Cannot display hasImage");
    } else {
        ZLOG_DEBUG() << tr("Cannot display data");
    }
    // Qt sends no drag-leave event after a drop, so the highlight set in dragEnterEvent has to be
    // taken back here.
    setBackgroundRole(QPalette::Window);
    event->acceptProposedAction();
}

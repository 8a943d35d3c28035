#include "znotehistory.h"

#include "archive.h"
#include "tolvarhtmleditor.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znote.h"
#include "znotecelleditor.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsnapshotlistmodel.h"
#include "zstoreeditors.h"
#include "ztipswidget.h"
#include "ztoolbar.h"
#include "zunsavededits.h"
#include "zzipengine.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A body as the panes take it: text up to its first zero character.
QString bodyText(const QString& text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Whether a cached version is a regular file (a link is followed), the only
// kind that is read; anything else is logged.
bool isRegularVersion(const QString& path)
{
    if (QFileInfo(path).isFile())
        return true;
    ZLOG_WARN() << "older version is not a regular file, not read:" << path;
    return false;
}

} // namespace

ZNoteHistory::ZNoteHistory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("noteHistoryDialog"));
    mainLayout = new QGridLayout(this);
    setMinimumSize(800, 500);

    auto* currGroup = new QGroupBox(tr("Current Version"), this);
    auto* currLayout = new QVBoxLayout(currGroup);
    currEditor = new TolvarHtmlEditor(currGroup);
    currEditor->setObjectName(QStringLiteral("currentPane"));
    currLayout->addWidget(currEditor);
    mainLayout->addWidget(currGroup, 0, 0, 2, 1);

    auto* histGroup = new QGroupBox(tr("History Version"), this);
    auto* histLayout = new QVBoxLayout(histGroup);
    histEditor = new TolvarHtmlEditor(histGroup);
    histEditor->setObjectName(QStringLiteral("historyPane"));
    histLayout->addWidget(histEditor);
    mainLayout->addWidget(histGroup, 0, 1);

    listGroup = new QGroupBox(tr("Version List"), this);
    listLayout = new QGridLayout(listGroup);
    versionView = new QListView(listGroup);
    versionView->setObjectName(QStringLiteral("versionView"));
    versionView->setMinimumHeight(100);
    versionView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(versionView, 0, 0);
    mainLayout->addWidget(listGroup, 1, 1);

    replaceAct = new QAction(tr("Replace With"), this);
    replaceAct->setObjectName(QStringLiteral("actReplaceWith"));
    versionModel = new ZSnapshotListModel(4);
    versionModel->setParent(this);
    versionView->setModel(versionModel);
    versionView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panes compare versions, they do not edit: no tool bars.
    currEditor->enableAction(false);
    histEditor->enableAction(false);
    currEditor->toolBar()->hide();
    histEditor->toolBar()->hide();

    connect(versionView, &QListView::customContextMenuRequested, this, &ZNoteHistory::showSettingContextMenu);
    connect(versionView, &QListView::clicked, this, &ZNoteHistory::onListClicked);
    connect(replaceAct, &QAction::triggered, this, &ZNoteHistory::onReplaceWith);

    ZDialogTheme::apply(this, false);
}

ZNoteHistory::~ZNoteHistory()
{
    currEditor->deleteLater();
    histEditor->deleteLater();
}

void ZNoteHistory::setNote(ZNote* note)
{
    currNote = note;
    if (note)
        QTimer::singleShot(1, this, &ZNoteHistory::initListView);
}

void ZNoteHistory::setCompanion(ZNoteStoreCStorage* companion)
{
    m_companion = companion;
}

ZNoteStoreCStorage* ZNoteHistory::companion() const
{
    if (m_companion)
        return m_companion.data();
    ZNoteStore* store = currNote ? currNote->getStore() : nullptr;
    return store ? store->cloudStorage() : nullptr;
}

QString ZNoteHistory::versionFile(const QString& version) const
{
    ZNoteStore* store = currNote ? currNote->getStore() : nullptr;
    if (!store || version.isEmpty())
        return QString();
    return store->getStoreRootPath() + QStringLiteral("/cache/") + version + QLatin1Char('-') + currNote->getUid()
           + QStringLiteral(".znf");
}

void ZNoteHistory::applyStyle(TolvarHtmlEditor* pane)
{
    ZNoteCellEditor::applyPreviewStyle(pane, currNote.data());
}

void ZNoteHistory::initListView()
{
    ZNote* note = currNote.data();
    if (!note)
        return;
    currEditor->loadHtml(bodyText(note->getContent(true)), QUrl::fromUserInput(note->getContentResPath()));
    applyStyle(currEditor);

    versionModel->setList(QStringList());
    ZNoteStoreCStorage* cloud = companion();
    const QStringList names = cloud ? cloud->listSnapshot() : QStringList();
    versionModel->setList(names);
    versionView->reset();
    if (versionModel->rowCount() == 0)
        return;
    // The newest version is selected; the current row stays unset until
    // the user picks one.
    versionView->selectionModel()->select(versionModel->index(0, 0), QItemSelectionModel::ClearAndSelect);

    cloud->downloadNoteHistory(note->getUid(), versionModel->list());
    if (currNote != note)
        return;
    loadVersion(histEditor, versionModel->index(0, 0).data(ZItemRole).toString());
}

bool ZNoteHistory::loadVersion(TolvarHtmlEditor* pane, const QString& version)
{
    const QString path = versionFile(version);
    if (path.isEmpty())
        return false;
    if (!QFile::exists(path)) {
        ZLOG_WARN() << "file not exists:" << path;
        return false;
    }
    if (!isRegularVersion(path))
        return false;
    QByteArray bytes;
    // Read at most as much as an archive entry may hold in memory.
    const ZZipEngine::EntryRead read = ZZipEngine::readEntry(path, QStringLiteral("index.htm"), &bytes);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString page = read == ZZipEngine::EntryRead_TooLarge ? ZNote::tooLargeNotePage() : QString::fromUtf8(bytes);
    bytes.clear();
    pane->loadHtml(page, QUrl::fromLocalFile(path + QLatin1Char('/')));
    applyStyle(pane);
    if (pane == histEditor)
        m_shownVersion = version;
    return true;
}

void ZNoteHistory::onListClicked(const QModelIndex& index)
{
    const QString version = index.data(ZItemRole).toString();
    if (version.isEmpty())
        return;
    loadVersion(histEditor, version);
}

void ZNoteHistory::onReplaceWith()
{
    ZNote* note = currNote.data();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    const QString version = versionView->currentIndex().data(ZItemRole).toString();
    if (!store || version.isEmpty())
        return;
    const QString path = versionFile(version);
    if (!QFile::exists(path)) {
        ZLOG_WARN() << "file not exists:" << path;
        return;
    }
    // Only a regular file is read: a pipe or a device in a version's place
    // would keep the dialog waiting.
    if (!isRegularVersion(path)) {
        ZDialogProvider::instance()->warning(
            this, tr("Replace With"),
            tr("This older version is not a file that can be read and cannot replace the note. "
               "The note is left as it is."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // A version too large to read, or a damaged one, is refused before
    // anything of the note changes.
    if (ZNoteStore::isNoteArchiveTooLarge(path)) {
        ZLOG_WARN() << "older version is too large, note not replaced:" << path;
        ZDialogProvider::instance()->warning(
            this, tr("Replace With"),
            tr("The text of this older version is larger than %1 MB and cannot replace the note. "
               "The note is left as it is.")
                .arg(kavlo::Archive::maxEntrySize() >> 20),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!ZNoteStore::isWholeNoteArchive(path)) {
        ZLOG_WARN() << "older version is damaged, note not replaced:" << path;
        ZDialogProvider::instance()->warning(
            this, tr("Replace With"),
            tr("This older version is damaged and cannot replace the note. The note is left as it is."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Changes an open editor of the note holds and has not written are the
    // user's: asked first, they stay in the editor untouched unless the user
    // lets the older version replace them.
    QStringList unsaved;
    for (ZNoteCellEditor* frame : ZStoreEditors::showing(store, note->getUid())) {
        if (frame->hasUnsavedEdits())
            unsaved << frame->tabTitle();
    }
    if (!unsaved.isEmpty()) {
        const QPointer<ZNoteStore> heldStore(store);
        if (!ZUnsavedEdits::askReplace(this, unsaved))
            return;
        // The question ran an event loop: the note or its store may have
        // gone meanwhile.
        if (currNote.data() != note || !heldStore || note->getStore() != store)
            return;
    }
    if (!store->replaceNoteWith(note, path)) {
        ZLOG_WARN() << "note not replaced:" << path;
        ZTipsWidget::showTips(tr("The note could not be replaced."), 3);
        return;
    }
    // Every editor of the note then shows the restored version: a later
    // autosave cannot write over it.
    for (ZNoteCellEditor* frame : ZStoreEditors::showing(store, note->getUid()))
        frame->reload();
    loadVersion(currEditor, version);
}

void ZNoteHistory::showSettingContextMenu(const QPoint&)
{
    QMenu menu(this);
    menu.addAction(replaceAct);
    ZDialogProvider::instance()->execMenu(&menu, QCursor::pos());
}

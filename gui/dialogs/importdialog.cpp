/*
 * Gathers files and folders in a list, takes a destination category and imports the sources
 * through ZNoteImporter, drawing a thumbnail for the notes it reports. Start copies the list into
 * m_pendingSources; importNextSource takes one source per turn of the event loop until the queue
 * is empty, and finishImport then resets the buttons and reports. The importer's signals come back
 * during importFile and drive the progress bar. Stopping works by emptying the queue, while
 * m_inSource tells whether a source is still being worked on and must end first.
 */
#include "importdialog.h"

#include "tolvarhtmleditor.h"
#include "tolvartexteditor.h"
#include "zcatalogselectdialog.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zfilewriter.h"
#include "zimportinputhold.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znoteimporter.h"
#include "zpreviewrenderer.h"
#include "zscriptrunner.h"
#include "zscriptstopper.h"
#include "zthumbnaildialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Folder trees are entered at most this deep when sources are listed.
const int kMaxFolderDepth = 64;
// A line of a list file longer than this is no path.
const int kMaxListLineLength = 4096;
// A list file is read only up to this size.
const qint64 kMaxListFileBytes = 16 * 1024 * 1024;

// An action of the list's tool bar: the theme's icon, else the style's own.
QAction* listAction(const QString& text, const char* icon, QStyle::StandardPixmap fallback, QWidget* parent)
{
    auto* action = new QAction(QIcon::fromTheme(QLatin1String(icon), parent->style()->standardIcon(fallback)), text,
                               parent);
    action->setToolTip(text);
    return action;
}

} // namespace

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("importDialog"));
    initGui();
}

ImportDialog::~ImportDialog()
{
    // The importer is created without a parent, so it is freed here; it is null if neither
    // loadViewData nor Start ever ran.
    delete m_importer;
}

void ImportDialog::initGui()
{
    setMaximumHeight(450);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Left: the sources.
    auto* left = new QGroupBox(this);
    left->setMinimumWidth(220);
    auto* leftGrid = new QGridLayout(left);
    m_sourcePathEdit = new QLineEdit(left);
    auto* folderButton = new QPushButton(tr("Folder"), left);
    auto* fileButton = new QPushButton(tr("File"), left);
    leftGrid->addWidget(new QLabel(tr("Source Path"), left), 0, 0);
    leftGrid->addWidget(m_sourcePathEdit, 0, 1);
    leftGrid->addWidget(folderButton, 0, 2);
    leftGrid->addWidget(fileButton, 0, 3);

    m_optionsBox = new QGroupBox(left);
    auto* options = new QVBoxLayout(m_optionsBox);
    // Both options start checked. The first is read when a folder is added and again at Start; the
    // second only decides how a folder is listed.
    m_recursiveBox = new QCheckBox(tr("Recursive Child Dir"), m_optionsBox);
    m_recursiveBox->setChecked(true);
    m_keepStructureBox = new QCheckBox(tr("Remain Folder Structure"), m_optionsBox);
    m_keepStructureBox->setChecked(true);
    options->addWidget(m_recursiveBox);
    options->addWidget(m_keepStructureBox);
    leftGrid->addWidget(m_optionsBox, 1, 0, 1, 4);

    m_sourceList = new QListWidget(left);
    leftGrid->addWidget(m_sourceList, 2, 0, 1, 4);

    auto* listBar = new QToolBar(left);
    listBar->setIconSize(QSize(16, 16));
    listBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_deleteAction = listAction(tr("Delete Item"), "editor-delete", QStyle::SP_TrashIcon, left);
    m_clearAction = listAction(tr("Clear List"), "empty", QStyle::SP_DialogResetButton, left);
    m_loadListAction = listAction(tr("Load List"), "list-add", QStyle::SP_DialogOpenButton, left);
    m_saveListAction = listAction(tr("Save List"), "document-save", QStyle::SP_DialogSaveButton, left);
    listBar->addAction(m_deleteAction);
    listBar->addAction(m_clearAction);
    listBar->addAction(m_loadListAction);
    listBar->addAction(m_saveListAction);
    // The stretching empty label pushes the count to the right end of the bar.
    auto* spacer = new QLabel(listBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    listBar->addWidget(spacer);
    m_listCountLabel = new QLabel(QString(12, QLatin1Char(' ')), listBar);
    listBar->addWidget(m_listCountLabel);
    leftGrid->addWidget(listBar, 3, 0, 1, 4);
    row->addWidget(left);

    // Right: destination, progress and the preview renderer.
    auto* right = new QGroupBox(this);
    right->setMaximumWidth(420);
    auto* rightGrid = new QGridLayout(right);
    m_destinationLabel = new QLabel(right);
    // Named for the themes: the name keeps its own colours on a chip.
    m_destinationLabel->setObjectName(QStringLiteral("importDestination"));
    // onCatalogSelected fills this label with markup, an image and a styled name, so the plain
    // parts have to be escaped there.
    m_destinationLabel->setTextFormat(Qt::RichText);
    m_destinationLabel->setWordWrap(true);
    auto* browseButton = new QPushButton(tr("Browse"), right);
    rightGrid->addWidget(new QLabel(tr("Destination Path:"), right), 0, 0);
    rightGrid->addWidget(m_destinationLabel, 0, 1);
    rightGrid->addWidget(browseButton, 0, 2);

    auto* runGroup = new QGroupBox(right);
    auto* runLayout = new QVBoxLayout(runGroup);
    auto* buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignLeft);
    m_startButton = new QPushButton(tr("Start"), runGroup);
    // Start is turned on when a source is added. A missing destination does not disable it; the
    // click is ignored instead.
    m_startButton->setEnabled(false);
    m_stopButton = new QPushButton(tr("Stop"), runGroup);
    // Stop stays off until onImportNote turns it on with the first note of a run.
    m_stopButton->setEnabled(false);
    m_importCountLabel = new QLabel(tr("total:%1").arg(0), runGroup);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_importCountLabel);
    runLayout->addLayout(buttons);
    m_progressBar = new QProgressBar(runGroup);
    m_progressBar->setValue(0);
    runLayout->addWidget(m_progressBar);
    m_statusLabel = new QLabel(runGroup);
    m_statusLabel->setObjectName(QStringLiteral("importStatus"));
    m_statusLabel->setWordWrap(true);
    runLayout->addWidget(m_statusLabel);
    rightGrid->addWidget(runGroup, 1, 0, 1, 3);

    auto* pages = new QStackedLayout;
    m_textEditor = new TolvarTextEditor(right);
    m_htmlEditor = new TolvarHtmlEditor(right);
    // The casts give both pointers one common type, without which the braced list could not be
    // deduced.
    for (TolvarEditorAbs* editor : {static_cast<TolvarEditorAbs*>(m_textEditor), static_cast<TolvarEditorAbs*>(m_htmlEditor)}) {
        ZPreviewRenderer::setUpEditor(editor);
        pages->addWidget(editor);
    }
    // The previews are drawn where the user can watch them appear.
    pages->setCurrentWidget(m_htmlEditor);
    rightGrid->addLayout(pages, 2, 0, 1, 3);
    row->addWidget(right);

    connect(m_deleteAction, &QAction::triggered, this, &ImportDialog::onDeleteSrcFile);
    connect(m_clearAction, &QAction::triggered, this, &ImportDialog::onClearSrcFile);
    connect(m_loadListAction, &QAction::triggered, this, &ImportDialog::onLoadSrcFileList);
    connect(m_saveListAction, &QAction::triggered, this, &ImportDialog::onSaveSrcFileList);
    connect(folderButton, &QPushButton::clicked, this, &ImportDialog::onBrowseSrcDir);
    connect(fileButton, &QPushButton::clicked, this, &ImportDialog::onBrowseSrcFile);
    connect(m_sourceList, &QListWidget::itemDoubleClicked, this, &ImportDialog::onLeftListDoubleClicked);
    connect(m_startButton, &QPushButton::clicked, this, &ImportDialog::on_ApplyButton_clicked);
    connect(m_stopButton, &QPushButton::clicked, this, &ImportDialog::onStop);
    // A source's category script may be running when Stop is clicked: the
    // click only asks the run to end after that source.
    ZScriptStopper::takeClicksDuringRun(m_stopButton);
    // The runner is shared by the whole program, so this signal can also concern scripts of
    // others; the slot sorts those out.
    connect(ZScriptRunner::instance(), &ZScriptRunner::stopRequested, this, &ImportDialog::onScriptStopRequested);
    connect(browseButton, &QPushButton::clicked, this, &ImportDialog::onBrowseDest);
}

void ImportDialog::loadViewData(ZNoteCategory* category)
{
    // A null category keeps the destination chosen before. Start relies on this when it calls here
    // only to have an importer.
    if (category)
        onCatalogSelected(category);
    // Created once: connecting again would count each note twice.
    if (!m_importer) {
        m_importer = new ZNoteImporter;
        connect(m_importer, &ZNoteImporter::noteImported, this, &ImportDialog::onImportNote);
        connect(m_importer, &ZNoteImporter::importSkipped, this, &ImportDialog::onImportSkipped);
    }
}

void ImportDialog::insertSource(const QString& path)
{
    // New sources go to the top. A run starts at row 0, so the source added last is imported
    // first, and entries added as a, b, c stand as c, b, a.
    m_sourceList->insertItem(0, path);
}

void ImportDialog::updateListCount()
{
    m_listCountLabel->setText(tr("total:%1").arg(m_sourceList->count()));
}

// Returns the number of rows added; the chosen folder itself is depth 0.
int ImportDialog::addFile2List(const QFileInfo& folder, int flags)
{
    return addFolderEntries(folder, flags, 0);
}

int ImportDialog::addFolderEntries(const QFileInfo& folder, int flags, int depth)
{
    // With the structure kept, the folder is one row and is not looked into here, whatever
    // ListRecursive says; its files are found by the importer during the run.
    if (flags & ListKeepStructure) {
        insertSource(folder.absoluteFilePath());
        return 1;
    }
    // Depth 64 is still listed, depth 65 is logged and left out. The 0 returned lets the caller go
    // on with the folder's siblings.
    if (depth > kMaxFolderDepth) {
        ZLOG_WARN() << "folder too deep, not listed:" << folder.absoluteFilePath();
        return 0;
    }
    int count = 0;
    const QDir dir(folder.absoluteFilePath());
    // Files come before folders, each by name. Hidden entries are not asked for and so do not
    // appear.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // A note folder is listed as a single source and not entered, even without
            // ListRecursive.
            if (ZNoteImporter::isNoteFolder(entry)) {
                insertSource(entry.absoluteFilePath());
                ++count;
            } else if ((flags & ListRecursive) && !entry.isSymLink()) {
                // Linked folders are not entered: a link up the tree never ends.
                count += addFolderEntries(entry, flags, depth + 1);
            }
        } else if (ZNoteImporter::isImportable(entry.fileName())) {
            insertSource(entry.absoluteFilePath());
            ++count;
        }
    }
    return count;
}

void ImportDialog::onBrowseSrcDir()
{
    const QString folder = ZDialogProvider::instance()->getExistingDirectory(this, tr("Select Folder..."), QString());
    if (folder.isEmpty())
        return;
    m_sourcePathEdit->setText(folder);
    int flags = m_keepStructureBox->isChecked() ? ListKeepStructure : 0;
    if (m_recursiveBox->isChecked())
        flags |= ListRecursive;
    addFile2List(QFileInfo(folder), flags);
    // During a run Start stays off, though sources can still be added; finishImport turns it on
    // again if the list has rows.
    m_startButton->setEnabled(!m_importing);
    updateListCount();
}

void ImportDialog::onBrowseSrcFile()
{
    const QString file = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Open File..."), QString(),
        tr("TolvarNote-Files (*.znf);;HTML-Files (*.htm *.html);;TEXT-Files(*.txt );;All Files (*)"));
    if (file.isEmpty())
        return;
    m_startButton->setEnabled(!m_importing);
    insertSource(file);
    updateListCount();
}

void ImportDialog::onDeleteSrcFile()
{
    // The row is -1 when nothing is current. takeItem gives the item up to the caller, hence the
    // delete.
    const int row = m_sourceList->currentRow();
    if (row >= 0)
        delete m_sourceList->takeItem(row);
    if (m_sourceList->count() == 0)
        m_startButton->setEnabled(false);
    updateListCount();
}

void ImportDialog::onLeftListDoubleClicked(QListWidgetItem* item)
{
    // onDeleteSrcFile removes the current row, so the clicked item is made current first.
    if (item)
        m_sourceList->setCurrentItem(item);
    onDeleteSrcFile();
}

void ImportDialog::onClearSrcFile()
{
    // Only the list is emptied: a run under way works from its own copy of the paths and goes on.
    m_sourceList->clear();
    m_listCountLabel->setText(tr("total:%1").arg(0));
    m_startButton->setEnabled(false);
}

void ImportDialog::onSaveSrcFileList()
{
    const QString path = ZDialogProvider::instance()->getSaveFileName(this, tr("Save Note to..."), QString(), QString());
    if (path.isEmpty())
        return;
    // One path per line in UTF-8, in the order of the rows, as onLoadSrcFileList reads them.
    QByteArray text;
    for (int i = 0; i < m_sourceList->count(); ++i)
        text += m_sourceList->item(i)->text().toUtf8() + "\r\n";
    // On failure the old file stays, and the user is told.
    if (!ZFileWriter::writeFile(path, text)) {
        ZLOG_WARN() << "list file not written:" << path;
        ZDialogProvider::instance()->warning(this, tr("Save Note to..."),
                                             tr("The list could not be saved to %1.").arg(path), QMessageBox::Ok,
                                             QMessageBox::Ok);
    }
}

void ImportDialog::onLoadSrcFileList()
{
    const QString path = ZDialogProvider::instance()->getOpenFileName(this, tr("Open list file..."), QString(), QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    // Text mode turns the "\r\n" written by onSaveSrcFileList into plain line ends.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ZLOG_WARN() << "list file not read:" << path;
        return;
    }
    // A file of exactly 16777216 bytes is still read; one byte more is refused before any line is
    // taken.
    if (file.size() > kMaxListFileBytes) {
        ZLOG_WARN() << "list file too large, not read:" << path;
        return;
    }
    QTextStream in(&file);
    // Set before the first read, since the stream would otherwise decode with the system's codec
    // and spoil paths outside ASCII.
    in.setCodec("UTF-8");
    int added = 0;
    QString line;
    while (in.readLineInto(&line)) {
        // Skipped lines do not count towards MaxListEntries. Trimming is only for the test: a path
        // is inserted with its blanks as they stand in the file.
        if (line.trimmed().isEmpty() || line.size() > kMaxListLineLength)
            continue;
        // Counted before inserting, so exactly MaxListEntries paths get in and the next one ends
        // the loop.
        if (++added > MaxListEntries) {
            ZLOG_WARN() << "list file too long, rest ignored:" << path;
            break;
        }
        insertSource(line);
    }
    m_startButton->setEnabled(!m_importing && m_sourceList->count() > 0);
    updateListCount();
}

void ImportDialog::onBrowseDest()
{
    // The picker frees itself when closed. Its choice arrives through the signal, not as a result
    // of showDialog, so closing it without a choice leaves the destination as it was.
    auto* picker = new ZCatalogSelectDialog(this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ZCatalogSelectDialog::catalogSelected, this, &ImportDialog::onCatalogSelected);
    QString sheet;
    if (ZDialogTheme::mainWindowStyleSheet(&sheet))
        picker->setStyleSheet(sheet);
    ZDialogProvider::instance()->showDialog(picker);
}

void ImportDialog::onCatalogSelected(ZNoteCategory* category)
{
    if (!category)
        return;
    m_destination = category;
    // The style is a template with %1 where the name goes. One without that mark would drop the
    // name, so the bare "%1" takes its place.
    QString style = category->getStyle(QStringLiteral("category_display_style"));
    if (!style.contains(QLatin1String("%1")))
        style = QStringLiteral("%1");
    QString icon = category->getIcon();
    // The icon path stands in a single-quoted attribute: a quote would end the attribute early,
    // and angle brackets would break the tag.
    icon.remove(QLatin1Char('\'')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    const QString picture = icon.isEmpty() ? QString() : QStringLiteral("<img src='%1' >").arg(icon);
    // The name is escaped because the label reads markup: "A<B" goes in as "A&lt;B" and is shown
    // as typed.
    m_destinationLabel->setText(picture + style.arg(category->getName().toHtmlEscaped()));
}

void ImportDialog::on_ApplyButton_clicked()
{
    // A second start during a run would refill the queue that importNextSource is still emptying.
    if (!m_destination || m_importing)
        return;
    loadViewData(nullptr);
    const bool recursive = m_recursiveBox->isChecked();
    int total = 0;
    m_pendingSources.clear();
    m_skipped.clear();
    // Estimates the number of files for the progress bar and queues the paths in row order. The
    // estimate uses the same subfolder flag as the import, so both look at the same depth.
    for (int i = 0; i < m_sourceList->count(); ++i) {
        const QString path = m_sourceList->item(i)->text();
        QFileInfo info(path);
        total += m_importer->evalImportFileSum(info, recursive ? ZNoteImporter::ImportSubFolders : 0);
        m_pendingSources << path;
    }
    // Keeps a negative sum from becoming the maximum. A sum of 0 gives the range 0 to 0, which a
    // progress bar shows as busy until onImportNote raises it.
    m_progressBar->setRange(0, qMax(total, 0));
    m_progressBar->setValue(0);
    m_importFlags = recursive ? ZNoteImporter::ImportSubFolders : 0;
    m_importing = true;
    m_stopped = false;
    m_statusLabel->clear();
    m_startButton->setEnabled(false);
    // The first source waits for the event loop, so the disabled Start button and the reset bar
    // can be painted before the work begins.
    QTimer::singleShot(0, this, &ImportDialog::importNextSource);
}

void ImportDialog::importNextSource()
{
    // A call already posted when onStop finished the run arrives here and ends without effect.
    if (!m_importing)
        return;
    // The normal end of a run, and also the way out after stopAfterSource or hideEvent emptied the
    // queue. A destination lost on the way ends it as well, with the number of sources left in the
    // log.
    if (m_pendingSources.isEmpty() || !m_destination) {
        if (!m_destination && !m_pendingSources.isEmpty())
            ZLOG_WARN() << "import destination gone, sources left:" << m_pendingSources.size();
        finishImport();
        return;
    }
    QFileInfo info(m_pendingSources.takeFirst());
    int flags = m_importFlags;
    if (info.isDir())
        flags |= ZNoteImporter::ImportIntoCategory;
    // Tells onStop and onScriptStopRequested that importFile is on the stack. Without it a click
    // let through during the import would call finishImport and enable Start while the importer is
    // still working.
    m_inSource = true;
    {
        // A folder is one source of many files: the window answers between
        // them, so that Stop can end it after the file under way.
        std::unique_ptr<ZImportInputHold> hold;
        if (info.isDir())
            hold = std::make_unique<ZImportInputHold>(this, m_stopButton);
        // onImportNote reaches the hold through this pointer while importFile runs. It is set back
        // to null before the block ends, as the hold is destroyed there; for a single file it is
        // null throughout.
        m_inputHold = hold.get();
        m_importer->importFile(info, m_destination, flags);
        m_inputHold = nullptr;
    }
    m_inSource = false;
    // Stop and closing the window are taken between sources.
    QTimer::singleShot(0, this, &ImportDialog::importNextSource);
}

// A hide caused by the window system, such as minimising, is spontaneous and leaves the queue
// alone. After a real close the posted importNextSource still runs, finds nothing and calls
// finishImport, so noteImportDone is emitted all the same.
void ImportDialog::hideEvent(QHideEvent* event)
{
    // Closing the window ends a run before its next source; the source
    // under way (and its script) finishes.
    if (!event->spontaneous())
        m_pendingSources.clear();
    QDialog::hideEvent(event);
}

// The key is not passed on during a run, because QDialog would close the dialog on Escape.
void ImportDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape during a run stops it as Stop does: the dialog stays to say
    // how far the run came. Without a run it closes the dialog.
    if (m_importing && event->matches(QKeySequence::Cancel)) {
        onStop();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Between two sources the run can end at once. Inside a source, or while a script runs, finishing
// is left to the next importNextSource.
void ImportDialog::onStop()
{
    if (!m_importing)
        return;
    // Set before finishImport, which reads it to decide whether to write the line about the
    // stopped import.
    m_stopped = true;
    // A source under way (its script running, its previews letting events
    // through) is finished first; so is a script that let this click through.
    if (m_inSource || ZScriptRunner::instance()->isRunning()) {
        stopAfterSource();
        return;
    }
    m_pendingSources.clear();
    finishImport();
}

// Counts only while a source of this dialog is being imported; a stop asked for some other script
// does not end the run.
void ImportDialog::onScriptStopRequested()
{
    if (m_importing && m_inSource)
        stopAfterSource();
}

// Does not finish the run itself: once importFile returns, the posted importNextSource finds the
// queue empty and calls finishImport.
void ImportDialog::stopAfterSource()
{
    m_stopped = true;
    m_pendingSources.clear();
    // A folder is one source: it ends after the file under way.
    if (m_inSource)
        m_importer->stopAfterCurrentFile();
    // Keeps onImportNote from enabling the button again if another note arrives before the source
    // ends.
    m_stopping = true;
    m_stopButton->setText(tr("Stopping..."));
    m_stopButton->setEnabled(false);
}

// Each end of a run comes through here, whether completed, stopped, closed or without a
// destination. The flags and buttons are reset before the message about skipped sources is shown,
// and the signal goes out last.
void ImportDialog::finishImport()
{
    m_importing = false;
    m_stopping = false;
    m_pendingSources.clear();
    m_stopButton->setText(tr("Stop"));
    m_stopButton->setEnabled(false);
    m_startButton->setEnabled(m_sourceList->count() > 0);
    if (m_stopped) {
        m_stopped = false;
        // The bar's value is the number of notes reported and its maximum the estimate, so three
        // notes out of an estimated eight read "3 of 8".
        m_statusLabel->setText(tr("Import stopped: %1 of %2 files imported.")
                                   .arg(m_progressBar->value())
                                   .arg(m_progressBar->maximum()));
    }
    if (!m_skipped.isEmpty()) {
        // The first few by name; a long run's rest only by their number.
        const int shown = 10;
        // With 13 sources left out, the text names ten and ends with "... and 3 more."
        QString text = tr("Sources left out of the import: %1").arg(m_skipped.size());
        text += QLatin1Char('\n') + QStringList(m_skipped.mid(0, shown)).join(QLatin1Char('\n'));
        if (m_skipped.size() > shown)
            text += QLatin1Char('\n') + tr("... and %1 more.").arg(m_skipped.size() - shown);
        // Emptied once the text is built, so the next run does not report these again.
        m_skipped.clear();
        ZDialogProvider::instance()->warning(this, tr("Import"), text, QMessageBox::Ok, QMessageBox::Ok);
    }
    emit noteImportDone();
}

void ImportDialog::onImportSkipped(const QString& path, const QString& reason)
{
    // Only collected here: a message for each source would interrupt the run, so finishImport
    // shows them together.
    m_skipped << path + QStringLiteral(": ") + reason;
}

void ImportDialog::onImportNote(ZNote* note)
{
    // The bar's value serves as the counter of the run. With an estimate of 5, the sixth note
    // first raises the maximum to 6, because a progress bar ignores a value beyond its range.
    const int value = m_progressBar->value();
    m_importCountLabel->setText(tr("total:%1").arg(value + 1));
    // The count may pass an estimate made before the files changed.
    if (value + 1 > m_progressBar->maximum())
        m_progressBar->setMaximum(value + 1);
    m_progressBar->setValue(value + 1);
    // Stop becomes available with the first note and stays off once a stop has been asked for.
    m_stopButton->setEnabled(m_importing && !m_stopping);
    if (note)
        ZThumbnailDialog::thumbnailNote(note, m_textEditor, m_htmlEditor);
    // Comes last, when the count and the thumbnail are done: a Stop click let through here runs
    // onStop inside importFile, with m_inSource set. Only folder sources have a hold.
    if (m_inputHold)
        m_inputHold->letEventsThroughIfDue();
}

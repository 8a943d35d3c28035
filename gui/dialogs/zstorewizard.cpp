/*
 * Turns a template, a name and a folder into a store on disk. Edits in the fields and clicks in
 * the template table update the shared storePath and initSchema and switch Next or Finish on.
 * Leaving a page goes through refusal(), and onFinishWizard() asks it again before it makes
 * folders and database or accepts a store that is there. Both outcomes end in finishInitStore with
 * the path of the database file. Table rows are matched to ZStoreTemplate::listAll() by index
 * alone, so that list must keep its order while the wizard is open.
 */
#include "zstorewizard.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zstoredialogs.h"
#include "zstoretemplate.h"
#include "ztipswidget.h"
#include "zwizardpage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSettings>
#include <QWebView>

namespace {

// The category tree offers a new store once this is loaded.
const bool gStoreWizardRegistered = [] {
    // Runs once, as the initial value of the constant, so the maker is set without any call into
    // this code. The wizard is made with no parent, so no parent widget will delete it.
    ZStoreDialogs::setWizardMaker([]() -> QDialog* { return new ZStoreWizard(nullptr); });
    return true;
}();

QString language()
{
    // May be empty. dataFile() then turns to the system locale, while descriptionFile() looks for
    // desc_.html and falls back on desc.html.
    return ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
}

QString storeFileOf(const QString& folder)
{
    // This file marks a folder as a store: refusal() looks for it in the folders above the target,
    // onFinishWizard() in the target itself.
    return folder + QStringLiteral("/index.zns");
}

bool isOpen(const QString& file)
{
    // Both sides are made absolute before they are compared, since a store's file and the asked
    // one may be written differently.
    const QString wanted = QFileInfo(file).absoluteFilePath();
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        if (store && QFileInfo(store->getStoreFileFullName()).absoluteFilePath() == wanted)
            return true;
    }
    return false;
}

// The folders strictly above folder, nearest first.
QStringList foldersAbove(const QString& folder)
{
    QStringList above;
    QString dir = folder;
    // For /a/b/c this gives /a/b, /a and /. The top folder is its own parent, which ends the loop;
    // a relative path ends the same way at ".".
    for (;;) {
        const QString parent = QFileInfo(dir).path();
        if (parent == dir || parent.isEmpty())
            break;
        above << parent;
        dir = parent;
    }
    return above;
}

// The folders above target, as written and as the file system resolves
// them (a link on the way may lead into another folder).
QStringList foldersAboveResolved(const QString& target)
{
    QStringList above = foldersAbove(target);
    // The target usually does not exist yet, and canonicalFilePath() is empty for a missing path,
    // so the nearest existing folder is resolved instead. With /home/u/link leading to /data/s,
    // the target /home/u/link/new also yields /data/s, /data and /.
    QString existing = target;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (!canonical.isEmpty()) {
        // When the target itself exists, its resolved path is the target and not a folder above
        // it, so only its parents are added. Adding it would make refusal() turn down a folder
        // that holds a store already, which onFinishWizard() is to open.
        if (existing != target)
            above << canonical;
        above << foldersAbove(canonical);
    }
    above.removeDuplicates();
    return above;
}

// The folders of the list that do not exist yet.
QStringList missingFolders(const QStringList& folders)
{
    // Keeps the order it is given: onFinishWizard() passes inner folders first and relies on
    // getting them back that way.
    QStringList missing;
    for (const QString& folder : folders) {
        if (!QFileInfo::exists(folder))
            missing.append(folder);
    }
    return missing;
}

} // namespace

ZStoreWizard::ZStoreWizard(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("storeWizard"));
    initGui();
}

ZStoreWizard::~ZStoreWizard() = default;

void ZStoreWizard::initGui()
{
    resize(512, 334);
    // The early Finish button lets a template that is not custom be finished from the first page,
    // without the page of initial settings.
    setOptions(QWizard::HaveFinishButtonOnEarlyPages | QWizard::CancelButtonOnLeft | QWizard::HelpButtonOnRight);

    firstPage = new ZWizardPage(this);
    auto* grid = new QGridLayout(firstPage);
    templateTable = new QTableWidget(0, 1, firstPage);
    templateTable->setObjectName(QStringLiteral("templateTable"));
    templateTable->setColumnWidth(0, 200);
    templateTable->setFixedWidth(200);
    templateTable->horizontalHeader()->hide();
    templateTable->verticalHeader()->hide();
    templateTable->horizontalHeader()->setStretchLastSection(true);
    templateTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    templateTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    templateTable->setSelectionMode(QAbstractItemView::SingleSelection);
    templateTable->setIconSize(QSize(32, 32));
    connect(templateTable, &QTableWidget::cellClicked, this, &ZStoreWizard::onCellClicked);
    connect(templateTable, &QTableWidget::cellDoubleClicked, this, &ZStoreWizard::onCellDoubleClicked);
    previewView = new QWebView(firstPage);
    previewView->setObjectName(QStringLiteral("templatePreview"));
    // A template's description is a page from a file anyone may have made:
    // it is shown, never run.
    QWebSettings* web = previewView->settings();
    web->setAttribute(QWebSettings::JavascriptEnabled, false);
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    previewView->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(templateTable, 0, 0);
    grid->addWidget(previewView, 0, 1);

    auto* local = new QGroupBox(tr("Local Storage"), firstPage);
    auto* localGrid = new QGridLayout(local);
    localGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nameEdit = new QLineEdit(local);
    nameEdit->setObjectName(QStringLiteral("storeName"));
    pathEdit = new QLineEdit(local);
    pathEdit->setObjectName(QStringLiteral("storePath"));
    pathEdit->setMinimumWidth(280);
    auto* browse = new QToolButton(local);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setText(tr("Browse"));
    browse->setAutoRaise(true);
    connect(browse, &QToolButton::clicked, this, &ZStoreWizard::onBrowseLocalFile);
    localGrid->addWidget(new QLabel(tr("Store Name"), local), 0, 0);
    localGrid->addWidget(nameEdit, 0, 1);
    localGrid->addWidget(new QLabel(tr("Store Path"), local), 1, 0);
    localGrid->addWidget(pathEdit, 1, 1);
    localGrid->addWidget(browse, 1, 2);
    grid->addWidget(local, 1, 0, 1, 2);

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QString folder = settings.value(QStringLiteral("Settings/app.defaultDataPath")).toString();
    if (folder.isEmpty())
        folder = ZAppSettings::folderPath(ZAppSettings::UserData);
    pathEdit->setText(folder);
    nameEdit->setText(QString());
    // Connected after the first texts are set, so filling in the default folder does not count as
    // an edit and storePath stays empty until the user types or browses.
    connect(nameEdit, &QLineEdit::textChanged, this, &ZStoreWizard::onLocalFileChanged);
    connect(pathEdit, &QLineEdit::textChanged, this, &ZStoreWizard::onLocalFileChanged);
    addPage(firstPage);

    auto* secondPage = new QWizardPage(this);
    auto* secondLayout = new QVBoxLayout(secondPage);
    auto* initGroup = new QGroupBox(tr("Init Setting"), secondPage);
    auto* initGrid = new QGridLayout(initGroup);
    initGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // "&&" shows one ampersand: a single one would mark a shortcut letter.
    initSchemaBox = new QCheckBox(tr("Add Default Categories && Tags"), initGroup);
    initSchemaBox->setToolTip(tr("Add Default Categories & Tags"));
    initSchemaBox->setChecked(true);
    // Connected after setChecked(true) for the same reason: the box's first state must not pass
    // for a choice of the user.
    connect(initSchemaBox, &QCheckBox::stateChanged, this, &ZStoreWizard::onInitSchemaBoxChanged);
    initGrid->addWidget(initSchemaBox, 0, 0);
    secondLayout->addWidget(initGroup);
    addPage(secondPage);

    // Hangs on the click itself, not on the wizard being accepted, so the slot cannot take it for
    // granted that validateCurrentPage() agreed.
    connect(button(QWizard::FinishButton), &QAbstractButton::clicked, this, &ZStoreWizard::onFinishWizard);

    initSchema = false;
    storePath.clear();
    const QList<ZStoreTemplate*> all = ZStoreTemplate::listAll();
    templateTable->setRowCount(all.size());
    for (int row = 0; row < all.size(); ++row) {
        auto* item = new QTableWidgetItem(QIcon(all.at(row)->templeIcon), all.at(row)->templeName);
        templateTable->setItem(row, 0, item);
        templateTable->setRowHeight(row, 40);
    }
    if (!all.isEmpty()) {
        templateTable->setCurrentCell(0, 0);
        // Setting the current cell emits no cellClicked, so the slot is called by hand to load the
        // first description and take over that template's initSchema.
        onCellClicked(0, 0);
    }
    disableButtons();
}

void ZStoreWizard::initializePage(int id)
{
    disableButtons();
    QWizard::initializePage(id);
}

QString ZStoreWizard::storeName(const QString& typed)
{
    // The one place where blanks are cut: the checks, the folder name and the name written into
    // the database all go through it and so agree.
    return typed.trimmed();
}

bool ZStoreWizard::isForbiddenInName(QChar c)
{
    // Looks at single UTF-16 units. A character beyond the first 65536 arrives as two surrogates,
    // which have a category of their own and pass.
    const ushort u = c.unicode();
    // Controls (tabs, line breaks, escapes), line and paragraph separators,
    // and the marks, embeddings, overrides and isolates that reorder text:
    // a name holding them reads otherwise than the folder it makes.
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || u == 0x061c || u == 0x200e
           || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

QString ZStoreWizard::refusal(const QString& folder, const QString& typed)
{
    // Looks at the text as typed, before the blanks are cut: trimming would silently drop a tab or
    // line break at either end. The code is shown with at least four digits, so a tab reads
    // U+0009.
    for (const QChar c : typed) {
        if (isForbiddenInName(c)) {
            return tr("The store name cannot be used: it holds a control character (such as a tab or a line "
                      "break) or a character that changes the direction of the text (U+%1). Type the name "
                      "without it.")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        }
    }
    const QString name = storeName(typed);
    if (name.isEmpty())
        return tr("The store name cannot be used: it is empty or only blanks.");
    // The name becomes one folder name, which the file system bounds.
    const int bytes = name.toUtf8().size();
    // Counted in bytes, not letters: 128 times "é" is 256 bytes and is refused, though it is only
    // 128 characters long.
    if (bytes > MaxNameBytes) {
        return tr("The store name cannot be used: it is too long for a folder name (%1 bytes, at most %2). "
                  "Type a shorter name.")
            .arg(bytes)
            .arg(MaxNameBytes);
    }
    // "." and ".." are the folder itself and the one above it; more dots
    // make a folder the file manager does not show.
    if (name.count(QLatin1Char('.')) == name.size()) {
        // Reached by "." (one dot of one character) and "..." (three of three), but not by ".a"
        // (one of two). An empty name would match as well, zero of zero, which is why it is turned
        // away earlier.
        return tr("The store name %1 cannot be used: a name made only of dots names no folder of its own "
                  "(\".\" and \"..\" are the chosen folder and the one above it, and more dots make a "
                  "hidden folder). Type a name with letters or digits.")
            .arg(name);
    }
    // A "/" inside the name would make several folders, and one in front would make
    // absoluteFilePath() ignore the chosen folder altogether.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return tr("The store name %1 cannot be used: a store name names one folder, so it may not hold "
                  "\"/\" or \"\\\".")
            .arg(name);
    }
    // A relative folder would be taken from the folder the program was
    // started in, which the user neither sees nor chose.
    if (QDir::isRelativePath(folder)) {
        // "~" is no folder of its own here either; the example reads it as
        // the home folder.
        const bool tilde = folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/"));
        // Both "Notes" and "~/Notes" give the Notes folder in the home folder: for the second only
        // the "~" is cut, and cleanPath() folds the doubled slash.
        const QString example = QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + (tilde ? folder.mid(1) : folder));
        return tr("No note store can be made in %1: it is not a full path, and it would be taken from the "
                  "folder the program was started in. Type the folder from the top, for example %2, or "
                  "choose it with Browse.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(example));
    }
    // Cleaned so that a ".." in the folder is resolved before the parents are walked: /home/u/../v
    // with the name n becomes /home/v/n, and /home/u is not among its parents.
    const QString target = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    // The outer store would treat the new one as its own files (its cache
    // clean-up removes what it finds in cache/).
    QStringList roots;
    // Open stores are listed besides the search for index.zns, so that one whose database has
    // another file name is found too. Each root is kept as written and as resolved, to match
    // either form that foldersAboveResolved() gives.
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        if (!store)
            continue;
        const QString root = QFileInfo(store->getStoreFileFullName()).absolutePath();
        roots << QDir::cleanPath(root);
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (!canonical.isEmpty())
            roots << canonical;
    }
    // The target itself is not in the list. With a store in /n/a, the target /n/a/b is refused,
    // while /n/a passes and is opened as it is by onFinishWizard().
    for (const QString& above : foldersAboveResolved(target)) {
        if (QFileInfo(storeFileOf(above)).exists() || roots.contains(above)) {
            return tr("No note store can be made in %1: that folder is inside the note store in %2. "
                      "Choose a folder outside every note store.")
                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(above));
        }
    }
    return QString();
}

bool ZStoreWizard::validateCurrentPage()
{
    // Checks the first page's fields whichever page is showing, so Finish on the second page is
    // held to the same rules.
    const QString why = refusal(pathEdit->text(), nameEdit->text());
    if (!why.isEmpty()) {
        ZLOG_WARN() << "store location refused:" << pathEdit->text() << nameEdit->text();
        ZDialogProvider::instance()->warning(this, tr("New NoteStore"), why, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    return QWizard::validateCurrentPage();
}

void ZStoreWizard::disableButtons()
{
    // The counterpart of updateButtons(), which only switches on. A slot that changes the template
    // has to call this first, or a button meant for the previous template stays enabled.
    button(QWizard::NextButton)->setEnabled(false);
    button(QWizard::FinishButton)->setEnabled(false);
    firstPage->setComplete(false);
}

ZStoreTemplate* ZStoreWizard::currentTemplate() const
{
    // The row is -1 while nothing is selected; that and a row beyond the list give null, which
    // callers must expect.
    const int row = templateTable->currentRow();
    const QList<ZStoreTemplate*> all = ZStoreTemplate::listAll();
    return row >= 0 && row < all.size() ? all.at(row) : nullptr;
}

void ZStoreWizard::updateButtons()
{
    ZStoreTemplate* chosen = currentTemplate();
    // Leaves the buttons as they are when something is missing; it does not switch them off.
    if (!chosen || pathEdit->text().isEmpty() || storeName(nameEdit->text()).isEmpty())
        return;
    // A custom template goes on to the second page, where the box decides about the initial data.
    // For the others Finish is enabled right here, and the template's own initSchema holds.
    if (chosen->isCustom) {
        button(QWizard::NextButton)->setEnabled(true);
        firstPage->setComplete(true);
    } else {
        button(QWizard::FinishButton)->setEnabled(true);
    }
}

void ZStoreWizard::onLocalFileChanged(const QString&)
{
    // Rebuilt from both fields at each edit: /home/u and " Work " give /home/u/Work. Because of
    // the slash it is not empty after the first edit, even with both fields blank, so the buttons
    // have to depend on the fields and not on this path.
    storePath = pathEdit->text() + QLatin1Char('/') + storeName(nameEdit->text());
    if (pathEdit->text().isEmpty() || storeName(nameEdit->text()).isEmpty()) {
        disableButtons();
        return;
    }
    updateButtons();
}

QString ZStoreWizard::descriptionFile(const QString& templateFolder)
{
    // With the language "de" this is desc_de.html if the template has one, else desc.html, which
    // is returned without a look whether it exists.
    const QString localised = templateFolder + QStringLiteral("/desc_") + language() + QStringLiteral(".html");
    return QFile::exists(localised) ? localised : templateFolder + QStringLiteral("/desc.html");
}

void ZStoreWizard::showTemplate(int row)
{
    const QList<ZStoreTemplate*> all = ZStoreTemplate::listAll();
    if (row < 0 || row >= all.size())
        return;
    ZStoreTemplate* chosen = all.at(row);
    previewView->load(QUrl::fromLocalFile(descriptionFile(chosen->templePath)));
    updateButtons();
    initSchema = chosen->initSchema;
}

void ZStoreWizard::onCellClicked(int row, int)
{
    // Switched off first, since the template chosen before may have enabled Next where this one
    // needs Finish, or the other way round.
    disableButtons();
    showTemplate(row);
}

void ZStoreWizard::onCellDoubleClicked(int row, int)
{
    const QList<ZStoreTemplate*> all = ZStoreTemplate::listAll();
    if (row >= 0 && row < all.size())
        previewView->load(QUrl::fromLocalFile(descriptionFile(all.at(row)->templePath)));
    // A double click chooses the template just as a single click does; it does not move the wizard
    // on.
    disableButtons();
    if (row >= 0 && row < all.size()) {
        updateButtons();
        initSchema = all.at(row)->initSchema;
    }
}

void ZStoreWizard::onBrowseLocalFile()
{
    const QString folder = ZDialogProvider::instance()->getExistingDirectory(
        this, tr("Set NoteStore Folder"), ZAppSettings::folderPath(ZAppSettings::UserData));
    // The change of text reaches onLocalFileChanged(), which updates storePath and the buttons. An
    // empty answer keeps the folder that was typed.
    if (!folder.isEmpty())
        pathEdit->setText(folder);
}

void ZStoreWizard::onInitSchemaBoxChanged(int state)
{
    // A chosen template and a change of this box both write initSchema, and the later of the two
    // counts for dataFile().
    if (currentTemplate())
        initSchema = state > 0;
}

QString ZStoreWizard::dataFile() const
{
    ZStoreTemplate* chosen = currentTemplate();
    if (!initSchema || !chosen)
        return QString();
    // Without a language setting the system locale is used, whose name carries the country too:
    // de_DE looks for data_de_DE.sql. When no such file exists, data.sql is returned unchecked.
    QString lang = language();
    if (lang.isEmpty())
        lang = QLocale::system().name();
    const QString localised = chosen->templePath + QStringLiteral("/data_") + lang + QStringLiteral(".sql");
    return QFile::exists(localised) ? localised : chosen->templePath + QStringLiteral("/data.sql");
}

void ZStoreWizard::onFinishWizard()
{
    // Still empty when neither field was ever edited.
    if (storePath.isEmpty())
        return;
    // Refused before (the wizard stays open and has said why).
    if (!refusal(pathEdit->text(), nameEdit->text()).isEmpty())
        return;
    const QString file = storeFileOf(storePath);
    ZNoteSession* session = ZNoteSession::getInstance();
    // A store that is there already keeps what it holds: it is opened as it
    // is, never made new over its notes.
    if (QFile::exists(file) || isOpen(file)) {
        ZTipsWidget::showTips(tr("A note store exists in this folder already; it is opened as it is."), 3);
        emit finishInitStore(file);
        return;
    }
    // The folders the attempt makes, inner ones first.
    const QStringList madeFolders = missingFolders(
        {storePath + QStringLiteral("/notes"), storePath + QStringLiteral("/thumbnails"), storePath});
    // Must come after the list above is taken: once the folder is made it no longer counts as
    // missing, and a failed attempt would leave it behind.
    QDir().mkpath(storePath);
    const QString data = dataFile();
    ZNoteStore* store = session->createStore(file);
    // Evaluated from left to right, and the first failure skips the rest: the schema and the
    // initial data go in before initDb() is called on the file.
    if (!store || !store->initDBSchema(data, storeName(nameEdit->text())) || !store->initDb(file)) {
        ZLOG_WARN() << "create error:" << file;
        // The store is closed before its files are removed, and the pointer is not used after
        // this.
        if (store)
            session->closeStore(store);
        // What the failed attempt left is no store; the next try starts
        // clean. Only what it made goes, a folder only while empty.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        // rmdir() takes only empty folders, so notes and thumbnails have to go before the store
        // folder that holds them. Folders that existed before the attempt are not in the list and
        // stay.
        for (const QString& folder : madeFolders)
            QDir().rmdir(folder);
        ZTipsWidget::showTips(tr("The note store could not be created in %1.").arg(QDir::toNativeSeparators(storePath)),
                              3);
        return;
    }
    emit finishInitStore(file);
}

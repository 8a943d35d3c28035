#include "zcommonimporter.h"

#include "importdialog.h"
#include "zcompletedname.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zexactvariant.h"
#include "zlog.h"
#include "zmenumanager.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znoteguibroker.h"
#include "znoteimporter.h"
#include "ztabmetadata.h"
#include "zthumbnaildialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QScopedPointer>
#include <QTabWidget>
#include <QWidget>

namespace {

// Long work on the GUI thread shows the busy cursor while it runs.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QString askExportFolder()
{
    return ZDialogProvider::instance()->getExistingDirectory(nullptr, ZCommonImporter::tr("Export to..."), QString());
}

// The note the window shows: the one of the centre tab in front when that
// is a note's editor (opened from the list, a search result or a link),
// else the note list's current note.
ZNote* shownNote(QWidget* window)
{
    auto* tabs = window ? window->findChild<QTabWidget*>(QStringLiteral("centerTab")) : nullptr;
    const ZTabMetaData* meta = tabs ? ZTabMetaData::fromWidget(tabs->currentWidget()) : nullptr;
    if (meta && meta->getType() == ZTabMeta_ThingEditor) {
        // The note as its editor holds it, guarded: a note whose object
        // went while the tab kept an unsaved edit (its store closed or
        // replaced) is no note to export, and no other note stands in.
        if (auto* frame = qobject_cast<ZNoteCellEditor*>(meta->getWidget()))
            return frame->getNote();
        return zExactPointer<ZNote>(meta->getMetaData());
    }
    return ZNoteGuiBroker::getInstance()->getCurrNote();
}

// The most categories a message names one by one.
const int kNamedCategories = 5;

// Collects the categories an export left out, each with its reason.
class LeftOutCategories
{
public:
    explicit LeftOutCategories(ZNoteImporter* importer)
    {
        QObject::connect(importer, &ZNoteImporter::categoryNotExported,
                         [this](ZNoteCategory* category, const QString& folder) { add(category, folder); });
    }

    // The lines that name them ("" when none was left out).
    QString text() const
    {
        if (m_lines.isEmpty())
            return QString();
        QStringList shown = m_lines.mid(0, kNamedCategories);
        if (m_lines.size() > kNamedCategories)
            shown << ZCommonImporter::tr("%n more categories were left out for the same reasons.", nullptr,
                                         m_lines.size() - kNamedCategories);
        return QStringLiteral("\n\n") + shown.join(QLatin1Char('\n'));
    }

private:
    void add(ZNoteCategory* category, const QString& folder)
    {
        const QString name = category ? category->getName() : QString();
        const QFileInfo info(folder);
        // A category goes only into a folder it makes: one there already may
        // hold an earlier export or anything else.
        if (info.exists() || info.isSymLink())
            m_lines << ZCommonImporter::tr("The category \"%1\" was not exported: %2 exists already, and a category "
                                           "is exported only into a new folder of its own. Choose another folder, or "
                                           "move that one away.")
                           .arg(name, QDir::toNativeSeparators(folder));
        else
            m_lines << ZCommonImporter::tr("The category \"%1\" was not exported: its folder %2 could not be made.")
                           .arg(name, QDir::toNativeSeparators(folder));
    }

    QStringList m_lines;
};

} // namespace

ZCommonImporter::ZCommonImporter(QWidget* window) : QObject(nullptr), m_window(window)
{
    setObjectName(QStringLiteral("commonImporter"));
    initGui(window);
}

ZCommonImporter::~ZCommonImporter() = default;

void ZCommonImporter::initGui(QWidget* window)
{
    struct Row {
        const char* name;
        const char* text;
        const char* icon;
        void (ZCommonImporter::*slot)();
    };
    const Row rows[] = {
        {"actImportFromFs", QT_TR_NOOP("Import From FileSystem"), "import",
         &ZCommonImporter::onImportFromFs},
        {"actImportEverNote", QT_TR_NOOP("Import EverNote File"), "import",
         &ZCommonImporter::onImportEverNote},
        {"actExportCurrNote", QT_TR_NOOP("Export Current Note"), "export",
         &ZCommonImporter::onExportCurrNote},
        {"actExportCurrCategory", QT_TR_NOOP("Export Current category"), "export",
         &ZCommonImporter::onExportCurrCatalog},
        {"actExportCurrStore", QT_TR_NOOP("Export Current NoteStore"), "export",
         &ZCommonImporter::onExportCurrStore},
    };
    for (const Row& row : rows) {
        auto* action = new QAction(QIcon::fromTheme(QLatin1String(row.icon), QIcon()), tr(row.text), window);
        action->setObjectName(QLatin1String(row.name));
        connect(action, &QAction::triggered, this, row.slot);
        m_actions << action;
    }
    ZMenuManager* menus = ZMenuManager::getInstance();
    for (TolvarNote_Menu_t menu : {Menu_File, Menu_Share}) {
        for (QAction* action : actions())
            menus->addChildMenu(menu, action);
    }
}

QList<QAction*> ZCommonImporter::actions() const
{
    QList<QAction*> list;
    for (const QPointer<QAction>& action : m_actions) {
        if (action)
            list << action.data();
    }
    return list;
}

void ZCommonImporter::tellExportFailed(const QString& text)
{
    ZDialogProvider::instance()->warning(m_window.data(), tr("Export to..."), text, QMessageBox::Ok,
                                         QMessageBox::Ok);
}

void ZCommonImporter::onExportCurrStore()
{
    const QString folder = askExportFolder();
    if (folder.isEmpty())
        return;
    ZNoteCategory* category = ZNoteGuiBroker::getInstance()->getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store)
        return;
    ZNoteImporter importer;
    LeftOutCategories leftOut(&importer);
    int result = 0;
    {
        BusyCursor busy;
        result = importer.exportStore(store, folder, 20);
    }
    if (result < 0) {
        ZLOG_WARN() << "store export incomplete:" << folder;
        tellExportFailed(tr("The NoteStore could not be exported whole to %1.").arg(folder) + leftOut.text());
    }
}

void ZCommonImporter::onExportCurrCatalog()
{
    const QString folder = askExportFolder();
    if (folder.isEmpty())
        return;
    ZNoteImporter importer;
    LeftOutCategories leftOut(&importer);
    int result = 0;
    {
        BusyCursor busy;
        result = importer.exportNote(ZNoteGuiBroker::getInstance()->getCurrCategory(), folder, 17);
    }
    if (result < 0) {
        ZLOG_WARN() << "category export incomplete:" << folder;
        tellExportFailed(tr("The category could not be exported whole to %1.").arg(folder) + leftOut.text());
    }
}

void ZCommonImporter::onExportCurrNote()
{
    // Without a note there is nothing to name a file for.
    if (!shownNote(m_window.data())) {
        tellExportFailed(tr("No note is chosen. Choose a note in the note list, then export it."));
        return;
    }
    const QString filter = tr("TolvarNote Note File (*.znf);;HTML Files (*.htm)");
    QString chosen;
    const QString answered =
        ZDialogProvider::instance()->getSaveFileName(nullptr, tr("Export to..."), QString(), filter, &chosen);
    // A name typed without an ending takes the one of the chosen kind.
    const QString file = ZDialogProvider::withFilterEnding(answered, filter, chosen);
    if (file.isEmpty())
        return;
    ZNote* note = shownNote(m_window.data());
    if (!note) {
        tellExportFailed(tr("The note was not exported to %1: no note is chosen. Choose a note in the note "
                            "list, then export it.")
                             .arg(file));
        return;
    }
    if (!ZNoteImporter::isNoteExportTarget(file)) {
        ZLOG_WARN() << "note export refused, the name has no known ending:" << file;
        tellExportFailed(tr("The note was not exported to %1: a note is exported as a TolvarNote Note File "
                            "(ending in .znf) or as an HTML page (ending in .htm or .html). Choose a name "
                            "with one of these endings.")
                             .arg(file));
        return;
    }
    // What already has the name the ending made is replaced only when the
    // user agrees, as the dialog asks for the name it answered.
    if (!ZCompletedName::mayReplace(m_window.data(), tr("Export to..."), answered, file))
        return;
    ZNoteImporter importer;
    if (importer.exportTolvarNote(note, file) < 0) {
        ZLOG_WARN() << "note not exported:" << file;
        tellExportFailed(tr("The note could not be exported to %1.").arg(file));
    }
}

void ZCommonImporter::onImportEverNote()
{
    const QString file = ZDialogProvider::instance()->getOpenFileName(
        nullptr, tr("Open File..."), QString(), tr("EverNote Export-Files (*.enex);;All Files (*)"));
    if (file.isEmpty())
        return;
    ZNoteCategory* category = ZNoteGuiBroker::getInstance()->getCurrCategory();
    if (!category)
        return;
    int imported = 0;
    int skipped = 0;
    bool cut = false;
    QString reasons;
    int tasksKept = 0;
    int tasksLeftOut = 0;
    int result = 0;
    {
        BusyCursor busy;
        ZNoteImporter importer;
        connect(&importer, &ZNoteImporter::enexTasks, this, [&](int kept, int leftOut) {
            tasksKept = kept;
            tasksLeftOut = leftOut;
        });
        connect(&importer, &ZNoteImporter::enexImported, this,
                [&](int stored, int left, const QString& error, bool ended) {
                    imported = stored;
                    skipped = left;
                    reasons = error;
                    cut = ended;
                });
        result = importer.importEverNoteFile(file, category);
    }
    if (result < 0) {
        ZDialogProvider::instance()->warning(
            nullptr, tr("Import EverNote File"),
            tr("The file %1 could not be imported: it cannot be read, or its notes could not be stored.")
                .arg(QDir::toNativeSeparators(file)),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Tasks come in as lines of their notes: what of them was left out.
    QString tasks;
    if (tasksKept > 0)
        tasks += QLatin1Char('\n')
            + tr("Tasks kept as lines at the end of their notes, without their dates, reminders and flags: %1.")
                  .arg(tasksKept);
    if (tasksLeftOut > 0)
        tasks += QLatin1Char('\n')
            + tr("Tasks left out (more than %2 in one note, or a title longer than %3 characters): %1.")
                  .arg(tasksLeftOut)
                  .arg(ZNoteImporter::kMaxEnexTasks)
                  .arg(ZNoteImporter::kMaxEnexTaskTitle);
    if (cut) {
        // A file cut short: what came in, and that the rest is missing.
        ZDialogProvider::instance()->warning(
            nullptr, tr("Import EverNote File"),
            tr("The file %1 is cut short: it ends, or could not be read, before its last note. "
               "Notes imported: %2. Notes left out: %3.\n%4")
                    .arg(QDir::toNativeSeparators(file), QString::number(imported), QString::number(skipped),
                         reasons)
                + tasks,
            QMessageBox::Ok, QMessageBox::Ok);
    } else if (skipped > 0) {
        // Notes of the file that were left out are told, with the first reason.
        ZDialogProvider::instance()->warning(
            nullptr, tr("Import EverNote File"),
            tr("Notes left out of the import: %1\n%2").arg(skipped).arg(reasons) + tasks, QMessageBox::Ok,
            QMessageBox::Ok);
    } else if (imported == 0) {
        // Nothing came in and nothing was left out: the file holds no note
        // (or is no export at all, which the read error tells).
        ZDialogProvider::instance()->warning(
            nullptr, tr("Import EverNote File"),
            tr("The file %1 holds no notes: nothing was imported.").arg(QDir::toNativeSeparators(file))
                + (reasons.isEmpty() ? QString() : QLatin1Char('\n') + reasons),
            QMessageBox::Ok, QMessageBox::Ok);
    } else if (!tasks.isEmpty()) {
        ZDialogProvider::instance()->warning(nullptr, tr("Import EverNote File"),
                                             tr("Notes imported: %1.").arg(imported) + tasks, QMessageBox::Ok,
                                             QMessageBox::Ok);
    }
    // Only notes without a preview, the imported ones among them, get one;
    // the dialog leaves the keyboard where the user types.
    if (ZNoteStore* store = category->getStore())
        ZThumbnailDialog::showUnasked(store, nullptr);
    onImportDone();
}

void ZCommonImporter::onImportFromFs()
{
    auto* dialog = new ImportDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(tr("Import From Filesystem"));
    dialog->loadViewData(ZNoteGuiBroker::getInstance()->getCurrCategory());
    connect(dialog, &ImportDialog::noteImportDone, this, &ZCommonImporter::onImportDone);
    ZDialogTheme::apply(dialog, true);
    ZDialogProvider::instance()->showDialog(dialog);
}

void ZCommonImporter::onImportDone()
{
    // Imported sub folders are new categories: the window's tree shows them
    // at once (its slot, by name: other windows need not have one).
    if (auto* window = dynamic_cast<QObject*>(ZNoteGuiBroker::getInstance()->target)) {
        if (window->metaObject()->indexOfSlot("onCatalogRefresh()") >= 0)
            QMetaObject::invokeMethod(window, "onCatalogRefresh");
    }
}

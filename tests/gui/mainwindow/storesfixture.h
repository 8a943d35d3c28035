#ifndef STORESFIXTURE_H
#define STORESFIXTURE_H

#include "../../core/session/sessionfixture.h"
#include "../navigation/catalogfixture.h"
#include "archive.h"
#include "zappsettings.h"
#include "zaccountmanager.h"
#include "zmenumanager.h"
#include "znotemaingui.h"
#include "znotesession.h"

#include <QBoxLayout>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <functional>

// Main windows, store files and example archives for the tests of store
// loading and of the start-up.
namespace StoresFixture {

// A host window with the main window in it, its views built and its
// start-up scheduled, as the launcher makes them.
struct Window {
    Window()
    {
        // The menu registry serves one window per process; each window of a
        // test starts it afresh.
        ZMenuManager::getInstance()->initGui();
        host = new QMainWindow;
        auto* central = new QWidget(host);
        auto* layout = new QVBoxLayout(central);
        host->setCentralWidget(central);
        gui = new ZNoteMainGui(host, layout);
        gui->initDataView();
        host->resize(1000, 700);
    }
    ~Window()
    {
        delete gui;
        delete host;
    }
    QMainWindow* host = nullptr;
    QPointer<ZNoteMainGui> gui;
};

// Whether the start-up's first stage has run: the stores of the settings
// are open, the trees show them, the proxy and the tab buttons follow the
// settings, and the account manager (made in that stage) is in the window.
inline bool firstStageRun(const Window& win)
{
    return win.host->findChild<ZAccountManager*>() != nullptr;
}

// Shows the window and lets its staged start-up run; false when the window
// was not exposed.
inline bool showAfterStartUp(Window* win)
{
    win->host->show();
    if (!QTest::qWaitForWindowExposed(win->host))
        return false;
    QTest::qWait(700);
    return true;
}

// Makes a store <folder>/index.zns without opening it in the session.
inline QString makeStoreFile(const QString& folder)
{
    const QFileInfo info(folder);
    return SessionFixture::makeStore(info.path(), info.fileName());
}

// The navigation tests' modal-loop answers, with message boxes answered too.
class Dialogs : public CatalogFixture::Dialogs
{
public:
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        ++warnings;
        lastWarning = text;
        if (onWarning)
            onWarning();
        return warningAnswer;
    }
    // A save question is answered with saveFile ("" as cancelled).
    QString getSaveFileName(QWidget*, const QString& caption, const QString&, const QString&,
                            QString* selectedFilter) override
    {
        ++dialogRuns;
        captions << caption;
        if (selectedFilter)
            selectedFilter->clear();
        return saveFile;
    }
    QMessageBox::StandardButton warningAnswer = QMessageBox::No;
    // Runs while a warning is up.
    std::function<void()> onWarning;
    int warnings = 0;
    QString lastWarning;
    QString saveFile;
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Packs every file below folder into a zip at zipPath, entries relative.
inline bool packFolder(const QString& folder, const QString& zipPath)
{
    QDir().mkpath(QFileInfo(zipPath).path());
    kavlo::Archive archive(zipPath, kavlo::Archive::ZIP);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!archive.add(QDir(folder).relativeFilePath(path), readAll(path)))
            return false;
    }
    return archive.close();
}

// An example archive: a new store made in work, packed.
inline bool makeExampleZip(const QString& zipPath, const QString& work)
{
    const QString file = makeStoreFile(work);
    return !file.isEmpty() && packFolder(work, zipPath);
}

inline QStringList storeRows()
{
    return SessionFixture::storeFiles();
}

// Settings.ini listing just these store files, no default store.
inline void writeStoreRows(const QStringList& rows)
{
    SessionFixture::writeConfig(QString(), rows);
}

inline QStringList openStoreFiles()
{
    QStringList files;
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList)
        files << store->getStoreFileFullName();
    return files;
}

// A theme with the two note tab icons, "page" and "page_dirty", so that a
// test can tell them apart.
inline void installTabIconTheme(const QString& root)
{
    const QString folder = root + QStringLiteral("/testicons/16x16");
    QDir().mkpath(folder);
    QFile index(root + QStringLiteral("/testicons/index.theme"));
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=testicons\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
    index.close();
    for (const char* name : {"page", "page_dirty"}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    QIcon::setThemeSearchPaths(QStringList{root} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("testicons"));
}

} // namespace StoresFixture

#endif

#ifndef CATALOGFIXTURE_H
#define CATALOGFIXTURE_H

#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "zdialogprovider.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

// Stores for the navigation tests: real store databases in a temporary
// application folder, opened through the session so that their roots
// appear under the super category as in the program.
namespace CatalogFixture {

inline void initApp(const QTemporaryDir& dir)
{
    ZAppSettings::setAppDirPath(dir.path());
    TolvarNoteData::init();
}

// Makes a new store <dir>/<name>/index.zns and opens it in the session.
inline ZNoteStore* openNewStore(const QTemporaryDir& dir, const QString& name)
{
    const QString file = dir.path() + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    {
        ZNoteStore maker;
        if (!(maker.initDb(file) && maker.initDBSchema(QString()) && maker.initDb(file)))
            return nullptr;
        maker.closeDb();
    }
    ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
    if (store)
        store->loadDb();
    return store;
}

inline void closeAllStores()
{
    ZNoteSession* session = ZNoteSession::getInstance();
    const QList<ZNoteStore*> stores = session->storeList;
    for (ZNoteStore* store : stores)
        session->closeStore(store);
}

// A new ordinary category under the parent, stored.
inline ZNoteCategory* addCategory(ZNoteStore* store, ZNoteCategory* parent, const QString& name, int flag = 0)
{
    auto* category = new ZNoteCategory;
    category->setStore(store);
    category->setName(name);
    category->setFlag(flag);
    if (!store->insertCategory(category, parent))
        return nullptr;
    return category;
}

inline ZNote* addNote(ZNoteStore* store, ZNoteCategory* category, const QString& title)
{
    auto* note = new ZNote;
    note->setStore(store);
    note->setContentType(1);
    note->setName(title);
    note->setCategoryId(category->getUid());
    if (!store->insertNote(note, category, nullptr, true))
        return nullptr;
    store->updateCategoryNoteNum(category);
    return note;
}

// Answers modal loops at once: menus are recorded, dialogs get the answer
// of a function the test sets (by default rejected).
class Dialogs : public ZDialogProvider
{
public:
    Dialogs() { ZDialogProvider::setInstance(this); }
    ~Dialogs() override { ZDialogProvider::setInstance(nullptr); }

    QAction* execMenu(QMenu* menu, const QPoint&) override
    {
        menuTexts.clear();
        for (QAction* a : menu->actions())
            menuTexts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        ++menuRuns;
        return nullptr;
    }
    int execDialog(QDialog* dialog) override
    {
        ++dialogRuns;
        return answer ? answer(dialog) : int(QDialog::Rejected);
    }
    // A dialog shown without waiting is answered the same way and closed;
    // with keepShown it stays up, as the user sees it.
    void showDialog(QDialog* dialog) override
    {
        ++dialogRuns;
        if (keepShown) {
            dialog->show();
            return;
        }
        if (answer)
            answer(dialog);
        dialog->close();
    }

    QString getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString&) override
    {
        ++dialogRuns;
        captions << caption;
        lastDir = dir;
        return openFile;
    }

    QString getExistingDirectory(QWidget*, const QString& caption, const QString&) override
    {
        ++dialogRuns;
        captions << caption;
        return folder;
    }

    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        warnings << text;
        return warningAnswer;
    }

    QStringList menuTexts;
    QString openFile;
    QString folder;
    QString lastDir;
    QStringList captions;
    QStringList warnings;
    QMessageBox::StandardButton warningAnswer = QMessageBox::No;
    int menuRuns = 0;
    int dialogRuns = 0;
    bool keepShown = false;
    std::function<int(QDialog*)> answer;
};

} // namespace CatalogFixture

#endif

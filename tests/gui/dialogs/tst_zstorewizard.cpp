// The new store wizard over templates of a test application folder, and
// the store property page.
#include "../navigation/catalogfixture.h"
#include "shots.h"

#include "filesizelimit.h"

#include "zconfigstore.h"
#include "znotestorecstorage.h"
#include "zsettingstorepanel.h"
#include "zstoredialogs.h"
#include "zstoretemplate.h"
#include "zstorewizard.h"
#include "ztabwidget.h"
#include "ztipswidget.h"
#include "zwizardpage.h"

#include <QAbstractButton>
#include <QLayout>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScriptEngine>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using namespace CatalogFixture;

namespace {

// Writes text to path, first making the folders above it. An existing file is truncated, so a
// repeated call replaces rather than appends. A failing QVERIFY marks the test failed but returns
// from this helper only; the caller carries on.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Builds one INSERT for a template's data file. The name goes between single quotes as it is, so
// it must hold no quote itself. The uid is random, 17 bytes written as 34 hex digits, so thousands
// of rows can be joined without a clash. A line break ends each row.
QByteArray categoryRow(const QString& name)
{
    return "INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag], [noteNum]) VALUES "
           "(lower(hex(randomblob(17))), 'root_id', '"
           + name.toUtf8() + "', 2, 0, 0)\n";
}

// The template folders: "Plain" (finishes from the first page, no data)
// and "Custom" (leads to the second page, with data in two languages).
void makeTemplates()
{
    const QString root = ZAppSettings::folderPath(ZAppSettings::StoreTemplates);
    // isCustom decides which button the wizard offers: false lets Finish work on the first page,
    // true leads on through Next.
    writeFile(root + QStringLiteral("/plain/template.json"),
              "{\"templeName\":\"Plain\",\"templeIcon\":\"icon.png\",\"isCustom\":false,\"initSchema\":false}");
    writeFile(root + QStringLiteral("/plain/desc.html"), "<p>plain</p>");
    writeFile(root + QStringLiteral("/plain/data.sql"), categoryRow(QStringLiteral("PlainData")));
    writeFile(root + QStringLiteral("/custom/template.json"),
              "{\"templeName\":\"Custom\",\"templeIcon\":\"icon.png\",\"isCustom\":true,\"initSchema\":true}");
    writeFile(root + QStringLiteral("/custom/desc.html"), "<p>custom</p>");
    writeFile(root + QStringLiteral("/custom/data.sql"), categoryRow(QStringLiteral("General")));
    // Only "de" has a file of its own. Another language, such as "fr", has to fall back to
    // data.sql above, which is why the two files hold different category names.
    writeFile(root + QStringLiteral("/custom/data_de.sql"), categoryRow(QStringLiteral("Allgemein")));
}

// The index serves both as a position in listAll() and as a row of the wizard's table, so it
// relies on both having the same order. An unknown name gives -1.
int rowOf(const QString& name)
{
    const QList<ZStoreTemplate*> all = ZStoreTemplate::listAll();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i)->templeName == name)
            return i;
    }
    return -1;
}

// Chooses the template of that name, as a click on its row does.
void chooseTemplate(ZStoreWizard& wizard, const QString& name)
{
    const int row = rowOf(name);
    // Moving the current cell is not a click, so the click handler is called by hand afterwards,
    // with the same row.
    wizard.templates()->setCurrentCell(row, 0);
    wizard.onCellClicked(row, 0);
}

// Names of the store's categories of type 0, sorted so that a comparison does not depend on the
// order in which the store returns them.
QStringList categoryNames(ZNoteStore* store)
{
    QStringList names;
    for (ZNoteCategory* category : store->fetchCategoryByType(0))
        names << category->getName();
    names.sort();
    return names;
}

// Text of a tip among the top-level widgets, or an empty string if there is none. Qt gives that
// list no order by age, so with several tips the result could be any of them; cleanup() removes
// the old ones for this reason.
QString lastTip()
{
    QString text;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* tip = qobject_cast<ZTipsWidget*>(widget))
            text = tip->text();
    }
    return text;
}

// Message boxes answered and recorded.
class Warnings : public Dialogs
{
public:
    // Answers at once instead of opening a modal box, which would block the test inside the
    // click() that led to it. Only the message text is kept; title and buttons are dropped.
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        texts << text;
        return QMessageBox::Ok;
    }
    // In the order shown. Tests compare the size before they read first(), which must not be
    // called on an empty list.
    QStringList texts;
};

} // namespace

// The tests share one temporary folder and one set of templates for the whole run, so each works
// under folder or store names of its own. Open stores, tips and the chosen language do not outlast
// a test, because cleanup() runs after each function and each data row.
class TestZStoreWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initApp(m_dir);
        // Comes after initApp(), since the templates go into the folder that ZAppSettings names.
        makeTemplates();
        // Stops the run early if a template was not written or not recognised, as the other tests
        // look both up by name.
        QCOMPARE(ZStoreTemplate::listAll().size(), 2);
    }
    void cleanup()
    {
        // A test reads the tip it made, not one left by the test before.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<ZTipsWidget*>(widget))
                delete widget;
        }
        // Checks on the session's list of stores, such as the one that it is empty, count on no
        // store being left open by an earlier row.
        closeAllStores();
        // An invalid QVariant replaces what a test set, so that "de" or "zz" does not choose the
        // data file in the next test.
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), QVariant());
    }

    // In the path column, "-" means that the folder field is cleared and an empty string that its
    // default is kept. Finish and Next exclude each other, and the page counts as complete only
    // where Next is enabled: the plain template can finish although its page is not complete.
    void buttonStates_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<bool>("complete");
        QTest::newRow("plain, named") << "Plain" << "Work" << "" << false << true << false;
        QTest::newRow("custom, named") << "Custom" << "Work" << "" << true << false << true;
        QTest::newRow("custom, no name") << "Custom" << "" << "" << false << false << false;
        QTest::newRow("plain, no path") << "Plain" << "Work" << "-" << false << false << false;
        QTest::newRow("custom, no path") << "Custom" << "Work" << "-" << false << false << false;
    }
    void buttonStates()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, next);
        QFETCH(bool, finish);
        QFETCH(bool, complete);
        ZStoreWizard wizard;
        wizard.show();
        QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());
        QVERIFY(!wizard.button(QWizard::FinishButton)->isEnabled());
        QVERIFY(!wizard.templatePage()->isComplete());
        // The folder field starts with the user data folder, yet there is no store path until a
        // name is given.
        QCOMPARE(wizard.pathField()->text(), ZAppSettings::folderPath(ZAppSettings::UserData));
        QVERIFY(wizard.getStorePath().isEmpty());

        chooseTemplate(wizard, chosen);
        if (path == QLatin1String("-"))
            wizard.pathField()->clear();
        // QLineEdit signals a change only when the text differs. Setting "x" first makes sure that
        // the empty name of "custom, no name" also arrives as a change and the buttons are worked
        // out again.
        wizard.nameField()->setText(QStringLiteral("x"));
        wizard.nameField()->setText(name);
        QCOMPARE(wizard.button(QWizard::NextButton)->isEnabled(), next);
        QCOMPARE(wizard.button(QWizard::FinishButton)->isEnabled(), finish);
        QCOMPARE(wizard.templatePage()->isComplete(), complete);
        // With the name empty the expected path is the folder with a slash at its end, since
        // folder and name are simply joined. Rows that clear the folder are left out.
        if (path.isEmpty())
            QCOMPARE(wizard.getStorePath(), ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/') + name);
    }

    void finishRunsDataFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("boxTouched");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("de") << "de" << false << QStringList{QStringLiteral("Allgemein")};
        QTest::newRow("fr falls back") << "fr" << false << QStringList{QStringLiteral("General")};
        // The language is "de", which has a data file, so the empty result can only come from the
        // unchecked box.
        QTest::newRow("box unchecked") << "de" << true << QStringList();
    }
    // Finish makes the folder and the store, runs the data file the
    // language names and announces the store file.
    void finishRunsDataFile()
    {
        QFETCH(QString, language);
        QFETCH(bool, boxTouched);
        QFETCH(QStringList, categories);
        // Set before the wizard is built, so that the language holds from its first use.
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), language);
        ZStoreWizard wizard;
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Custom"));
        const QString parent = m_dir.filePath(QStringLiteral("made"));
        wizard.pathField()->setText(parent);
        // Gives each row a store folder of its own under "made"; for example "fr falls back"
        // becomes "Datafrfallsback". Otherwise a later row would meet the store of an earlier one
        // and nothing would be initialised.
        wizard.nameField()->setText(QStringLiteral("Data") + QString(QTest::currentDataTag()).remove(' '));
        // Follows from initSchema being true in the Custom template, before the box is touched.
        QVERIFY(wizard.isInitSchema());
        // Only this row walks to the second page, for the pictures. The others finish straight
        // from the first page, so the box has to work without its page having been visited.
        // Comparing with QLatin1String compares the text, not the pointers.
        if (QTest::currentDataTag() == QLatin1String("de")) {
            wizard.setWindowTitle(QStringLiteral("New NoteStore"));
            saveShot(&wizard, QStringLiteral("storewizard_template"));
            wizard.next();
            saveShot(&wizard, QStringLiteral("storewizard_init"));
        }
        if (boxTouched)
            wizard.schemaBox()->setChecked(false);
        wizard.onFinishWizard();
        QCOMPARE(finished.size(), 1);
        const QString file = wizard.getStorePath() + QStringLiteral("/index.zns");
        QCOMPARE(finished.first().first().toString(), file);
        QVERIFY(QFile::exists(file));
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
        QVERIFY(store);
        // The categories are read after loadDb(), from the store the session returns for the
        // announced file.
        store->loadDb();
        QCOMPARE(categoryNames(store), categories);
    }

    // A script reaches the new store by its name at once, as it reaches a
    // store opened from its file, and works on it.
    void finishedStoreReachesScripts()
    {
        ZStoreWizard wizard;
        chooseTemplate(wizard, QStringLiteral("Plain"));
        wizard.pathField()->setText(m_dir.filePath(QStringLiteral("scripted")));
        wizard.nameField()->setText(QStringLiteral("ScriptedStore"));
        wizard.onFinishWizard();
        const QString file = wizard.getStorePath() + QStringLiteral("/index.zns");
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
        QVERIFY(store);
        QVERIFY(store->loadDb());
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        // The typeof test keeps a missing global from raising a ReferenceError. Either way a store
        // that is not found yields 'none', which reads clearly in the failed comparison.
        const QScriptValue found = engine->evaluate(QStringLiteral(
            "typeof tolvarnotestore == 'undefined' || !tolvarnotestore['ScriptedStore'] ? 'none' "
            ": tolvarnotestore['ScriptedStore'].getStoreFileFullName()"));
        QCOMPARE(found.toString(), file);
        // The script must hold the very object the session holds, not a second one on the same
        // file.
        QCOMPARE(qobject_cast<ZNoteStore*>(engine->evaluate(QStringLiteral("tolvarnotestore['ScriptedStore']")).toQObject()),
                 store);
    }

    // The template's data does not fit on the disk (a file size limit
    // stands in for a full one): the store cannot be made, Finish says so,
    // announces nothing and leaves nothing of the attempt behind, so that a
    // later try starts afresh.
    void failedCreationLeavesNothing()
    {
        const QString folder = ZStoreTemplate::listAll().at(rowOf(QStringLiteral("Custom")))->templePath;
        const QString data = folder + QStringLiteral("/data_zz.sql");
        // 3000 rows with names of more than 200 characters come to over 600,000 bytes, far more
        // than the limit of 48 * 1024 = 49,152 bytes, so the failure comes while the data is being
        // stored and not at the first write.
        QByteArray rows;
        for (int i = 0; i < 3000; ++i)
            rows += categoryRow(QStringLiteral("Row %1 ").arg(i) + QString(200, QLatin1Char('x')));
        writeFile(data, rows);
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("zz"));
        ZStoreWizard wizard;
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Custom"));
        wizard.pathField()->setText(m_dir.filePath(QStringLiteral("full")));
        wizard.nameField()->setText(QStringLiteral("Full"));
        // Makes sure that the large file is the one to be run; with data.sql the store would hold
        // a single row and the test would prove nothing.
        QCOMPARE(wizard.dataFile(), data);
        {
            // The block keeps the limit to the Finish call alone. The data file is larger than the
            // limit and had to be written before it.
            FileSizeLimit limit(48 * 1024);
            QVERIFY(limit.ok());
            wizard.onFinishWizard();
        }
        // Removed before the checks, because a failing check returns at once and would leave the
        // file in the template folder shared by the other tests.
        QFile::remove(data);
        QCOMPARE(finished.size(), 0);
        QVERIFY2(lastTip().contains(QStringLiteral("could not be created")), qPrintable(lastTip()));
        QVERIFY(!ZNoteSession::getInstance()->findOpenStore(wizard.getStorePath() + QStringLiteral("/index.zns")));
        // On failure the message lists what was left in the folder, hidden files included.
        QVERIFY2(!QFileInfo::exists(wizard.getStorePath()),
                 qPrintable(QDir(wizard.getStorePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                .join(QLatin1Char(' '))));
    }

    // With app.language empty the data file follows the system's language.
    void dataFileSystemLanguage()
    {
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
        ZStoreWizard wizard;
        chooseTemplate(wizard, QStringLiteral("Custom"));
        const QString folder = ZStoreTemplate::listAll().at(rowOf(QStringLiteral("Custom")))->templePath;
        // The system's name carries the country as well, as in "de_DE", which asks for
        // data_de_DE.sql. The data_de.sql of the template does not match that, so the expected
        // file is data.sql unless such a file exists.
        const QString system = folder + QStringLiteral("/data_") + QLocale::system().name() + QStringLiteral(".sql");
        QCOMPARE(wizard.dataFile(), QFile::exists(system) ? system : folder + QStringLiteral("/data.sql"));
        QCOMPARE(ZStoreWizard::descriptionFile(folder), folder + QStringLiteral("/desc.html"));
        wizard.schemaBox()->setChecked(false);
        // With the box off there is no data file at all, whatever the language.
        QVERIFY(wizard.dataFile().isEmpty());
    }

    // A folder with a store already, or a store that is open, is announced
    // as it is and never initialised again.
    void existingTargetUntouched_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("on disk") << false;
        QTest::newRow("open") << true;
    }
    void existingTargetUntouched()
    {
        QFETCH(bool, open);
        const QString name = open ? QStringLiteral("OpenOne") : QStringLiteral("OnDisk");
        ZNoteStore* store = openNewStore(m_dir, name);
        QVERIFY(store);
        // The root id and the added category are the evidence: a second initialisation would show
        // in a changed id or in "Kept" being gone.
        const QString rootId = store->getSetting(QStringLiteral("root_id"));
        addCategory(store, store->getRootCategory(), QStringLiteral("Kept"));
        const QString file = store->getStoreFileFullName();
        // Closing leaves only the file for the wizard to find. From here on the store pointer is
        // not used again; the checks load the store anew.
        if (!open)
            ZNoteSession::getInstance()->closeStore(store);

        ZStoreWizard wizard;
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Plain"));
        wizard.pathField()->setText(m_dir.path());
        wizard.nameField()->setText(name);
        wizard.onFinishWizard();
        // The file is announced just as for a new store, so a listener can open it; only the tip
        // tells the user that it was there already.
        QCOMPARE(finished.size(), 1);
        QVERIFY(lastTip().contains(QStringLiteral("exists")));

        ZNoteStore* again = ZNoteSession::getInstance()->loadStore(file);
        QVERIFY(again);
        again->loadDb();
        QCOMPARE(again->getSetting(QStringLiteral("root_id")), rootId);
        QVERIFY(categoryNames(again).contains(QStringLiteral("Kept")));
    }

    // A store inside another store loses files to the outer one's clean-up;
    // a name that is no plain folder name puts the store elsewhere. Finish
    // says why and keeps the wizard open, and nothing is made.
    void refusedLocations_data()
    {
        // path is taken below the "nested" folder that the test sets up, name is typed as it
        // stands, and told is a part of the message that must appear.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        QTest::newRow("cache of a closed store") << "Outer" << "cache" << "inside the note store";
        QTest::newRow("notes of a closed store") << "Outer" << "notes" << "inside the note store";
        QTest::newRow("below notes") << "Outer/notes" << "Inner" << "inside the note store";
        QTest::newRow("cache of an open store") << "Opened" << "cache" << "inside the note store";
        // The link leads to Outer/cache, so link/Inner really lies inside the store although the
        // path as written does not show it.
        QTest::newRow("through a link") << "link" << "Inner" << "inside the note store";
        QTest::newRow("dot-dot") << "chosen" << ".." << "only of dots";
        QTest::newRow("a dot") << "chosen" << "." << "only of dots";
        QTest::newRow("three dots") << "chosen" << "..." << "only of dots";
        // The blanks do not hide the dots: the name is judged as if they were not there.
        QTest::newRow("five dots in blanks") << "chosen" << " ..... " << "only of dots";
        QTest::newRow("dot-dot, then a name") << "chosen" << "../Escaped" << "cannot be used";
        QTest::newRow("a sub-folder") << "chosen" << "sub/Store" << "cannot be used";
        QTest::newRow("a backslash") << "chosen" << "sub\\Store" << "cannot be used";
        QTest::newRow("a tab") << "chosen" << "My\tStore" << "control character";
        QTest::newRow("a line break") << "chosen" << "My\nStore" << "control character";
        // A tab at the start is refused and not trimmed away as a blank would be.
        QTest::newRow("a leading tab") << "chosen" << "\tStore" << "control character";
        QTest::newRow("an escape") << "chosen" << "My\x1bStore" << "control character";
        QTest::newRow("right-to-left override") << "chosen" << QString::fromUtf8("Work\u202Egnp.exe")
                                                << "U+202E";
        QTest::newRow("left-to-right isolate") << "chosen" << QString::fromUtf8("Work\u2066x") << "U+2066";
        QTest::newRow("right-to-left mark") << "chosen" << QString::fromUtf8("Work\u200F") << "U+200F";
        // One folder name holds at most 255 bytes.
        QTest::newRow("300 characters") << "chosen" << QString(300, QLatin1Char('s')) << "too long";
        // The limit counts bytes, not characters: this character takes three bytes in UTF-8, so 86
        // of them pass 255 although the name looks short.
        QTest::newRow("256 bytes in 86 characters") << "chosen" << QString(86, QChar(0x4E2D)) << "too long";
    }
    void refusedLocations()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, told);
        const QString base = m_dir.filePath(QStringLiteral("nested"));
        // The folders outlive a row, so they are made only by the first one that runs.
        if (!QFile::exists(base + QStringLiteral("/Outer/index.zns"))) {
            ZNoteStore* outer = openNewStore(m_dir, QStringLiteral("nested/Outer"));
            QVERIFY(outer);
            QVERIFY(QDir().mkpath(base + QStringLiteral("/Outer/cache")));
            // With Outer closed the refusal has to come from what lies on the disk, not from the
            // list of open stores.
            ZNoteSession::getInstance()->closeStore(outer);
            QVERIFY(QDir().mkpath(base + QStringLiteral("/chosen")));
            QVERIFY(QFile::link(base + QStringLiteral("/Outer/cache"), base + QStringLiteral("/link")));
        }
        // An open store, its file named otherwise than index.zns.
        const QString opened = base + QStringLiteral("/Opened");
        QVERIFY(QDir().mkpath(opened));
        const QString openedFile = opened + QStringLiteral("/other.zns");
        // Read before createStore(), so that only the row that first makes the file writes the
        // schema. Every row opens the store again, because cleanup() closed it.
        const bool made = QFile::exists(openedFile);
        ZNoteStore* open = ZNoteSession::getInstance()->createStore(openedFile);
        QVERIFY(open);
        if (!made)
            QVERIFY(open->initDBSchema() && open->initDb(openedFile));

        Warnings dialogs;
        ZStoreWizard wizard;
        wizard.show();
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Plain"));
        wizard.pathField()->setText(base + QLatin1Char('/') + path);
        wizard.nameField()->setText(name);
        // The button does not give the refusal away; it comes only with the click.
        QVERIFY(wizard.button(QWizard::FinishButton)->isEnabled());
        if (QTest::currentDataTag() == QLatin1String("cache of a closed store"))
            saveShot(&wizard, QStringLiteral("storewizard_refused"));
        wizard.button(QWizard::FinishButton)->click();

        QCOMPARE(dialogs.texts.size(), 1);
        QVERIFY2(dialogs.texts.first().contains(told), qPrintable(dialogs.texts.first()));
        QVERIFY(wizard.isVisible());
        // Rejected is also the value a QDialog starts with, so together with the visible window
        // this shows that the wizard was never accepted.
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QCOMPARE(finished.size(), 0);
        // cleanPath() resolves the dots: "chosen" with ".." gives the "nested" folder itself, and
        // that is where a store would have landed.
        const QString target = QDir::cleanPath(base + QLatin1Char('/') + path + QLatin1Char('/') + name);
        QVERIFY(!QFile::exists(target + QStringLiteral("/index.zns")));
        QVERIFY(!QFile::exists(QDir::cleanPath(base + QStringLiteral("/Escaped"))));
        // Looking into Outer must not leave it open in the session either.
        QCOMPARE(ZNoteSession::getInstance()->storeList, QList<ZNoteStore*>{open});
    }

    // A folder that is no full path would put the store below the folder
    // the program was started in: Finish refuses it, says so with the
    // folder from the home folder as an example, and makes nothing.
    void relativeLocationsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("example");
        QTest::newRow("a bare name") << "Notes" << "Notes";
        QTest::newRow("below the working folder") << "./Notes/Work" << "Notes/Work";
        // The dots are kept and resolved from the home folder, so the example lies beside it: from
        // /home/me it is /home/Notes. The tilde below stands for the home folder itself and drops
        // out.
        QTest::newRow("above the working folder") << "../Notes" << "../Notes";
        QTest::newRow("home written as a tilde") << "~/Notes" << "Notes";
    }
    void relativeLocationsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, example);
        // Two levels deep, so that a store made through "../Notes" would still lie under
        // "working", where the listing at the end finds it.
        const QString working = m_dir.filePath(QStringLiteral("working/started-here"));
        QVERIFY(QDir().mkpath(working));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working));
        Warnings dialogs;
        ZStoreWizard wizard;
        wizard.show();
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Plain"));
        wizard.pathField()->setText(path);
        wizard.nameField()->setText(QStringLiteral("Relative"));
        QVERIFY(wizard.button(QWizard::FinishButton)->isEnabled());
        wizard.button(QWizard::FinishButton)->click();
        // Put back before the checks that follow, since a failing one returns at once and the
        // later tests would run in the wrong folder.
        QDir::setCurrent(before);

        QCOMPARE(dialogs.texts.size(), 1);
        QVERIFY2(dialogs.texts.first().contains(QStringLiteral("not a full path")), qPrintable(dialogs.texts.first()));
        const QString shown = QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + example);
        QVERIFY2(dialogs.texts.first().contains(shown), qPrintable(dialogs.texts.first()));
        QVERIFY(wizard.isVisible());
        QCOMPARE(finished.size(), 0);
        QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
        QDirIterator made(m_dir.filePath(QStringLiteral("working")), QDir::AllEntries | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        QStringList left;
        while (made.hasNext())
            left << made.next();
        // The folder made above must be the only entry; any file or folder made by the wizard
        // would add one.
        QCOMPARE(left, QStringList{working});
    }

    // Blanks around a name are not part of it; a name of blanks only is no
    // name.
    void namesTrimmed()
    {
        Warnings dialogs;
        ZStoreWizard wizard;
        wizard.show();
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Plain"));
        const QString folder = m_dir.filePath(QStringLiteral("trimmed"));
        wizard.pathField()->setText(folder);
        wizard.nameField()->setText(QStringLiteral("   "));
        QVERIFY(!wizard.button(QWizard::FinishButton)->isEnabled());
        QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());
        // The check behind Finish refuses the name as well, so the rule does not rest on the
        // disabled button alone.
        QVERIFY(!ZStoreWizard::refusal(folder, QStringLiteral("   ")).isEmpty());

        wizard.nameField()->setText(QStringLiteral("  Work Notes "));
        QCOMPARE(wizard.getStorePath(), folder + QStringLiteral("/Work Notes"));
        QVERIFY(wizard.button(QWizard::FinishButton)->isEnabled());
        wizard.button(QWizard::FinishButton)->click();
        QVERIFY2(dialogs.texts.isEmpty(), qPrintable(dialogs.texts.join(QLatin1Char('\n'))));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), folder + QStringLiteral("/Work Notes/index.zns"));
        // Compares the name on the disk, where blanks left at either end would show.
        QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Work Notes"});
    }

    // Beside a store, and in a folder whose name only holds dots, a store is
    // made.
    void acceptedLocations_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("beside the store") << "Beside";
        QTest::newRow("dots in the name") << "my..notes";
        // Just at the limit, as each of these letters takes one byte; the refused names go beyond
        // it.
        QTest::newRow("255 characters") << QString(255, QLatin1Char('n'));
    }
    void acceptedLocations()
    {
        QFETCH(QString, name);
        // Made by the first row and left open for it; in the later rows it is closed, so both
        // cases are covered.
        if (!QFile::exists(m_dir.filePath(QStringLiteral("besides/Outer/index.zns"))))
            QVERIFY(openNewStore(m_dir, QStringLiteral("besides/Outer")));
        Warnings dialogs;
        ZStoreWizard wizard;
        wizard.show();
        QSignalSpy finished(&wizard, &ZStoreWizard::finishInitStore);
        chooseTemplate(wizard, QStringLiteral("Plain"));
        wizard.pathField()->setText(m_dir.filePath(QStringLiteral("besides")));
        wizard.nameField()->setText(name);
        wizard.button(QWizard::FinishButton)->click();
        QVERIFY2(dialogs.texts.isEmpty(), qPrintable(dialogs.texts.join(QLatin1Char('\n'))));
        QCOMPARE(finished.size(), 1);
        // The counterpart to the refusals, after which the wizard stays open.
        QVERIFY(!wizard.isVisible());
        const QString file = m_dir.filePath(QStringLiteral("besides/") + name + QStringLiteral("/index.zns"));
        QVERIFY(QFile::exists(file));
        // The store is called by the name typed, and its default category
        // is one it has.
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
        QVERIFY(store && store->loadDb());
        QCOMPARE(store->getSetting(QStringLiteral("root_name")), name);
        QCOMPARE(store->getRootCategory()->getName(), name);
        QVERIFY(store->loadCategory(store->getSetting(QStringLiteral("default_category_id")), true));
    }

    void registered()
    {
        QVERIFY(ZStoreDialogs::hasWizard());
        QScopedPointer<QDialog> wizard(ZStoreDialogs::createWizard());
        // The caller gets a plain QDialog, so the cast shows which class stands behind it. The
        // scoped pointer owns the wizard and deletes it.
        QVERIFY(qobject_cast<ZStoreWizard*>(wizard.data()));
        QVERIFY(ZStoreDialogs::hasPropertyPage());
    }

    // Counts leave out the trash and the categories with flags; the version
    // list reads as the companion knows it.
    void propertyCounts()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Counted"));
        QVERIFY(store);
        ZNoteCategory* root = store->getRootCategory();
        ZNoteCategory* work = addCategory(store, root, QStringLiteral("Work"));
        QVERIFY(work);
        QVERIFY(addCategory(store, work, QStringLiteral("Plans")));
        // Neither flagged category may count, nor does the root: Work and Plans give 2. Of the
        // three notes, the deleted one drops out, which also leaves 2.
        QVERIFY(addCategory(store, root, QStringLiteral("Shortcut"), ZCATEGORY_VIRTUAL));
        QVERIFY(addCategory(store, root, QStringLiteral("Locked"), ZCATEGORY_LOCKED));
        QVERIFY(addNote(store, work, QStringLiteral("a")));
        QVERIFY(addNote(store, work, QStringLiteral("b")));
        ZNote* gone = addNote(store, work, QStringLiteral("c"));
        QVERIFY(gone && store->deleteNote(gone));
        ZNoteStoreCStorage* companion = store->cloudStorage();
        QVERIFY(companion);
        // Set before the page is made, so that it finds these values when it shows the store.
        companion->lastVer = 9;
        companion->verHistory = {3, 5, 9};

        QScopedPointer<QWidget> made(ZStoreDialogs::createPropertyPage(store));
        auto* page = qobject_cast<ZConfigStore*>(made.data());
        QVERIFY(page);
        page->resize(640, 760);
        saveShot(page, QStringLiteral("storeproperty"));
        QCOMPARE(page->noteStore(), store);
        QCOMPARE(page->storeNameText(), QStringLiteral("Counted"));
        QCOMPARE(page->categoryCountText(), QStringLiteral("2"));
        QCOMPARE(page->noteCountText(), QStringLiteral("2"));
        QCOMPARE(page->lastVersionText(), QStringLiteral("9"));
        QCOMPARE(page->versionListText(), QStringLiteral("[3,5,9]"));
        // The page may show the path with the platform's own separators, so they are turned back
        // before comparing.
        QCOMPARE(QDir::fromNativeSeparators(page->storagePathText()), store->getStoreRootPath());
        QCOMPARE(page->settingPanel()->noteStore(), store);
        QCOMPARE(page->settingPanel()->layout()->contentsMargins().left(), 0);

        QCOMPARE(ZConfigStore::versionListOf({7}), QStringLiteral("[7]"));
        QCOMPARE(ZConfigStore::versionListOf({}), QStringLiteral("[]"));
        ZConfigStore empty;
        // The page has to bear having no store: the list reads as empty and onOK() must return
        // without one.
        empty.setNoteStore(nullptr);
        QCOMPARE(empty.versionListText(), QStringLiteral("[]"));
        empty.onOK();
    }

    // Apply saves the panel; Close closes the centre tab showing the page.
    void propertyApplyAndClose()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Applied"));
        QVERIFY(store);
        ZTabWidget tabs;
        // A second tab, so that the count can show that only the page's tab went.
        tabs.addTab(new QWidget, QStringLiteral("notes"));
        auto* page = new ZConfigStore;
        page->setNoteStore(store);
        tabs.addTab(page, QStringLiteral("NoteStore Property"));
        tabs.setCurrentWidget(page);
        page->settingPanel()->rootNameEdit()->setText(QStringLiteral("Renamed"));
        page->findChild<QToolButton*>(QStringLiteral("applyButton"))->click();
        QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("Renamed"));
        QSignalSpy closed(&tabs, &ZTabWidget::tabClosed);
        // An edit after Apply, to show that Close drops what was not applied: the stored name is
        // still "Renamed" at the end.
        page->settingPanel()->rootNameEdit()->setText(QStringLiteral("Not saved"));
        page->findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("Renamed"));
        // Closing takes the tab out but leaves the page alive, so the test deletes it. Deleting a
        // child also removes it from its parent, so nothing is deleted twice.
        delete page;
    }

private:
    // Lives as long as the test object, so what one row makes is still there for the next; the
    // folder is removed from the disk at the end.
    QTemporaryDir m_dir;
};

// The class with Q_OBJECT stands in this source file and not in a header, so the moc output has to
// be included after it.
QTEST_MAIN(TestZStoreWizard)
#include "tst_zstorewizard.moc"

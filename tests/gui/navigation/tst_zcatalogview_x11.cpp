/*
 * Shows two stores in a ZCatalogView and checks painting, clicks, menus, renaming in place and a
 * branch of 1000 categories. initTestCase builds the stores and the view once and the test
 * functions share them, so what one does to the tree is still there for the next. Qt Test runs
 * them in the order of declaration: storesStylesAndMarks opens the store rows that the click test
 * then hits, and editorOnF2 renames Work to Office for good.
 */
#include "catalogfixture.h"
#include "fakemaingui.h"
#include "zcatalogview.h"
#include "zhtmllabeleditor.h"
#include "zlineeditor.h"
#include "zitemroles.h"
#include "znotecatalogtreemodel.h"
#include "znotestoretestaccess.h"
#include "ztreeview.h"
#include "zuid.h"

#include <QSqlQuery>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace CatalogFixture;

namespace {

// A small icon theme with the marks and tool bar pictures the view asks for,
// so the pictures show them whatever the desktop's theme holds.
void writeIconTheme(const QString& root)
{
    // A theme is found by its directory name below a search path, so "harness" must match the name
    // passed to QIcon::setThemeName in initTestCase.
    const QString dir = root + "/harness/22x22/actions";
    QDir().mkpath(dir);
    QFile index(root + "/harness/index.theme");
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=harness\nDirectories=22x22/actions\n\n"
                "[22x22/actions]\nSize=22\nType=Fixed\n");
    index.close();
    const struct { const char* name; QColor colour; const char* letter; } icons[] = {
        {"root", QColor("#2563EB"), "R"},     {"lock", QColor("#DC2626"), "L"},
        {"virtual", QColor("#7C3AED"), "V"},  {"shotcut", QColor("#059669"), "S"},
        {"addchild", QColor("#3B82F6"), "+"}, {"favorite", QColor("#F59E0B"), "*"},
        {"preferences", QColor("#6B7280"), "="}, {"color_background", QColor("#FDE047"), "B"},
        {"color_foreground", QColor("#EF4444"), "A"}};
    for (const auto& icon : icons) {
        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared first. The disc spans 1.5 to 20.5,
        // leaving 1.5 pixels free on each side of the 22 pixel square.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(icon.colour.darker(140));
        p.setBrush(icon.colour);
        p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, QString::fromLatin1(icon.letter));
        p.end();
        image.save(dir + "/" + icon.name + ".png");
    }
}

// Saves a picture for people to look at; no check depends on it. With the environment variable
// unset or empty nothing is written.
void keepShot(const QPixmap& shot, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    shot.save(dir + "/" + name);
}

} // namespace

class TestZCatalogViewX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void storesStylesAndMarks();
    void clickSelectsAndMenuFollowsKind();
    void editorOnF2();
    void thousandCategories();

private:
    QTemporaryDir m_dir;
    ZNoteStore* m_first = nullptr;
    ZNoteStore* m_second = nullptr;
    ZNoteCategory* m_work = nullptr;
    ZNoteCategory* m_big = nullptr;
    ZCatalogView* m_view = nullptr;
    // Held by value, so it outlives the view, which cleanupTestCase deletes while this object
    // still exists.
    FakeMainGui m_gui;
    Dialogs* m_dialogs = nullptr;
};

void TestZCatalogViewX11::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
    writeIconTheme(m_dir.path() + "/icons");
    // The harness path goes in front of the existing ones, so its theme is found before another of
    // the same name.
    QIcon::setThemeSearchPaths(QStringList{m_dir.path() + "/icons"} + QIcon::themeSearchPaths());
    QIcon::setThemeName("harness");
    {
        // The inner scope destroys the QSettings object, which writes the value to the file before
        // the view is created. The "(0)" checked in storesStylesAndMarks depends on this setting.
        QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        ini.setValue("Settings/treeview.showNoteNum", true);
    }
    m_first = openNewStore(m_dir, "Notebook");
    m_second = openNewStore(m_dir, "Archive");
    QVERIFY(m_first && m_second);
    ZNoteSession::getInstance()->setDefaultStore(m_first);
    ZNoteCategory* root = m_first->getRootCategory();
    m_work = addCategory(m_first, root, "Work");
    m_work->setStyle("category_display_style",
                     "<font style='FONT-SIZE:12pt;FONT-FAMILY:;BACKGROUND-COLOR:#fef08a;COLOR:#b91c1c;'>%1</font>");
    QVERIFY(m_work->save());
    // The name holds characters that mean something in markup, while the styles around it are HTML
    // with %1 as the place for the name.
    ZNoteCategory* plans = addCategory(m_first, m_work, "Plans <2027> & ideas");
    for (int i = 0; i < 3; ++i)
        addNote(m_first, plans, QString("plan %1").arg(i));
    ZNoteCategory* locked = addCategory(m_first, root, "Private");
    locked->setFlag(ZCATEGORY_LOCKED);
    QVERIFY(locked->save());
    addCategory(m_first, root, "Reading list", ZCATEGORY_VIRTUAL);
    ZNoteCategory* recipes = addCategory(m_first, root, "Recipes");
    recipes->setStyle("category_display_style",
                      "<font style='FONT-SIZE:14pt;FONT-FAMILY:;BACKGROUND-COLOR:transparent;COLOR:#15803d;'>%1</font>");
    QVERIFY(recipes->save());
    addNote(m_first, recipes, "bread");
    m_big = addCategory(m_second, m_second->getRootCategory(), "Thousand");
    {
        // Written in one transaction, as a store that already holds them.
        QSqlDatabase& db = ZNoteStoreTestAccess::database(m_second);
        db.transaction();
        QSqlQuery q(db);
        q.prepare("insert into category (uid,parentUid,name,icon,desc,seq,flag,nameabbr) "
                  "values(:id,:parent,:name,'','',:seq,0,'')");
        for (int i = 0; i < 1000; ++i) {
            q.bindValue(":id", ZUid::create());
            q.bindValue(":parent", m_big->getUid());
            // Padding to four digits turns 7 into "Item 0007", so sorting by name gives the same
            // order as sorting by seq.
            q.bindValue(":name", QString("Item %1").arg(i, 4, 10, QChar('0')));
            q.bindValue(":seq", i + 1);
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        // The rows went into the database past the category object, so it has to fetch its
        // children before it can count them.
        m_big->fetchSubCategorys();
        QCOMPARE(m_big->childCount(), 1000);
    }
    m_dialogs = new Dialogs;
    m_view = new ZCatalogView;
    m_view->setMainGui(&m_gui);
    m_view->resize(320, 480);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->onRefreshAction();
}

void TestZCatalogViewX11::cleanupTestCase()
{
    // The view goes first, since its tree shows categories of the stores closed last. Members left
    // null by a failed initTestCase are harmless to delete.
    delete m_view;
    delete m_dialogs;
    closeAllStores();
}

void TestZCatalogViewX11::storesStylesAndMarks()
{
    ZTreeView* tree = m_view->treeView();
    QCOMPARE(m_view->treeModel()->rowCount(), 2);
    // Rows have a rectangle only while their ancestors are open, so the stores are expanded before
    // visualRect is asked for Work. The "(0)" shows that a category counts its own notes: the
    // three plans lie one level down.
    tree->expand(m_view->treeModel()->index(0, 0));
    tree->expand(m_view->treeModel()->index(1, 0));
    tree->expand(m_view->findItemById(m_work->getUid()));
    QApplication::processEvents();
    const QModelIndex work = m_view->findItemById(m_work->getUid());
    QVERIFY(work.data().toString().contains("(0)"));
    // The styled background of "Work" is painted in its row.
    const QImage shot = tree->viewport()->grab().toImage();
    const QRect rect = tree->visualRect(work);
    bool yellow = false;
    // Scans up to 40 pixels along the middle of the row, for example x from 60 to 99 when the row
    // starts at 40. One exact match is enough, as letters cover part of the background.
    for (int x = rect.left() + 20; x < qMin(rect.right(), rect.left() + 60) && !yellow; ++x)
        yellow = shot.pixelColor(x, rect.center().y()) == QColor("#fef08a");
    QVERIFY2(yellow, "the category's background colour is painted");
    keepShot(m_view->grab(), "catalogview_tree.png");
}

void TestZCatalogViewX11::clickSelectsAndMenuFollowsKind()
{
    ZTreeView* tree = m_view->treeView();
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);
    const QModelIndex work = m_view->findItemById(m_work->getUid());
    // The click goes to the viewport, because visualRect gives viewport coordinates and the item
    // view takes its mouse events there.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(work).center());
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<ZNoteCategory*>(), m_work);
    m_view->showTreeContextMenu(tree->visualRect(work).center());
    QVERIFY(m_dialogs->menuTexts.contains("Add Sibling"));
    QVERIFY(m_dialogs->menuTexts.contains("Delete"));
    // The same menu shown for a picture.
    QScopedPointer<QMenu> menu(m_view->buildContextMenu());
    menu->popup(tree->viewport()->mapToGlobal(tree->visualRect(work).center()));
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    keepShot(menu->grab(), "catalogview_menu_category.png");
    menu->close();
    tree->setCurrentIndex(m_view->treeModel()->index(0, 0));
    m_view->showTreeContextMenu(QPoint());
    QVERIFY(m_dialogs->menuTexts.contains("UnLoad NoteStore"));
}

// Renames Work through the inline editor: F2 opens it, typing replaces the selected name and
// Return stores it. The editor offers the bare name, without the note count or the style's markup.
void TestZCatalogViewX11::editorOnF2()
{
    ZTreeView* tree = m_view->treeView();
    const QModelIndex work = m_view->findItemById(m_work->getUid());
    tree->setCurrentIndex(work);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    QCOMPARE(bool(qobject_cast<ZHtmlLabelEditor*>(tree->indexWidget(tree->currentIndex()))), true);
    auto* editor = tree->findChild<ZHtmlLabelEditor*>();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->getPlainText(), QString("Work"));
    // The focus may reach the editor only when a busy display activates the
    // window; the name stays selected through it.
    QFocusEvent lateFocus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(editor, &lateFocus);
    // Keys typed at once, before any other event is handled, go where the
    // focus went and replace the whole name, as for a fast typist.
    QWidget* typedInto = tree->window()->focusWidget();
    QCOMPARE(typedInto, static_cast<QWidget*>(editor->lineEditor()));
    QTest::keyClicks(typedInto, "Office");
    QCOMPARE(editor->getPlainText(), QString("Office"));
    keepShot(m_view->grab(), "catalogview_editor.png");
    QTest::keyClick(typedInto, Qt::Key_Return);
    // The editor may close only after further events, so the check is repeated until the index
    // widget is gone or the time runs out.
    QTRY_VERIFY(!tree->indexWidget(tree->currentIndex()));
    QCOMPARE(m_first->loadCategory(m_work->getUid(), true)->getName(), QString("Office"));
    // The style read back from the category is written again unchanged in meaning.
    QVERIFY(m_work->getStyle("category_display_style").contains("#fef08a"));
}

// Opens the branch and jumps to its last row, 999, to make the view lay out the rows. The time is
// reported but has no limit, so a slow machine does not fail the test.
void TestZCatalogViewX11::thousandCategories()
{
    ZTreeView* tree = m_view->treeView();
    const QModelIndex big = m_view->findItemById(m_big->getUid());
    // An invalid parent means the top level, where rowCount would count the stores instead of the
    // children.
    QVERIFY(big.isValid());
    QElapsedTimer timer;
    timer.start();
    tree->expand(big);
    tree->scrollTo(m_view->treeModel()->index(999, 0, big));
    QApplication::processEvents();
    const qint64 ms = timer.elapsed();
    QCOMPARE(m_view->treeModel()->rowCount(big), 1000);
    qInfo("expanding and scrolling 1000 categories: %lld ms", ms);
    keepShot(m_view->grab(), "catalogview_thousand.png");
}

QTEST_MAIN(TestZCatalogViewX11)
#include "tst_zcatalogview_x11.moc"

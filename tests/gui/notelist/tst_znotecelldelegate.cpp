/*
 * Checks how the note grid paints and sizes its cells and, above all, what becomes of an edit when
 * the grid moves on. A test takes notes from a FrameFixture, puts them in a Grid, then calls the
 * delegate's slots or moves the view's current cell. Two editor frames are shared by the cells, so
 * opening a note can push another out of its frame. Tests of failing writes type first, then make
 * writes fail, leave the cell, and look at the frame, the dialogs and the store.
 */
#include "znotestoretestaccess.h"
#include "framefixture.h"
#include "../../widgets/fakedialogprovider.h"
#include "tolvartableview.h"
#include "zappsettings.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotecelldelegate.h"
#include "znotecellwidget.h"
#include "znotesession.h"
#include "znotetablemodel.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// A grid as the note list builds it: table view, model, delegate and the two
// shared frames.
struct Grid
{
    // Declared ahead of the delegate because the delegate is constructed with its address; members
    // are initialised in declaration order.
    TolvarTableView view;
    ZNoteTableModel model;
    // Created with the view as its argument; Grid holds a plain pointer and does not delete it.
    ZNoteCellDelegate* delegate;
    // QPointer turns null when the frame is destroyed, so a test can ask whether a frame outlived
    // the cell it sat in.
    QPointer<ZNoteCellEditor> textFrame = new ZNoteCellEditor(ZNOTE_EDITOR_TEXT);
    QPointer<ZNoteCellEditor> htmlFrame = new ZNoteCellEditor(ZNOTE_EDITOR_HTML);

    // With fewer notes than cells the rest of the row stays empty: one note in two columns leaves
    // index (0, 1) valid but without a note, which several tests use.
    Grid(const QList<ZNote*>& notes, int columns)
        : delegate(new ZNoteCellDelegate(&view))
    {
        // The delegate and its frames are in place before the view gets the model, so the first
        // layout already goes through this delegate.
        view.setItemDelegate(delegate);
        textFrame->setShowMaxMinTool(true);
        htmlFrame->setShowMaxMinTool(true);
        delegate->setEditor(textFrame, htmlFrame);
        // modelAboutToBeReset is emitted while the old rows still stand, so the delegate can deal
        // with an open editor before its index goes stale. Grid has to make this connection
        // itself; without it a refill of the model would reach the view with no word to the
        // delegate.
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, delegate,
                         &ZNoteCellDelegate::beforeResetTable);
        model.setColumnNum(uint(columns));
        model.setNoteList(notes, false);
        view.setModel(&model);
        // Rows start at the delegate's normal height, which fishEyeHeights() expects to be 160.
        // Three columns of 260 take 780 of the 820 pixels of width.
        view.verticalHeader()->setDefaultSectionSize(int(delegate->cellNormalHeight()));
        view.horizontalHeader()->setDefaultSectionSize(260);
        view.resize(820, 700);
    }
    ~Grid()
    {
        // Runs while view, model and delegate still exist. A frame still sitting in a cell leaves
        // its parent widget as it is deleted, so the view does not delete it a second time; one
        // that is already gone reads as null, and deleting null does nothing.
        delete textFrame;
        delete htmlFrame;
    }
};

// Tests keep their fixture and grid as locals, with the fixture declared first. Locals are
// destroyed in reverse order, so the grid goes before the store and notes its model points to.
// Keep that order in new tests. A slot whose name ends in _data fills the table of rows for the
// test it is named after.
class TestZNoteCellDelegate : public QObject
{
    Q_OBJECT

    static QImage paintCell(ZNoteCellDelegate& delegate, const QModelIndex& index, bool selected,
                            const QSize& size = QSize(240, 160))
    {
        QImage image(size, QImage::Format_ARGB32);
        // White marks what the delegate left unpainted; a fresh QImage would hold undefined
        // pixels.
        image.fill(Qt::white);
        QPainter painter(&image);
        // Magenta occurs in no note's style here, so a magenta pixel can come only from something
        // drawn with the pen the painter was handed, such as the selection frame.
        painter.setPen(QColor(255, 0, 255));
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        delegate.paint(&painter, option, index);
        // Ends painting before the image is returned, so no painter is still active on it.
        painter.end();
        return image;
    }
    // Saves a one-coloured picture where the note looks for its icon. A single colour stays the
    // same under scaling, so the tests can compare exact pixels. A failed QVERIFY returns from
    // this helper alone: the test is marked as failed but its next lines still run.
    static void writeThumbnail(ZNote* note, const QColor& colour)
    {
        // save() does not create directories, so the icon's folder has to exist first.
        QDir().mkpath(QFileInfo(note->getIconFile()).path());
        QImage thumb(120, 80, QImage::Format_RGB32);
        thumb.fill(colour);
        QVERIFY(thumb.save(note->getIconFile()));
    }

private slots:
    // The program's own icon theme, as the main window sets it.
    void initTestCase()
    {
        // Put ahead of the existing search paths so that this folder is looked in first.
        QIcon::setThemeSearchPaths(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons")}
                                   + QIcon::themeSearchPaths());
        QIcon::setThemeName(QStringLiteral("silk"));
    }
    // Runs before each test, and before each row of a test with data. An empty preview style keeps
    // a stored setting from colouring the cells, and clearing the pixmap cache keeps a picture
    // loaded by one test from being shown for another's file.
    void init()
    {
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
        QPixmapCache::clear();
    }
    // Each test's store goes with the test: the session must not keep its notes.
    void cleanup()
    {
        ZNoteSession::getInstance()->setCurrNote(nullptr);
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
    }

    // Title and digest are plain text shown in rich text labels, so their markup characters have
    // to arrive escaped: "<b>" as "&lt;b&gt;" and "&" as "&amp;".
    void cellWidget()
    {
        FrameFixture f;
        ZNote* named = f.note(1, QStringLiteral("<b>Title</b>"), QString(), nullptr);
        named->setDigest(QStringLiteral("digest & more"));
        ZNoteCellWidget cell;
        QCOMPARE(cell.objectName(), QStringLiteral("NoteCellWidget"));
        cell.setNote(named);
        // isHidden() rather than isVisible(): the cell is never shown, so isVisible() would be
        // false for the label in both cases.
        QVERIFY(!cell.titleLabel()->isHidden());
        QVERIFY(cell.titleLabel()->text().contains(QLatin1String("&lt;b&gt;Title")));
        QVERIFY(cell.contentLabel()->text().contains(QLatin1String("digest &amp; more")));
        ZNote* unnamed = f.note(1, QString(), QString(), nullptr);
        cell.setNote(unnamed);
        QVERIFY(cell.titleLabel()->isHidden());
        // A null note changes the text to the invitation but does not replace the stored note:
        // getNote() still returns the one set before.
        cell.setNote(nullptr);
        QCOMPARE(cell.contentLabel()->text(), QStringLiteral("double click to new note"));
        QCOMPARE(cell.getNote(), unnamed);
    }

    // The selected cell gets the one-pixel inset frame; the note's style
    // colours the cell; an empty cell paints nothing.
    void paintText()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QStringLiteral("n"), QString(), nullptr);
        note->setDigest(QStringLiteral("words"));
        note->setStyle(QStringLiteral("znote_preview_style"), QStringLiteral("background-color :#00c000"));
        // One note in two columns gives a filled cell at (0, 0) and an empty one at (0, 1).
        Grid grid({note}, 2);
        const QImage selected = paintCell(*grid.delegate, grid.model.index(0, 0), true);
        // The frame line runs through pixel 1, at the corner and along the top edge, while pixel 0
        // stays white; (200, 140) lies well inside and shows the note's colour.
        QCOMPARE(selected.pixelColor(1, 1), QColor(255, 0, 255));
        QCOMPARE(selected.pixelColor(120, 1), QColor(255, 0, 255));
        QCOMPARE(selected.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(selected.pixelColor(200, 140), QColor(0, 0xc0, 0));
        const QImage plain = paintCell(*grid.delegate, grid.model.index(0, 0), false);
        QCOMPARE(plain.pixelColor(1, 1), QColor(Qt::white));
        // The note is drawn 2 px inside the cell.
        QCOMPARE(plain.pixelColor(2, 2), QColor(0, 0xc0, 0));
        // The last painted pixel is 240 - 2 - 1 = 237 across and 160 - 2 - 1 = 157 down; one pixel
        // further is white again.
        QCOMPARE(plain.pixelColor(237, 157), QColor(0, 0xc0, 0));
        QCOMPARE(plain.pixelColor(238, 158), QColor(Qt::white));
        // Painted as selected on purpose: an empty cell gets no selection frame either.
        const QImage empty = paintCell(*grid.delegate, grid.model.index(0, 1), true);
        QCOMPARE(empty.pixelColor(1, 1), QColor(Qt::white));
        QCOMPARE(empty.pixelColor(120, 80), QColor(Qt::white));
    }

    // The current cell's thumbnail fills the cell, the others sit 4 px in; a
    // missing thumbnail falls back to the text look.
    void paintThumbnails()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QString(), nullptr);
        ZNote* b = f.note(1, QStringLiteral("b"), QString(), nullptr);
        ZNote* c = f.note(1, QStringLiteral("c"), QString(), nullptr);
        c->setStyle(QStringLiteral("znote_preview_style"), QStringLiteral("background-color :#c00000"));
        writeThumbnail(a, Qt::blue);
        writeThumbnail(b, Qt::blue);
        // Removes a picture that may exist for this note, so that the fallback is really taken.
        QFile::remove(c->getIconFile());
        Grid grid({a, b, c}, 3);
        grid.delegate->thumbnailMode = 1;
        // The cell is painted below without the selected state, so it is the view's current index
        // that decides whether the thumbnail fills the cell.
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        const QImage current = paintCell(*grid.delegate, grid.model.index(0, 0), false);
        QCOMPARE(current.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(current.pixelColor(239, 159), QColor(Qt::blue));
        const QImage other = paintCell(*grid.delegate, grid.model.index(0, 1), false);
        QCOMPARE(other.pixelColor(3, 3), QColor(Qt::white));
        // With 4 px left free on each side the picture covers 4 to 240 - 4 - 1 = 235 across and 4
        // to 160 - 4 - 1 = 155 down; the pixels next to both corners must be white.
        QCOMPARE(other.pixelColor(4, 4), QColor(Qt::blue));
        QCOMPARE(other.pixelColor(235, 155), QColor(Qt::blue));
        QCOMPARE(other.pixelColor(236, 156), QColor(Qt::white));
        const QImage fallback = paintCell(*grid.delegate, grid.model.index(0, 2), false);
        // No picture for this note: the middle of the cell has the background from its style
        // instead.
        QCOMPARE(fallback.pixelColor(120, 80), QColor(0xc0, 0, 0));
    }

    // Fish-eye: the current row is tall, the row left behind normal; without
    // fish-eye every row is tall.
    void fishEyeHeights()
    {
        FrameFixture f;
        QList<ZNote*> notes;
        for (int i = 0; i < 6; ++i)
            notes.append(f.note(1, QStringLiteral("n%1").arg(i), QString(), nullptr));
        // Six notes in two columns make three rows, 0 to 2.
        Grid grid(notes, 2);
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        QCOMPARE(grid.view.rowHeight(0), 320);
        // Moving from row 0 to row 2 has to change two rows: row 0 shrinks from 320 to 160 and row
        // 2 grows from 160 to 320.
        grid.view.setCurrentIndex(grid.model.index(2, 1));
        QCOMPARE(grid.view.rowHeight(0), 160);
        QCOMPARE(grid.view.rowHeight(2), 320);
        // The option is left at its defaults, so the height must come from the delegate's own view
        // of which row is current, whatever column is asked about.
        QStyleOptionViewItem option;
        QCOMPARE(grid.delegate->sizeHint(option, grid.model.index(1, 0)).height(), 160);
        QCOMPARE(grid.delegate->sizeHint(option, grid.model.index(2, 0)).height(), 320);
        grid.delegate->setFishEyeMode(false);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(grid.delegate->sizeHint(option, grid.model.index(row, 0)).height(), 320);
    }

    // Leaving the edited cell writes the note and takes the editor out.
    void leavingCellSaves()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        ZNote* b = f.note(1, QStringLiteral("b"), QStringLiteral("<p>B</p>"), nullptr);
        Grid grid({a, b}, 1);
        // The window has to be on screen: the test types into the editor and later asks whether it
        // is visible, and isVisible() is false inside a window that is not shown.
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        QVERIFY(grid.view.indexWidget(grid.model.index(0, 0)));
        QCOMPARE(grid.delegate->currentFrame(), grid.htmlFrame.data());
        QCOMPARE(grid.htmlFrame->getNote(), a);
        typeInto(*grid.htmlFrame, QStringLiteral("left"));
        QVERIFY(grid.htmlFrame->getEditor()->isDirty());
        // Moving the current cell is the only trigger here; nothing in the test asks for a save or
        // a close.
        grid.view.setCurrentIndex(grid.model.index(1, 0));
        // The text typed goes behind the old one: "A" and "left" give "Aleft".
        QVERIFY(a->getContent(true).contains(QLatin1String("Aleft")));
        QVERIFY(!grid.view.indexWidget(grid.model.index(0, 0)));
        // The view deletes a cell's widget when it is taken out of the cell. The frame is shared,
        // so it must be taken out of that widget first; it then lives on, hidden and without a
        // parent, ready for the next cell.
        QVERIFY(grid.htmlFrame);
        QVERIFY(!grid.htmlFrame->parentWidget());
        QVERIFY(!grid.htmlFrame->isVisible());
    }

    // Closing the cell's editor when its note cannot be written keeps the
    // editor open in the cell with the edits, and the user is told.
    void closingKeepsUnsavedEditor()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        Grid grid({a}, 1);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        typeInto(*grid.htmlFrame, QStringLiteral("kept"));
        // Set after typing, so that the edit exists and the first attempt to store it is the one
        // made by closing.
        QVERIFY(f.failNoteWrites());
        // Takes the place of the real message boxes and records them; a real one would stop the
        // test waiting for a click.
        FakeDialogProvider dialogs;
        grid.delegate->commitAndCloseEditor();
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY(grid.view.indexWidget(grid.model.index(0, 0)));
        QVERIFY(grid.htmlFrame->isVisible());
        QCOMPARE(grid.htmlFrame->getNote(), a);
        QVERIFY(grid.htmlFrame->getEditor()->isDirty());
    }

    // Opening a note in another cell, of either type, writes what the frame
    // in the first cell held, whichever of the shared frames that was.
    void openingAnotherCellSaves_data()
    {
        QTest::addColumn<uint>("fromType");
        QTest::addColumn<uint>("toType");
        QTest::newRow("rich to rich") << 1u << 1u;
        QTest::newRow("rich to plain") << 1u << 2u;
        QTest::newRow("plain to rich") << 2u << 1u;
        QTest::newRow("plain to plain") << 2u << 2u;
    }

    void openingAnotherCellSaves()
    {
        QFETCH(uint, fromType);
        QFETCH(uint, toType);
        FrameFixture f;
        // A plain note's body is the bare text, a rich note's is a paragraph. In both the letter
        // is the last text, so what is typed ends up directly behind it.
        const auto body = [](uint type, const char* text) {
            return type == 2 ? QString::fromLatin1(text) : QStringLiteral("<p>%1</p>").arg(QLatin1String(text));
        };
        ZNote* a = f.note(fromType, QStringLiteral("a"), body(fromType, "A"), nullptr);
        ZNote* b = f.note(toType, QStringLiteral("b"), body(toType, "B"), nullptr);
        QVERIFY(a && b);
        Grid grid({a, b}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        ZNoteCellEditor* first = grid.delegate->currentFrame();
        QVERIFY(first);
        QCOMPARE(first->getNote(), a);
        typeInto(*first, QStringLiteral("typed"));
        QVERIFY(first->getEditor()->isDirty());

        grid.delegate->onOpenEditor(grid.model.index(0, 1));
        QVERIFY2(a->getContent(true).contains(QLatin1String("Atyped")), qPrintable(a->getContent(true)));
        // With equal types this frame now shows the second note and must have loaded it clean;
        // with different types it is the frame left behind, which must have nothing left to write.
        QVERIFY(!first->getEditor()->isDirty());
        QCOMPARE(grid.delegate->currentFrame()->getNote(), b);
        // The shared frame must not carry the typed text over into the note it takes next.
        QVERIFY(!b->getContent(true).contains(QLatin1String("typed")));
    }

    // A frame whose save failed keeps its note and the edit while the frame
    // of the other kind takes the next cell. Once writes go through again,
    // opening an editor writes what either frame holds before one of them
    // takes the note opened: the edit of the first cell is never lost,
    // whichever frame it is in and whichever kind is opened.
    void openingEditorSavesBothFrames_data()
    {
        QTest::addColumn<uint>("keptType");
        QTest::addColumn<uint>("openedType");
        QTest::newRow("rich edit kept, rich note opened") << 1u << 1u;
        QTest::newRow("rich edit kept, plain note opened") << 1u << 2u;
        QTest::newRow("plain edit kept, plain note opened") << 2u << 2u;
        QTest::newRow("plain edit kept, rich note opened") << 2u << 1u;
    }

    void openingEditorSavesBothFrames()
    {
        QFETCH(uint, keptType);
        QFETCH(uint, openedType);
        ZNoteSession::getInstance(); // the archive file engine
        FrameFixture f;
        const auto body = [](uint type, const char* text) {
            return type == 2 ? QString::fromLatin1(text) : QStringLiteral("<p>%1</p>").arg(QLatin1String(text));
        };
        // The middle note is of the other kind, so it takes the other frame and leaves the one
        // with the unwritten edit alone.
        const uint middleType = keptType == 1 ? 2u : 1u;
        ZNote* kept = f.note(keptType, QStringLiteral("kept"), body(keptType, "K"), nullptr);
        ZNote* middle = f.note(middleType, QStringLiteral("middle"), body(middleType, "M"), nullptr);
        ZNote* opened = f.note(openedType, QStringLiteral("opened"), body(openedType, "O"), nullptr);
        QVERIFY(kept && middle && opened);
        Grid grid({kept, middle, opened}, 3);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        FakeDialogProvider dialogs;

        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        ZNoteCellEditor* keptFrame = grid.delegate->currentFrame();
        typeInto(*keptFrame, QStringLiteral("edit"));
        QVERIFY(f.failNoteWrites());
        // Calls the focus slot directly with the new cell and the cell left behind. Writing the
        // first note fails, which gives the one warning, and the middle note opens in the other
        // frame.
        grid.delegate->onNoteTableFocused(grid.model.index(0, 1), grid.model.index(0, 0));
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY(grid.delegate->currentFrame() != keptFrame);
        QCOMPARE(keptFrame->getNote(), kept);
        QVERIFY(keptFrame->getEditor()->isDirty());
        // Both frames now hold an edit: "Kedit" in the first and "Mtyped" in this one.
        typeInto(*grid.delegate->currentFrame(), QStringLiteral("typed"));
        // Only a note of the same kind would need the frame that holds the kept edit, so the
        // refusal is tested in those rows alone.
        if (openedType == keptType) {
            // While writes still fail, the note is not opened over the edit.
            grid.delegate->onOpenEditor(grid.model.index(0, 2));
            QCOMPARE(keptFrame->getNote(), kept);
            QVERIFY(keptFrame->getEditor()->isDirty());
        }
        // The number of warnings so far differs between the rows, so it is noted here and compared
        // at the end: the last opening must add none.
        const int told = dialogs.warnings.size();
        // Dropping the trigger ends what failNoteWrites() began; from here on notes can be stored
        // again.
        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(f.store)).exec(QStringLiteral("DROP TRIGGER test_fail")));

        grid.delegate->onOpenEditor(grid.model.index(0, 2));
        // Written to the store (a rich note's archive, a plain note's row),
        // not only handed to the note objects.
        const auto stored = [&f](ZNote* note) {
            // A note without the ZNF bit has its text in the content column of its row. A failed
            // query gives an empty string, which the check for the typed text then reports as a
            // failure.
            if (!(note->getContentType() & ZNOTE_TYPE_ZNF)) {
                QSqlQuery row(ZNoteStoreTestAccess::database(f.store));
                row.prepare(QStringLiteral("SELECT content FROM note WHERE uid = :uid"));
                row.bindValue(QStringLiteral(":uid"), note->getUid());
                return row.exec() && row.next() ? row.value(0).toString() : QString();
            }
            // For a rich note the path leads into its archive, and QFile reads index.htm there
            // like an ordinary file. The session is fetched at the start of the test for this.
            QFile body(f.store->noteArchivePath(note->getUid()) + QStringLiteral("/index.htm"));
            return body.open(QIODevice::ReadOnly) ? QString::fromUtf8(body.readAll()) : QString();
        };
        QVERIFY2(stored(kept).contains(QLatin1String("Kedit")), qPrintable(stored(kept)));
        QVERIFY2(stored(middle).contains(QLatin1String("Mtyped")), qPrintable(stored(middle)));
        // After the save the pool must not count the kept note as edited any longer.
        QVERIFY(!f.store->contentPool().isEdited(kept->getUid()));
        QCOMPARE(grid.delegate->currentFrame()->getNote(), opened);
        QCOMPARE(dialogs.warnings.size(), told);
    }

    // The focus moving to a note of the same kind while the edit cannot be
    // written leaves the edit in its frame; once writes work, it is stored.
    void focusKeepsUnwrittenEdit()
    {
        ZNoteSession::getInstance(); // the archive file engine
        FrameFixture f;
        ZNote* kept = f.note(1, QStringLiteral("kept"), QStringLiteral("<p>K</p>"), nullptr);
        ZNote* next = f.note(1, QStringLiteral("next"), QStringLiteral("<p>N</p>"), nullptr);
        QVERIFY(kept && next);
        Grid grid({kept, next}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        FakeDialogProvider dialogs;

        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        ZNoteCellEditor* frame = grid.delegate->currentFrame();
        typeInto(*frame, QStringLiteral("edit"));
        QVERIFY(f.failNoteWrites());
        // The frame is not handed to the next note, since that would overwrite the single copy of
        // the edit.
        grid.delegate->onNoteTableFocused(grid.model.index(0, 1), grid.model.index(0, 0));
        QCOMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(frame->getNote(), kept);
        QVERIFY(frame->getEditor()->isDirty());

        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(f.store)).exec(QStringLiteral("DROP TRIGGER test_fail")));
        // Same arguments as before; only the store has changed. The edit is written first and then
        // the frame takes the next note.
        grid.delegate->onNoteTableFocused(grid.model.index(0, 1), grid.model.index(0, 0));
        QCOMPARE(frame->getNote(), next);
        QFile body(f.store->noteArchivePath(kept->getUid()) + QStringLiteral("/index.htm"));
        QVERIFY(body.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(body.readAll()).contains(QLatin1String("Kedit")));
    }

    // A rich note's edit that cannot be written stays in its frame when a
    // plain note is opened (the frame leaves the cell with it). Opening that
    // note again shows the frame with its edit; opening another rich note
    // shows that edit too, in its note's cell, rather than doing nothing.
    // Once writes work, the edit is stored.
    void heldEditShownAgain_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("its note opened") << "open";
        QTest::newRow("its note focused") << "focus";
        QTest::newRow("another rich note opened") << "open other";
        QTest::newRow("another rich note focused") << "focus other";
    }
    void heldEditShownAgain()
    {
        QFETCH(QString, road);
        ZNoteSession::getInstance(); // the archive file engine
        FrameFixture f;
        ZNote* rich = f.note(1, QStringLiteral("rich"), QStringLiteral("<p>R</p>"), nullptr);
        ZNote* plain = f.note(2, QStringLiteral("plain"), QStringLiteral("P"), nullptr);
        ZNote* other = f.note(1, QStringLiteral("other"), QStringLiteral("<p>O</p>"), nullptr);
        QVERIFY(rich && plain && other);
        Grid grid({rich, plain, other}, 3);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        FakeDialogProvider dialogs;
        QSignalSpy status(grid.htmlFrame.data(), &ZNoteCellEditor::statusChanged);
        const QModelIndex richCell = grid.model.index(0, 0);
        const QModelIndex plainCell = grid.model.index(0, 1);
        const QModelIndex otherCell = grid.model.index(0, 2);

        grid.delegate->onOpenEditor(richCell);
        typeInto(*grid.htmlFrame, QStringLiteral("held"));
        QVERIFY(f.failNoteWrites());
        // The plain note uses the text frame, so it can open although the rich note was not
        // written. The rich frame leaves its cell but keeps note and edit.
        grid.delegate->onOpenEditor(plainCell);
        QCOMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(grid.delegate->currentFrame(), grid.textFrame.data());
        QVERIFY(!grid.htmlFrame->isVisible());
        QCOMPARE(grid.htmlFrame->getNote(), rich);
        // Forgets the messages up to here, so that what is checked below was sent by the road
        // under test.
        status.clear();

        // For "open other" and "focus other" the cell asked for is the third one, yet the checks
        // that follow expect the frame back in the first cell, where its held note belongs.
        const QModelIndex target = road.endsWith(QLatin1String("other")) ? otherCell : richCell;
        if (road.startsWith(QLatin1String("open")))
            grid.delegate->onOpenEditor(target);
        else
            grid.delegate->onNoteTableFocused(target, plainCell);

        QCOMPARE(grid.delegate->currentFrame(), grid.htmlFrame.data());
        QCOMPARE(grid.htmlFrame->getNote(), rich);
        QVERIFY(grid.htmlFrame->isVisible());
        QVERIFY(grid.view.indexWidget(richCell));
        // The cell's widget in the view is a holder; the frame is its child, not the index widget
        // itself.
        QCOMPARE(grid.htmlFrame->parentWidget(), grid.view.indexWidget(richCell));
        QCOMPARE(grid.delegate->editIndex(), richCell);
        QVERIFY(!grid.view.indexWidget(plainCell));
        QVERIFY(!grid.view.indexWidget(otherCell));
        QVERIFY(grid.htmlFrame->getEditor()->isDirty());
        QVERIFY(grid.htmlFrame->getEditor()->htmlString().contains(QLatin1String("Rheld")));
        if (target == otherCell) {
            // Why the note asked for is not opened: the status says again.
            QVERIFY(!status.isEmpty());
            QVERIFY(status.last().first().toString().contains(QLatin1String("rich")));
        }
        // The held edit is still in the editor alone; the archive has the old text.
        QVERIFY(!f.archiveBody(rich).contains("held"));

        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(f.store)).exec(QStringLiteral("DROP TRIGGER test_fail")));
        QVERIFY(grid.htmlFrame->saveData());
        QVERIFY2(f.archiveBody(rich).contains("Rheld"), f.archiveBody(rich).constData());
        // The edit belongs to the rich note, and the note that was asked for must not have
        // received any of it.
        QVERIFY(f.archiveBody(other).contains("<p>O</p>"));
    }

    // A reset of the grid writes the edited note and both shared frames live on.
    void resetKeepsFrames()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        ZNote* t = f.note(2, QStringLiteral("t"), QStringLiteral("T"), nullptr);
        Grid grid({a, t}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        grid.view.setCurrentIndex(grid.model.index(0, 1));
        grid.delegate->onOpenEditor(grid.model.index(0, 1));
        // A plain text note edits in the text frame; the rich one lets go.
        QCOMPARE(grid.delegate->currentFrame(), grid.textFrame.data());
        QCOMPARE(grid.textFrame->getNote(), t);
        QVERIFY(!grid.htmlFrame->getNote());
        typeInto(*grid.textFrame, QStringLiteral("yped"));
        // Refilling the model, here in swapped order, makes it announce a reset, and the
        // connection made in Grid lets the delegate save first: "T" and "yped" give "Typed".
        grid.model.setNoteList({t, a}, false);
        QVERIFY(grid.textFrame && grid.htmlFrame);
        QCOMPARE(t->getContent(true), QStringLiteral("Typed"));
        QVERIFY(!grid.textFrame->isVisible());
        QVERIFY(!grid.textFrame->getNote());

        // The list is now {t, a}, so the same index (0, 1) holds the rich note and the other frame
        // must come up.
        grid.view.setCurrentIndex(grid.model.index(0, 1));
        grid.delegate->onOpenEditor(grid.model.index(0, 1));
        QCOMPARE(grid.delegate->currentFrame(), grid.htmlFrame.data());
        QVERIFY(!grid.textFrame->getNote());
        // Resets the view directly, not by way of the model. Qt discards the widgets in the cells
        // on a reset, so the frame has to be out of its cell by then.
        grid.view.reset();
        QVERIFY(grid.textFrame && grid.htmlFrame);
        QVERIFY(!grid.htmlFrame->parentWidget());
    }

    // The grid's roads that do not ask (its model refilled in another order
    // or with other columns, the table reset, the current cell moving away)
    // leave an edit that cannot be written in its frame, with its note, in
    // sight: in the note's cell, or maximised when the note left the list.
    // Once writes work again, the edit is stored.
    void resetKeepsUnwrittenEdit_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("list refilled") << "refilled";
        QTest::newRow("other columns") << "columns";
        QTest::newRow("table reset") << "reset";
        QTest::newRow("another cell") << "cell";
        QTest::newRow("note left the list") << "left";
    }

    void resetKeepsUnwrittenEdit()
    {
        QFETCH(QString, road);
        ZNoteSession::getInstance(); // the archive file engine
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        ZNote* b = f.note(1, QStringLiteral("b"), QStringLiteral("<p>B</p>"), nullptr);
        QVERIFY(a && b);
        Grid grid({a, b}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        FakeDialogProvider dialogs;
        // Counts requests to show a note maximised, which is the way out when the note has no cell
        // any more.
        QSignalSpy maximised(grid.delegate, &ZNoteCellDelegate::onEditorMaxReq);
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        // Held in a QPointer because the roads below may destroy cell widgets; a frame lost with
        // one would show up as null instead of a dangling pointer.
        QPointer<ZNoteCellEditor> frame = grid.delegate->currentFrame();
        typeInto(*frame, QStringLiteral("unwritten"));
        QVERIFY(f.failNoteWrites());
        // Proves that the write really fails before the road is taken; otherwise the later checks
        // could pass for the wrong reason.
        QVERIFY(!frame->saveData());

        // These changes are not questions to the user, so none of them may open a dialog;
        // dialogRuns must stay 0.
        if (road == QLatin1String("refilled"))
            grid.model.setNoteList({b, a}, false);
        else if (road == QLatin1String("columns"))
            grid.model.setColumnNum(1);
        else if (road == QLatin1String("reset"))
            grid.view.reset();
        else if (road == QLatin1String("cell"))
            grid.view.setCurrentIndex(grid.model.index(0, 1));
        else
            grid.model.setNoteList({b}, false);

        QVERIFY(frame);
        QCOMPARE(frame->getNote(), a);
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(frame->getEditor()->htmlString().contains(QLatin1String("Aunwritten")));
        QCOMPARE(dialogs.dialogRuns, 0);
        if (road == QLatin1String("left")) {
            QCOMPARE(maximised.count(), 1);
            QCOMPARE(zExactPointer<ZNote>(maximised.first().at(0)), a);
        } else {
            QCOMPARE(maximised.count(), 0);
            QModelIndex cell;
            // The note may have moved, so its cell is looked up. Cells are counted row by row:
            // with two columns, i = 1 is row 0, column 1, where the note is after the refill; with
            // one column it stays at (0, 0).
            for (int i = 0; i < grid.model.rowCount() * grid.model.columnCount(); ++i) {
                const QModelIndex at = grid.model.index(i / grid.model.columnCount(), i % grid.model.columnCount());
                if (zExactPointer<ZNote>(at.data(ZItemRole)) == a)
                    cell = at;
            }
            QVERIFY(cell.isValid());
            QVERIFY(grid.view.indexWidget(cell));
            QCOMPARE(frame->parentWidget(), grid.view.indexWidget(cell));
            QVERIFY(frame->isVisible());
            // The delegate's own record of the edited cell has to follow the note to where it is
            // now.
            QCOMPARE(grid.delegate->editIndex(), QModelIndex(cell));
        }
        QVERIFY(!f.archiveBody(a).contains("unwritten"));

        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(f.store)).exec(QStringLiteral("DROP TRIGGER test_fail")));
        QVERIFY(frame->saveData());
        QVERIFY2(f.archiveBody(a).contains("Aunwritten"), f.archiveBody(a).constData());
    }

    // Before a road takes the grid's notes (another list, a deleted note),
    // edits that cannot be written are kept or discarded as the user
    // answers the one question; a frame showing another note is not asked
    // about when the road concerns one note.
    void letGoFramesAsks_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("keep editing") << false;
        QTest::newRow("discard these changes") << true;
    }

    void letGoFramesAsks()
    {
        QFETCH(bool, discard);
        ZNoteSession::getInstance(); // the archive file engine
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        ZNote* b = f.note(1, QStringLiteral("b"), QStringLiteral("<p>B</p>"), nullptr);
        Grid grid({a, b}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        FakeDialogProvider dialogs;
        // The answer is set before any question can come up: Discard gives the edit up, Cancel
        // keeps it.
        dialogs.dialogResult = discard ? QMessageBox::Discard : QMessageBox::Cancel;
        grid.delegate->onOpenEditor(grid.model.index(0, 0));
        ZNoteCellEditor* frame = grid.delegate->currentFrame();
        // Nothing has been typed yet, so letting go succeeds without a question.
        QVERIFY(grid.delegate->letGoFrames());
        QCOMPARE(dialogs.dialogRuns, 0);
        typeInto(*frame, QStringLiteral("unwritten"));
        QVERIFY(f.failNoteWrites());

        // The road concerns the second note only, while the frame holds the first: the answer is
        // yes, and the unwritten edit is left alone.
        QVERIFY(grid.delegate->letGoFrames(b));
        QCOMPARE(dialogs.dialogRuns, 0);
        // The result tells the caller whether to go on: false after Cancel, with note and edit
        // still in the frame, and true after Discard, with the frame emptied and clean.
        QCOMPARE(grid.delegate->letGoFrames(), discard);
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(frame->getNote(), discard ? nullptr : a);
        QCOMPARE(frame->getEditor()->isDirty(), !discard);
        // Neither answer may put the text in the archive: it could not be written, and discarding
        // is not saving.
        QVERIFY(!f.archiveBody(a).contains("unwritten"));
    }

    // Focusing a cell puts the frame in it; an empty cell gets a new note in
    // the current category, and the frame's pending edits are written first.
    void focusingCells()
    {
        FrameFixture f;
        ZNoteCategory* home = f.category(QStringLiteral("home"));
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), home);
        Grid grid({a}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        QSignalSpy current(grid.delegate, &ZNoteCellDelegate::currentNoteChanged);
        // An invalid previous index stands for coming from nowhere, as no cell had the focus
        // before.
        grid.delegate->onNoteTableFocused(grid.model.index(0, 0), QModelIndex());
        QCOMPARE(current.count(), 1);
        QVERIFY(grid.view.indexWidget(grid.model.index(0, 0)));
        typeInto(*grid.htmlFrame, QStringLiteral("first"));

        // Counted before the empty cell is focused; exactly one note more is expected after it.
        const int before = f.store->fetchNoteList(home).size();
        // The new note takes its category from the session, so it is set for this one call and
        // cleared right after.
        ZNoteSession::getInstance()->setCurrCategory(home);
        grid.delegate->onNoteTableFocused(grid.model.index(0, 1), grid.model.index(0, 0));
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
        QVERIFY(a->getContent(true).contains(QLatin1String("Afirst")));
        QCOMPARE(f.store->fetchNoteList(home).size(), before + 1);
        QVERIFY(!grid.view.indexWidget(grid.model.index(0, 0)));
        QVERIFY(grid.view.indexWidget(grid.model.index(0, 1)));
        ZNote* made = grid.htmlFrame->getNote();
        QVERIFY(made && made != a);
        QCOMPARE(made->getCategoryId(), home->getUid());
        // The focus slot was called by hand, so the current cell is set by hand too; NoUpdate
        // leaves the selection as it is.
        grid.view.selectionModel()->setCurrentIndex(grid.model.index(0, 1), QItemSelectionModel::NoUpdate);
        grid.delegate->commitAndCloseEditor();
        QVERIFY(!grid.view.indexWidget(grid.model.index(0, 1)));
    }

    // A double click on an empty cell asks for a new note; on a note cell it
    // opens the editor there.
    void doubleClicks()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        Grid grid({a}, 2);
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        QSignalSpy newNote(grid.delegate, &ZNoteCellDelegate::newNoteReq);
        // visualRect() is in viewport coordinates. The click goes to the viewport as well, since
        // that is the widget that receives an item view's mouse events, and newNoteReq is expected
        // to carry this same point.
        const QPoint empty = grid.view.visualRect(grid.model.index(0, 1)).center();
        grid.view.setCurrentIndex(grid.model.index(0, 1));
        QTest::mouseDClick(grid.view.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
        QCOMPARE(newNote.count(), 1);
        QCOMPARE(newNote.first().at(0).toPoint(), empty);
        QVERIFY(!grid.view.indexWidget(grid.model.index(0, 1)));

        grid.view.setCurrentIndex(grid.model.index(0, 0));
        QTest::mouseDClick(grid.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           grid.view.visualRect(grid.model.index(0, 0)).center());
        // Still one request: the double click on a note opens the editor and asks for no new note.
        QCOMPARE(newNote.count(), 1);
        QVERIFY(grid.view.indexWidget(grid.model.index(0, 0)));
        QCOMPARE(grid.htmlFrame->getNote(), a);
    }

    // tools/screenshots.sh: the grid with fish-eye rows and the in-cell
    // editor, and the same grid in thumbnail mode.
    void harnessPictures()
    {
        // Without the directory the test is skipped, so an ordinary run writes no pictures.
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        if (shots.isEmpty())
            QSKIP("pictures only for tools/screenshots.sh");
        FrameFixture f;
        const QStringList colours{QStringLiteral("#fff2b3"), QStringLiteral("#d9f0ff"), QStringLiteral("#e3f7d4"),
                                  QStringLiteral("#ffe0e6"), QString()};
        QList<ZNote*> notes;
        for (int i = 0; i < 12; ++i) {
            // Note 2 has no title and note 4 is a plain one, so the pictures show these cases too.
            ZNote* note = f.note(i == 4 ? 2 : 1, i == 2 ? QString() : QStringLiteral("Note %1").arg(i + 1),
                                 QString(), nullptr);
            note->setDigest(QStringLiteral("Shopping list for the weekend: milk, bread, coffee and "
                                           "a few apples. Call the plumber about the kitchen tap (%1).").arg(i));
            // The last of the five colours is empty, so notes 4 and 9 keep the default look; their
            // thumbnails use grey.
            if (!colours.at(i % colours.size()).isEmpty())
                note->setStyle(QStringLiteral("znote_preview_style"),
                               QStringLiteral("background-color :") + colours.at(i % colours.size()));
            notes.append(note);
            QColor c(colours.at(i % colours.size()).isEmpty() ? QStringLiteral("#cccccc") : colours.at(i % colours.size()));
            // darker() takes a percentage, where 100 changes nothing. The factor goes 110, 120,
            // 130 and round again, so notes of the same colour can still differ: note 0 gets 110
            // and note 5 gets 130.
            writeThumbnail(note, c.darker(110 + 10 * (i % 3)));
        }
        Grid grid(notes, 3);
        grid.view.setWindowTitle(QStringLiteral("Note grid"));
        grid.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        grid.view.setCurrentIndex(grid.model.index(1, 1));
        // Runs the event loop for a while so that the new row heights and the repaint are done
        // before the picture is taken.
        QTest::qWait(200);
        grid.view.grab().save(shots + QStringLiteral("/notegrid.png"));
        // Counted row by row, this cell is 1 * 3 + 1 = 4, the plain note.
        grid.delegate->onOpenEditor(grid.model.index(1, 1));
        QTest::qWait(500);
        grid.view.grab().save(shots + QStringLiteral("/notegrid_editor.png"));
        grid.delegate->commitAndCloseEditor();
        grid.delegate->thumbnailMode = 1;
        // Assigning thumbnailMode does not repaint the view, so the change is made visible by
        // hand.
        grid.view.viewport()->update();
        QTest::qWait(200);
        grid.view.grab().save(shots + QStringLiteral("/notegrid_thumbnails.png"));
    }
};

QTEST_MAIN(TestZNoteCellDelegate)
#include "tst_znotecelldelegate.moc"

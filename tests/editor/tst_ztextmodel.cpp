/*
 * Checks the grid dialogs that offer emoticons, phrases, ASCII art and small pictures, from the
 * files they read to the value they hand back. Text files are split into entries, the entries fill
 * a table model row by row, and the dialog takes its value from a cell of the view. The
 * application folder points at a temporary one whose assets are wiped before each test, so a test
 * writes its files before it makes a dialog. The picture grid lists a folder instead of reading a
 * file, and its cells are drawn by a delegate that is tested on a canvas.
 */
#include "ztextmodel.h"

#include "zappsettings.h"
#include "zasciidialog.h"
#include "zemoticondialog.h"
#include "zgifdelegate.h"
#include "zgifdialog.h"
#include "zphrasedialog.h"
#include "ztableview.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Creates missing folders on the way, and counts a short write as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The codec name must be one that Qt knows, because the codec is used straight away.
QByteArray encoded(const QString& text, const char* codec)
{
    QTextCodec* c = QTextCodec::codecForName(codec);
    return c->fromUnicode(text); // with its byte order mark
}

// Writes PNG data whatever the suffix says. The .gif and .jpeg files of these tests are therefore
// PNG inside, which Qt can still load because it looks at the content.
bool writeImage(const QString& path, int w, int h, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img.save(path, "PNG");
}

// Each text carries its own position, e0, e1 and so on, so a cell shows directly which entry it
// holds.
QStringList entries(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("e%1").arg(i);
    return list;
}

}

class TestZTextModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString assets(const QString& name) const { return m_dir.path() + QStringLiteral("/assets/") + name; }

private slots:
    // The dialogs look for their assets below the application folder, so this has to be set before
    // the first one is made.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ZAppSettings::setAppDirPath(m_dir.path());
    }

    // Runs before each test and each data row, so files of an earlier row, such as a language
    // variant, cannot leak into the next.
    void init()
    {
        QDir(m_dir.path() + QStringLiteral("/assets")).removeRecursively();
    }

    // The row count is count / columns + 1 in whole numbers: 5 entries in 6 columns give 0 + 1 =
    // 1, and 19 in 9 give 2 + 1 = 3. An exact fit of 18 in 9 also gives 3, so its last row is
    // empty.
    void shapes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0 << 6 << 1;
        QTest::newRow("part row") << 5 << 6 << 1;
        QTest::newRow("exact rows") << 18 << 9 << 3;
        QTest::newRow("one more") << 19 << 9 << 3;
        QTest::newRow("one column") << 3 << 1 << 4;
    }

    // Walks the whole grid, including the cells past the last entry, because those have to exist
    // in the table and yet not be selectable.
    void shapes()
    {
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(int, rows);
        ZTextModel model;
        // Six columns is what a new model starts with.
        QCOMPARE(model.getColumnNum(), 6);
        model.setIconList(entries(count));
        model.setColumnNum(columns);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.columnCount(), columns);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model.index(r, c);
                // Entries run along the rows: with 9 columns, row 2 and column 0 is entry 18,
                // which exists among 19 entries but not among 18.
                const int n = r * columns + c;
                if (n < count) {
                    QCOMPARE(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole)})
                        QCOMPARE(model.data(index, role).toString(), QStringLiteral("e%1").arg(n));
                    // The model offers no decoration; where pictures are shown, a delegate draws
                    // them from the text.
                    QVERIFY(!model.data(index, Qt::DecorationRole).isValid());
                } else {
                    QCOMPARE(model.flags(index), Qt::NoItemFlags);
                    QVERIFY(!model.data(index, Qt::DisplayRole).isValid());
                }
            }
        }
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        // A column count of zero is raised to one, since the row count is found by dividing by it.
        model.setColumnNum(0);
        QCOMPARE(model.getColumnNum(), 1);
    }

    void entryFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        // Mixes both kinds of line break, blank lines, lines of white space alone, outer blanks, a
        // character beyond Latin-1 and markup. Entries are trimmed, blank lines are dropped and
        // the markup stays as plain text.
        const QString text = QStringLiteral("  :-)  \r\n\r\n \t \n(\u30c4)\n\n   \\o/\n<b>Hi</b>");
        const QStringList parsed{":-)", QStringLiteral("(\u30c4)"), "\\o/", "<b>Hi</b>"};
        QTest::newRow("utf-8 plain") << text.toUtf8() << parsed;
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << parsed;
        QTest::newRow("utf-16le mark") << encoded(text, "UTF-16LE") << parsed;
        QTest::newRow("utf-16be mark") << encoded(text, "UTF-16BE") << parsed;
        // This mark begins with the same two bytes as the UTF-16LE one, so the encoding can be
        // told apart only by looking at the bytes after them.
        QTest::newRow("utf-32le mark") << encoded(text, "UTF-32LE") << parsed;
        QTest::newRow("blank only") << QByteArray(" \n\t\r\n\n") << QStringList();
        QTest::newRow("last line without break") << QByteArray("a\nb") << QStringList{"a", "b"};
    }

    void entryFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        // The row's name decides whether a mark is expected. This makes sure that the codec really
        // wrote one, or the row would not test what it claims. The UTF-32LE mark passes through
        // its first two bytes, FF FE.
        if (QByteArray(QTest::currentDataTag()).endsWith("mark"))
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"));
        QVERIFY(writeFile(assets(QStringLiteral("phrase.txt")), bytes));
        QCOMPARE(ZTextGridDialog::readEntries(assets(QStringLiteral("phrase.txt"))), expected);
    }

    // A missing file is no error: the list is empty and the grid keeps one row, by 0 / 13 + 1,
    // whose cells cannot be chosen.
    void missingFileGivesEmptyGrid()
    {
        QCOMPARE(ZTextGridDialog::readEntries(assets(QStringLiteral("none.txt"))), QStringList());
        ZAsciiDialog dialog;
        QCOMPARE(dialog.model()->rowCount(), 1);
        QCOMPARE(dialog.model()->flags(dialog.model()->index(0, 0)), Qt::NoItemFlags);
    }

    void languageVariants_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("variantFile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("variant present") << "zh_CN" << true << "variant";
        QTest::newRow("variant missing") << "en" << false << "plain";
        QTest::newRow("no language") << "" << false << "plain";
    }

    // Writes the plain files and, where the row asks for them, the variants, then makes the three
    // dialogs and looks at which text they loaded.
    void languageVariants()
    {
        QFETCH(QString, language);
        QFETCH(bool, variantFile);
        QFETCH(QString, shown);
        // This setting is shared by the whole process, so it is put back to empty at the end of
        // the test.
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), language);
        for (const char* name : {"emoticon", "phrase", "ASCII"}) {
            QVERIFY(writeFile(assets(QLatin1String(name) + QStringLiteral(".txt")), "plain\n"));
            if (variantFile) {
                // For zh_CN the variant of phrase.txt is phrase.zh_CN.txt. One is also written for
                // ASCII, to show that it is not picked up.
                QVERIFY(writeFile(assets(QLatin1String(name) + QLatin1Char('.') + language + QStringLiteral(".txt")),
                                  "variant\n"));
            }
        }
        // A missing variant is reported by a debug message with the path in quotes. It has to be
        // announced before the dialogs are made, and the test fails if it does not come. With no
        // language set, the name looked for is phrase..txt.
        if (!variantFile) {
            for (const char* name : {"emoticon", "phrase"}) {
                const QString missing = assets(QLatin1String(name) + QLatin1Char('.') + language + QStringLiteral(".txt"));
                QTest::ignoreMessage(QtDebugMsg, qPrintable(QLatin1Char('"') + missing + QLatin1Char('"')));
            }
        }
        ZEmoticonDialog emoticons;
        ZPhraseDialog phrases;
        ZAsciiDialog ascii;
        QCOMPARE(emoticons.model()->iconList(), QStringList{shown});
        QCOMPARE(phrases.model()->iconList(), QStringList{shown});
        // ASCII art has no language variants.
        QCOMPARE(ascii.model()->iconList(), QStringList{QStringLiteral("plain")});
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
    }

    // Width is that of a column; the minimum height is that of the whole view.
    void gridGeometry_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("minimumHeight");
        QTest::newRow("emoticon") << "emoticon" << 9 << 48 << 48;
        QTest::newRow("ascii") << "ascii" << 13 << 32 << 32;
        QTest::newRow("phrase") << "phrase" << 5 << 90 << 32;
    }

    // Only the emoticon file is written, so the other two grids are empty and still have to keep
    // their column count and widths.
    void gridGeometry()
    {
        QFETCH(QString, dialog);
        QFETCH(int, columns);
        QFETCH(int, width);
        QFETCH(int, minimumHeight);
        // Eighteen lines fill two rows of nine exactly, which brings out the extra empty row
        // checked at the end.
        QVERIFY(writeFile(assets(QStringLiteral("emoticon.txt")), QByteArray("x\n").repeated(18)));
        // The branches make different classes, so the casts give the expression a common pointer
        // type. The scoped pointer deletes the dialog when the row ends.
        QScopedPointer<ZTextGridDialog> d(dialog == QLatin1String("emoticon") ? static_cast<ZTextGridDialog*>(new ZEmoticonDialog)
                                          : dialog == QLatin1String("ascii") ? static_cast<ZTextGridDialog*>(new ZAsciiDialog)
                                                                             : new ZPhraseDialog);
        QCOMPARE(d->model()->columnCount(), columns);
        QCOMPARE(d->view()->minimumHeight(), minimumHeight);
        for (int c = 0; c < columns; ++c)
            QCOMPARE(d->view()->columnWidth(c), width);
        QVERIFY(!d->view()->showGrid());
        QVERIFY(d->view()->horizontalHeader()->isHidden());
        QVERIFY(d->view()->verticalHeader()->isHidden());
        QCOMPARE(d->view()->selectionMode(), QAbstractItemView::SingleSelection);
        if (dialog == QLatin1String("emoticon")) {
            // 18 entries in 9 columns: a third, empty row that cannot be chosen.
            QCOMPARE(d->model()->rowCount(), 3);
            QCOMPARE(d->model()->flags(d->model()->index(2, 0)), Qt::NoItemFlags);
        }
    }

    // With no current cell OK leaves the value empty. ASCII art has 13 columns, so the three
    // entries share row 0 and column 1 is "two".
    void okTakesTheCurrentCell()
    {
        QVERIFY(writeFile(assets(QStringLiteral("ASCII.txt")), "one\ntwo\nthree\n"));
        ZAsciiDialog dialog;
        dialog.onOK();
        QCOMPARE(dialog.value, QString());
        dialog.view()->setCurrentIndex(dialog.model()->index(0, 1));
        dialog.onOK();
        QCOMPARE(dialog.value, QStringLiteral("two"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void doubleClickChoosesTheCellUnderThePointer()
    {
        QVERIFY(writeFile(assets(QStringLiteral("ASCII.txt")), "one\ntwo\nthree\n"));
        ZAsciiDialog dialog;
        dialog.show();
        // Clicks are aimed at cell positions, and those are settled once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy saved(&dialog, &ZTextGridDialog::saveEvent);
        QWidget* viewport = dialog.view()->viewport();
        // Beside the entries: nothing is chosen and the dialog stays open.
        const QPoint empty = dialog.view()->visualRect(dialog.model()->index(0, 5)).center();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
        QVERIFY(dialog.isVisible());
        QCOMPARE(saved.count(), 0);
        const QPoint third = dialog.view()->visualRect(dialog.model()->index(0, 2)).center();
        // A plain click comes first, as it would from a user, and makes the cell current before
        // the double click.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, third);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, third);
        QCOMPARE(dialog.value, QStringLiteral("three"));
        // One signal for the whole sequence: neither the plain click nor the closing of the dialog
        // adds another.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toString(), QStringLiteral("three"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    // The folder is searched with its subfolders, and the paths come back sorted and starting at
    // /emoticon, without the folders above it.
    void pictureList()
    {
        const QString folder = assets(QStringLiteral("emoticon"));
        QVERIFY(writeImage(folder + QStringLiteral("/a.gif"), 8, 8, Qt::red));
        QVERIFY(writeImage(folder + QStringLiteral("/b.png"), 8, 8, Qt::red));
        QVERIFY(writeImage(folder + QStringLiteral("/c.jpeg"), 8, 8, Qt::red));
        QVERIFY(writeImage(folder + QStringLiteral("/d.jpg"), 8, 8, Qt::red));
        QVERIFY(writeImage(folder + QStringLiteral("/face/smile.gif"), 8, 8, Qt::red));
        QVERIFY(writeImage(folder + QStringLiteral("/face/deep/x.png"), 8, 8, Qt::red));
        // These four have to stay out of the list: the suffix is matched in lower case, text files
        // do not count, and hidden files are skipped.
        QVERIFY(writeFile(folder + QStringLiteral("/upper.GIF"), "x"));
        QVERIFY(writeFile(folder + QStringLiteral("/mixed.Png"), "x"));
        QVERIFY(writeFile(folder + QStringLiteral("/notes.txt"), "x"));
        QVERIFY(writeFile(folder + QStringLiteral("/.hidden.gif"), "x"));
        QStringList list = ZGifDialog::pictureList(folder);
        QCOMPARE(list, (QStringList{"/emoticon/a.gif", "/emoticon/b.png", "/emoticon/c.jpeg", "/emoticon/d.jpg",
                                    "/emoticon/face/deep/x.png", "/emoticon/face/smile.gif"}));
        QCOMPARE(ZGifDialog::pictureList(assets(QStringLiteral("none"))), QStringList());

        ZGifDialog dialog;
        QCOMPARE(dialog.model()->iconList(), list);
        // Six pictures in nine columns leave part of the first row empty.
        QCOMPARE(dialog.model()->columnCount(), 9);
        QCOMPARE(dialog.view()->columnWidth(3), 48);
        QCOMPARE(dialog.view()->rowHeight(0), 48);
    }

    // Checks the sizes of the delegate first and then paints one selected cell and reads single
    // pixels back.
    void gifDelegate()
    {
        QVERIFY(writeImage(assets(QStringLiteral("emoticon/small.gif")), 16, 16, Qt::blue));
        QVERIFY(writeImage(assets(QStringLiteral("emoticon/wide.png")), 200, 100, Qt::green));
        ZGifDelegate delegate;
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(50, 50));
        QCOMPARE(delegate.thumbnail(QStringLiteral("/emoticon/small.gif")).size(), QSize(48, 48));
        // The proportions are not kept: 200 by 100 and 16 by 16 both become 48 by 48, so a
        // thumbnail fills its square.
        QCOMPARE(delegate.thumbnail(QStringLiteral("/emoticon/wide.png")).size(), QSize(48, 48));
        // A picture that is not there gives a null pixmap.
        QVERIFY(delegate.thumbnail(QStringLiteral("/emoticon/none.png")).isNull());

        // Painted at (1, 1) from the cell's corner; a selected cell gets a gray square.
        ZTextModel model;
        model.setIconList({QStringLiteral("/emoticon/small.gif")});
        QImage canvas(60, 60, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setPen(Qt::NoPen);
        QStyleOptionViewItem option;
        // The cell covers 5 to 54 in both directions. The thumbnail starts one pixel in, at 6, and
        // its 48 pixels end at 53, which leaves a rim where the selection can be seen.
        option.rect = QRect(5, 5, 50, 50);
        option.state |= QStyle::State_Selected;
        delegate.paint(&painter, option, model.index(0, 0));
        // Painting has to be finished before the pixels of the canvas are read.
        painter.end();
        QCOMPARE(canvas.pixelColor(30, 30), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(5 + 1, 5 + 1), QColor(Qt::blue));
        // Pixel 54 lies beyond the thumbnail, and the gray square does not reach it either, so the
        // white of the canvas remains.
        QCOMPARE(canvas.pixelColor(5 + 49, 5 + 49).rgb(), QColor(Qt::white).rgb());
        // Column 5 is left of the thumbnail, so the gray of the selection shows there.
        QCOMPARE(canvas.pixelColor(5, 5 + 30), QColor(Qt::lightGray));
    }

    // Unlike the text grids, the picture grid sets its value as soon as the current cell changes.
    // OK then just closes the dialog and keeps that value, which stays empty if no cell was
    // chosen.
    void gifSelectionIsTakenDirectly()
    {
        QVERIFY(writeImage(assets(QStringLiteral("emoticon/a.gif")), 16, 16, Qt::blue));
        QVERIFY(writeImage(assets(QStringLiteral("emoticon/b.gif")), 16, 16, Qt::red));
        ZGifDialog dialog;
        dialog.onOK();
        QCOMPARE(dialog.value, QString());
        dialog.view()->setCurrentIndex(dialog.model()->index(0, 0));
        QCOMPARE(dialog.value, QStringLiteral("/emoticon/a.gif"));
        dialog.view()->setCurrentIndex(dialog.model()->index(0, 1));
        QCOMPARE(dialog.value, QStringLiteral("/emoticon/b.gif"));
        dialog.onOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.value, QStringLiteral("/emoticon/b.gif"));
    }
};

// The slots of the class above are found through the moc output included below.
QTEST_MAIN(TestZTextModel)
#include "tst_ztextmodel.moc"

// The insert dialogs over the assets that ship with the program: every entry
// file and picture is usable, and each dialog shows them in full. With
// TOLVARNOTE_SHOT_DIR set, pictures of the dialogs are saved there.
#include "zappsettings.h"
#include "zasciidialog.h"
#include "zemoticondialog.h"
#include "zgifdialog.h"
#include "zhtmldialog.h"
#include "zphrasedialog.h"
#include "zpicdialog.h"
#include "ztableview.h"
#include "ztextmodel.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QWebView>
#include <QtTest>

// The initTestCase slot runs first and fills m_appDir, on which the paths in the other slots are
// built.
class TestZInsertDialogs : public QObject
{
    Q_OBJECT

    QString m_appDir;

    // The folder must exist already, since saving creates none. The result is not checked, so a
    // picture that cannot be written fails no test.
    void shoot(QWidget* dialog, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        if (!dir.isEmpty())
            dialog->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The view must be shown and laid out before this call. QRect::right is the last pixel inside
    // the cell, so it has to be less than the viewport's width, not equal to it.
    void checkGridFits(ZTableView* view)
    {
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        const int columns = view->model()->columnCount();
        const QRect last = view->visualRect(view->model()->index(0, columns - 1));
        QVERIFY2(last.right() < view->viewport()->width(), qPrintable(QString::number(last.right())));
    }

private slots:
    void initTestCase()
    {
        // The build copies the assets into the application folder beside
        // the tests' folder; a test started elsewhere looks beside its source.
        QString assets = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/assets/emoticon.txt");
        if (!QFileInfo::exists(assets))
            assets = QFINDTESTDATA("../../resources/assets/emoticon.txt");
        // QFINDTESTDATA gives an empty string when it finds nothing, so this stops the run before
        // wrong paths are built.
        QVERIFY(!assets.isEmpty());
        // The inner step goes from emoticon.txt to the assets folder, the outer one from there to
        // the application folder.
        m_appDir = QFileInfo(QFileInfo(assets).absolutePath()).absolutePath();
        ZAppSettings::setAppDirPath(m_appDir);
        // The debug message expected in textGrids names an ".en.txt" file, so the language set
        // here and that pattern must change together.
        ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("en"));
    }

    void shippedEntryFiles_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"emoticon.txt", "ASCII.txt", "phrase.txt", "phrase.zh_CN.txt"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shippedEntryFiles()
    {
        QFETCH(QString, file);
        const QString path = m_appDir + QStringLiteral("/assets/") + file;
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // Bytes that are not valid UTF-8 decode to a replacement character and encode differently,
        // so the round trip exposes a file saved in another encoding.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
        QStringList entries = ZTextGridDialog::readEntries(path);
        QVERIFY(entries.size() >= 10);
        QCOMPARE(entries.removeDuplicates(), 0);
    }

    void shippedPictures()
    {
        const QStringList pictures = ZGifDialog::pictureList(m_appDir + QStringLiteral("/assets/emoticon"));
        QVERIFY(pictures.size() >= 9);
        int animated = 0;
        for (const QString& entry : pictures) {
            // No separator is added, so each entry must begin with a slash and be relative to the
            // assets folder, not to the emoticon folder that was listed.
            QImageReader reader(m_appDir + QStringLiteral("/assets") + entry);
            QVERIFY2(reader.canRead(), qPrintable(entry));
            QCOMPARE(reader.size(), QSize(24, 24));
            if (entry.endsWith(QLatin1String(".gif"))) {
                QVERIFY2(reader.imageCount() > 1, qPrintable(entry));
                ++animated;
            }
        }
        QVERIFY(animated >= 4);
    }

    void textGrids_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("emoticon") << "emoticon";
        QTest::newRow("ascii") << "ascii";
        QTest::newRow("phrase") << "phrase";
    }

    void textGrids()
    {
        QFETCH(QString, name);
        // Must come before the dialog is built, as the message is expected from then on. Qt Test
        // also fails the test if an announced message does not arrive, so the ascii dialog, which
        // is expected to log none, is left out.
        if (name != QLatin1String("ascii"))
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\.en\\.txt\"$")));
        // The cast on the first branch gives the conditional one common pointer type, to which the
        // other dialogs convert.
        QScopedPointer<ZTextGridDialog> dialog(
            name == QLatin1String("emoticon") ? static_cast<ZTextGridDialog*>(new ZEmoticonDialog)
            : name == QLatin1String("ascii")  ? static_cast<ZTextGridDialog*>(new ZAsciiDialog)
                                              : new ZPhraseDialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        QVERIFY(dialog->model()->iconList().size() >= 10);
        dialog->view()->setCurrentIndex(dialog->model()->index(0, 2));
        dialog->view()->selectionModel()->select(dialog->model()->index(0, 2), QItemSelectionModel::Select);
        checkGridFits(dialog->view());
        // Every shipped entry shows whole in its cell.
        ZTableView* view = dialog->view();
        // One more than the style's focus margin, which is the space Qt's own delegate leaves
        // beside text. With a style margin of 2 this is 3, so an entry needs its text width plus 2
        // * 3 + 4 = 10 pixels.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QFontMetrics metrics(view->font());
        // Entries that do not fit are gathered first, so a failure names them all at once.
        QStringList cut;
        for (const QString& entry : dialog->model()->iconList()) {
            if (metrics.horizontalAdvance(entry) + 2 * margin + 4 > view->columnWidth(0))
                cut << entry;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
        shoot(dialog.data(), QStringLiteral("dialog_") + name);
    }

    void gifDialog()
    {
        ZGifDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.view()->setCurrentIndex(dialog.model()->index(0, 0));
        dialog.view()->selectionModel()->select(dialog.model()->index(0, 0), QItemSelectionModel::Select);
        // Lets the event loop run so that the preview can load and paint the selected picture
        // before it is grabbed.
        QTest::qWait(300);
        checkGridFits(dialog.view());
        // The preview shows the picture on its gray ground.
        const QImage preview = dialog.preview()->grab().toImage();
        // The pictures are 24 by 24, so (12, 12) lies in the middle of one drawn from the top left
        // corner, and (40, 40) lies outside it on the bare ground.
        QVERIFY(preview.pixelColor(12, 12) != QColor(0xd3, 0xd3, 0xd3));
        QCOMPARE(preview.pixelColor(40, 40), QColor(0xd3, 0xd3, 0xd3)); // CSS lightgray
        shoot(&dialog, QStringLiteral("dialog_gif"));
    }

    void picAndHtmlDialogs()
    {
        ZPicDialog pic;
        pic.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pic));
        const QString picture = m_appDir + QStringLiteral("/assets/emoticon/face/cool.png");
        pic.pathEdit()->setText(picture);
        // The preview is filled by hand for the saved picture, so this does not test that the
        // dialog does it when the path changes.
        pic.preview()->setPixmap(QPixmap(picture).scaledToHeight(pic.preview()->height()));
        shoot(&pic, QStringLiteral("dialog_picture"));

        ZHtmlDialog html;
        html.show();
        QVERIFY(QTest::qWaitForWindowExposed(&html));
        html.codeEdit()->setPlainText(QStringLiteral("<p style=\"color:#2563eb\">Hello</p>\n<hr>"));
        shoot(&html, QStringLiteral("dialog_html"));
    }
};

// Widgets and pixmaps need a full QApplication, so this test cannot use the variant without a GUI.
QTEST_MAIN(TestZInsertDialogs)
#include "tst_zinsertdialogs_x11.moc"

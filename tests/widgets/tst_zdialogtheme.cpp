// Reading theme sheets: the substitutions, the end of the text and the
// window opacity the settings ask for.
#include "zappsettings.h"
#include "zdialogtheme.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// A fresh temporary folder stands in for the application folder in each test, holding both the
// settings file and one theme called "fix". Sheets and settings are written there as raw bytes and
// read back through the theme functions.
class TestZDialogTheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readSheet_data();
    void readSheet();
    void missingSheet();
    void backgroundText_data();
    void backgroundText();
    void opacity_data();
    void opacity();
    void themeNameDefaults_data();
    void themeNameDefaults();

private:
    // Built from the temporary folder, so it can be called only between init() and cleanup().
    QString folder() const { return m_dir->path() + QStringLiteral("/themes/fix"); }
    QTemporaryDir* m_dir = nullptr;
};

void TestZDialogTheme::init()
{
    // QtTest runs init() before each row of a table too, so no sheet or setting of one row is seen
    // by the next.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Has to come before the theme functions are used, as they find the settings and the themes
    // through this path.
    ZAppSettings::setAppDirPath(m_dir->path());
    QVERIFY(QDir().mkpath(folder()));
}

void TestZDialogTheme::cleanup()
{
    delete m_dir;
    // Keeps a stale pointer from outliving the folder; init() sets a new one.
    m_dir = nullptr;
}

void TestZDialogTheme::readSheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // "@" stands for the theme folder in the expectations.
    QTest::newRow("path, colour, picture")
        << QByteArray("a{image:url(tolvarnote_themepath/x.png);color:%1;} b{border-image:url(%2);}")
        << "a{image:url(@/x.png);color:#123456;} b{border-image:url(sky.png);}";
    // The numbered markers follow the rule of QString::arg(): one text fills all the places of the
    // marker it belongs to.
    QTest::newRow("every occurrence")
        << QByteArray("tolvarnote_themepath %1 tolvarnote_themepath %1 %2") << "@ #123456 @ #123456 sky.png";
    // The colour goes to the lowest marker present, whatever its number. With %1 absent that is
    // %2, and the picture finds no place left.
    QTest::newRow("%2 without %1 takes the colour") << QByteArray("q{color:%2;}") << "q{color:#123456;}";
    // The lowest number counts, not the first position: %3 takes the colour although %5 stands
    // before it.
    QTest::newRow("%3 and %5: lowest first") << QByteArray("%5 %3") << "sky.png #123456";
    QTest::newRow("capitals are not the place-holder")
        << QByteArray("url(TOLVARNOTE_THEMEPATH/a.png) url(Tolvarnote_themepath/b.png)")
        << "url(TOLVARNOTE_THEMEPATH/a.png) url(Tolvarnote_themepath/b.png)";
    QTest::newRow("no markers, percent signs stay") << QByteArray("w{width:50%;}") << "w{width:50%;}";
    // The NUL is appended as a single character, because in a literal it would end the text handed
    // to the constructor.
    QTest::newRow("text ends at a NUL byte") << (QByteArray("kept{color:%1;}") + '\0' + QByteArray("lost{color:red;}"))
                                               << "kept{color:#123456;}";
    QTest::newRow("UTF-8") << QByteArray("/* \xc3\xa9t\xc3\xa9 */") << QString::fromUtf8("/* \xc3\xa9t\xc3\xa9 */");
    // An empty sheet is still a sheet: reading succeeds and gives an empty text, unlike a missing
    // file.
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestZDialogTheme::readSheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFile file(folder() + QStringLiteral("/mainWindow.qss"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // Starts with a text no row expects, so a call that returned true without writing its result
    // would fail, the empty file included.
    QString sheet = QStringLiteral("untouched");
    QVERIFY(ZDialogTheme::readSheet(folder(), QStringLiteral("mainWindow.qss"), QStringLiteral("#123456"),
                                    QStringLiteral("sky.png"), &sheet));
    // The theme folder has a new random name in each row and can't be written in the table, so "@"
    // is exchanged for it here.
    QCOMPARE(sheet, QString(expected).replace(QLatin1Char('@'), folder()));
}

void TestZDialogTheme::missingSheet()
{
    QString sheet = QStringLiteral("untouched");
    // init() made the theme folder but no dialog.qss in it, so this is the case of a missing file;
    // the second call below is that of a missing folder.
    QVERIFY(!ZDialogTheme::readSheet(folder(), QStringLiteral("dialog.qss"), QString(), QString(), &sheet));
    // On failure the caller's text is left as it was.
    QCOMPARE(sheet, QStringLiteral("untouched"));
    QVERIFY(!ZDialogTheme::readSheet(m_dir->path() + QStringLiteral("/themes/gone"), QStringLiteral("dialog.qss"),
                                     QString(), QString(), &sheet));
    // Markers inside the inserted texts are not filled again.
    QCOMPARE(ZDialogTheme::fillMarkers(QStringLiteral("%1|%2"), QStringLiteral("%2"), QStringLiteral("x")),
             QStringLiteral("%2|x"));
}

void TestZDialogTheme::backgroundText_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dark colour: light text") << "#303060" << "a{color:#d8dee9;color:#f2f4f7;}";
    QTest::newRow("light colour: dark text") << "#9999FF" << "a{color:#d8dee9;color:#20242b;}";
    // Without a colour to judge by, the marker gives way to an empty text, which leaves "color:;"
    // behind the theme's own colour.
    QTest::newRow("no colour: the theme's stands") << "" << "a{color:#d8dee9;color:;}";
    // A text that isn't a colour is treated like an empty one.
    QTest::newRow("no colour at all") << "not a colour" << "a{color:#d8dee9;color:;}";
}

// Text on the chosen background colour takes a colour that reads on it.
void TestZDialogTheme::backgroundText()
{
    QFETCH(QString, color);
    QFETCH(QString, expected);
    QFile file(folder() + QStringLiteral("/dialog.qss"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Of two colours in one rule the later one counts, so a filled marker overrides the theme's
    // colour before it.
    file.write("a{color:#d8dee9;color:tolvarnote_backgroundtext;}");
    file.close();
    QString sheet;
    QVERIFY(ZDialogTheme::readSheet(folder(), QStringLiteral("dialog.qss"), color, QString(), &sheet));
    QCOMPARE(sheet, expected);
}

void TestZDialogTheme::opacity_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("expected");
    QTest::newRow("100") << "app.Opacity=100" << 1.0;
    // The rows fit n / 100 + 0.001, held between 0.1 and 1: 50 gives 0.501, 1 would give 0.011 and
    // is raised to 0.1, and 100 would pass 1 and is cut to it.
    QTest::newRow("50") << "app.Opacity=50" << 0.501;
    QTest::newRow("missing counts as 100") << "" << 1.0;
    QTest::newRow("0 is held at the least opacity") << "app.Opacity=0" << 0.1;
    QTest::newRow("1 is held at the least opacity") << "app.Opacity=1" << 0.1;
    QTest::newRow("10") << "app.Opacity=10" << 0.101;
    QTest::newRow("49") << "app.Opacity=49" << 0.491;
    QTest::newRow("negative is held at the least opacity") << "app.Opacity=-40" << 0.1;
    // Text that can't be read as a number means fully opaque, as a missing line does, and not 0.
    QTest::newRow("not a number reads as 100") << "app.Opacity=half" << 1.0;
    QTest::newRow("above 100") << "app.Opacity=250" << 1.0;
}

void TestZDialogTheme::opacity()
{
    QFETCH(QString, line);
    QFETCH(double, expected);
    QFile file(ZAppSettings::settingsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as plain text and not through QSettings, so the rows can hold a malformed value or
    // no line at all. The theme is named so that apply() below finds the sheet in folder().
    file.write("[Settings]\napp.theme=fix\n" + line.toUtf8() + "\n");
    file.close();
    QVERIFY(qAbs(ZDialogTheme::opacity() - expected) < 1e-6);

    // The opacity comes from the settings alone; the sheet is needed for apply().
    QFile sheet(folder() + QStringLiteral("/dialog.qss"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("QDialog{color:red;}");
    sheet.close();
    QDialog dialog;
    QVERIFY(ZDialogTheme::apply(&dialog, true));
    QCOMPARE(dialog.styleSheet(), QStringLiteral("QDialog{color:red;}"));
    // Looser than the check above because a widget keeps its opacity in 255 steps: 0.501 may come
    // back as 127 / 255, about 0.498.
    QVERIFY(qAbs(dialog.windowOpacity() - expected) < 0.01);
}

void TestZDialogTheme::themeNameDefaults_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named") << "fix" << "fix";
    QTest::newRow("none named") << "" << "default";
}

void TestZDialogTheme::themeNameDefaults()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // For an empty name the key is left out altogether, so that row tests a setting that was never
    // stored.
    if (!stored.isEmpty())
        settings.setValue(QStringLiteral("Settings/app.theme"), stored);
    // Writes the file now; the theme functions read it while this object still exists.
    settings.sync();
    QCOMPARE(ZDialogTheme::currentTheme(), expected);
    // Only the path is compared: init() makes no "default" folder, so the name is turned into a
    // path without looking for it on disk.
    QCOMPARE(ZDialogTheme::themeFolder(expected), m_dir->path() + QStringLiteral("/themes/") + expected);
}

QTEST_MAIN(TestZDialogTheme)
#include "tst_zdialogtheme.moc"

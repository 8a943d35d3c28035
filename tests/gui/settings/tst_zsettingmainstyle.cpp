// The appearance page: themes, opacity, colour, widget style and saving.
#include "settingsfixture.h"

#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "ziconlistmodel.h"
#include "zsettingmainstyle.h"
#include "ztableview.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QtTest>

using namespace SettingsFixture;

namespace {

// Stands in for the user at dialogs run through ZDialogProvider: a QColorDialog is accepted with
// the colour set beforehand, and a dialog of another class is rejected. An invalid color plays a
// user who cancels.
class Dialogs : public ZDialogProvider
{
public:
    // Installed for the object's lifetime. The destructor puts null back whatever was installed
    // before, so two of these must not overlap: the end of one would also take the other out of
    // use.
    Dialogs() { ZDialogProvider::setInstance(this); }
    ~Dialogs() override { ZDialogProvider::setInstance(nullptr); }
    int execDialog(QDialog* dialog) override
    {
        auto* colors = qobject_cast<QColorDialog*>(dialog);
        if (!colors || !color.isValid())
            return QDialog::Rejected;
        colors->setCurrentColor(color);
        return QDialog::Accepted;
    }
    QColor color;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// Each test builds a page over a fresh folder, moves its widgets or calls its slots directly, and
// then compares, as the case needs, the settings file, the quick values ZAppSettings holds and the
// signals sent.
class TestZSettingMainStyle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsThemesWithPreviews();
    void opacity_data();
    void opacity();
    void themeClickStoresAndRestyles();
    void colourSwatchAndCustomColour();
    void saveAnnouncements_data();
    void saveAnnouncements();
    void widgetStyleApplied();
    void iconThemeFallsBackToFirst();

private:
    QString app(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // Both belong to the test object and live from init to cleanup; app() may be called only in
    // between, since it reads m_dir.
    AppFolder* m_dir = nullptr;
    Dialogs* m_dialogs = nullptr;
};

// Qt Test runs this before each test function and each data row, so a row cannot see what the one
// before it stored in its folder.
void TestZSettingMainStyle::init()
{
    m_dir = new AppFolder;
    QVERIFY(m_dir->isValid());
    m_dialogs = new Dialogs;
    QImage preview(16, 10, QImage::Format_RGB32);
    preview.fill(Qt::gray);
    for (const char* theme : {"alpha", "beta"}) {
        QDir().mkpath(app(QStringLiteral("themes/") + QLatin1String(theme)));
        QVERIFY(preview.save(app(QStringLiteral("themes/%1/preview.png").arg(QLatin1String(theme)))));
        writeFile(app(QStringLiteral("themes/%1/dialog.qss").arg(QLatin1String(theme))),
                  QByteArray("/*") + theme + "*/ QWidget{background:%1;}");
    }
    // A folder without a preview is no theme of the list.
    QDir().mkpath(app(QStringLiteral("themes/nopreview")));
    // Two icon themes, so that a change from silk to other and a fallback to the first entry can
    // both be tested.
    QDir().mkpath(app(QStringLiteral("icons/silk")));
    QDir().mkpath(app(QStringLiteral("icons/other")));
}

void TestZSettingMainStyle::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void TestZSettingMainStyle::listsThemesWithPreviews()
{
    ZSettingMainStyle page;
    // Sorted in a copy, because the order in which folders are listed is not part of the test.
    // page.themeNames itself keeps its order: the loop below relies on entry i of themeNames and
    // of themeIcons being the same theme.
    QStringList names = page.themeNames;
    names.sort();
    QCOMPARE(names, (QStringList{"alpha", "beta"}));
    QCOMPARE(page.themeModel->rowCount(), 2);
    for (int i = 0; i < page.themeNames.size(); ++i)
        QCOMPARE(page.themeIcons.at(i), app(QStringLiteral("themes/%1/preview.png").arg(page.themeNames.at(i))));
    QCOMPARE(page.themeView->viewMode(), QListView::IconMode);
    // A slider position p stands for p + 50 percent: the maximum 50 is full opacity and 0 is half.
    QCOMPARE(page.opacitySlider->maximum(), 50);
}

void TestZSettingMainStyle::opacity_data()
{
    QTest::addColumn<QString>("stored");
    // Stored 80 is shown as 80 - 50 = 30 and sent as (30 + 50) / 100 = 0.8.
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("written");
    QTest::addColumn<double>("sent");
    // "written": what the file holds after a save with the slider untouched
    // (0: nothing). A value the start-up would make fainter than the slider
    // shows is replaced by the shown one; one it makes full opacity as shown
    // (none, above the range) stays as it is.
    QTest::newRow("80") << "app.Opacity=80" << 30 << 80 << 0.8;
    QTest::newRow("40") << "app.Opacity=40" << 50 << 100 << 1.0;
    // By the sum alone 50 would be position 0, but it is treated like the 40 above: shown at full
    // opacity, and replaced by 100 on save.
    QTest::newRow("50") << "app.Opacity=50" << 50 << 100 << 1.0;
    QTest::newRow("above the range") << "app.Opacity=150" << 50 << 150 << 1.0;
    QTest::newRow("missing") << "" << 50 << 0 << 1.0;
    QTest::newRow("100") << "app.Opacity=100" << 50 << 100 << 1.0;
}

void TestZSettingMainStyle::opacity()
{
    QFETCH(QString, stored);
    QFETCH(int, slider);
    QFETCH(int, written);
    QFETCH(double, sent);
    writeIni(QStringLiteral("[Settings]\napp.theme=alpha\n") + stored + QLatin1Char('\n'));
    ZSettingMainStyle page;
    QCOMPARE(page.opacitySlider->value(), slider);
    QSignalSpy styles(&page, &ZSettingMainStyle::setStyleStr);
    page.settingSave(true);
    QCOMPARE(styles.count(), 1);
    // Argument 3 is the opacity as a fraction. It is compared with a tolerance because a float 0.8
    // is not equal to the double 0.8.
    QVERIFY(qAbs(styles.at(0).at(3).toFloat() - sent) < 1e-4);
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.Opacity")).toInt(), written);
    // toInt() gives 0 for a missing key as well, so the row with written = 0 needs this check that
    // no key was created.
    QCOMPARE(SettingsFixture::isStored(QStringLiteral("app.Opacity")), written != 0);
    if (written != 0)
        QVERIFY(qAbs(ZDialogTheme::opacity() - sent) < 0.01);
    // Shown and stored agree now: a second save writes nothing.
    {
        // No save would produce the text kept, so finding it after the second save shows that the
        // key was left alone. The block ends the QSettings object, which writes the text to disk
        // before the page saves.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.Opacity"), QStringLiteral("kept"));
    }
    page.settingSave(true);
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.Opacity")).toString(), QStringLiteral("kept"));
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        if (written != 0)
            settings.setValue(QStringLiteral("Settings/app.Opacity"), written);
        else
            settings.remove(QStringLiteral("Settings/app.Opacity"));
    }

    // Moving the slider previews at once; the file keeps its value.
    styles.clear();
    // The rows start at 30 or 50, so moving to 0 is a change in each of them and sends one signal,
    // with (0 + 50) / 100 = 0.5.
    page.opacitySlider->setValue(0);
    QCOMPARE(styles.count(), 1);
    QVERIFY(qAbs(styles.at(0).at(3).toFloat() - 0.5) < 1e-4);
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.Opacity")).toInt(), written);
    // A save of false recomputes the opacity only.
    styles.clear();
    page.settingSave(false);
    QCOMPARE(styles.count(), 0);
    QVERIFY(qAbs(page.opacity - 0.5f) < 1e-4);
    // The moved slider is written by the next save.
    page.settingSave(true);
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.Opacity")).toInt(), 50);
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.Opacity")).toInt(), 50);
}

void TestZSettingMainStyle::themeClickStoresAndRestyles()
{
    writeIni(QStringLiteral("[Settings]\napp.theme=alpha\napp.BackGroundColor=#445566\napp.Opacity=80\n"));
    QWidget window;
    // The page gets its parent only after construction, so it has to find its window later than
    // that, at the latest on the click. The window then owns the page and deletes it.
    auto* page = new ZSettingMainStyle(nullptr);
    page->setParent(&window);
    QSignalSpy styles(page, &ZSettingMainStyle::setStyleStr);
    Announcements heard;
    const int beta = page->themeNames.indexOf(QStringLiteral("beta"));
    QVERIFY(beta >= 0);
    page->onThemeListClicked(page->themeModel->index(beta, 0));
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.theme")).toString(), QStringLiteral("beta"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.theme")).toString(), QStringLiteral("beta"));
    // A theme click is stored at once but not announced as a setting; listeners learn of it
    // through setStyleStr.
    QCOMPARE(heard.list, QStringList());
    QCOMPARE(styles.count(), 1);
    QCOMPARE(styles.at(0).at(0).toString(), QStringLiteral("beta"));
    QCOMPARE(styles.at(0).at(1).toString(), QStringLiteral("#445566"));
    // The settings window and the page take the new theme's dialog sheet.
    QCOMPARE(window.styleSheet(), QStringLiteral("/*beta*/ QWidget{background:#445566;}"));
    QCOMPARE(page->styleSheet(), window.styleSheet());
    QVERIFY(qAbs(window.windowOpacity() - 0.801) < 0.01);

    // A row past the list changes nothing.
    styles.clear();
    page->onThemeListClicked(page->themeModel->index(5, 0));
    QCOMPARE(styles.count(), 0);
}

void TestZSettingMainStyle::colourSwatchAndCustomColour()
{
    writeIni(QStringLiteral("[Settings]\napp.theme=alpha\n"));
    ZSettingMainStyle page;
    QSignalSpy styles(&page, &ZSettingMainStyle::setStyleStr);
    const QModelIndex swatch = page.colorTable->model()->index(0, 1);
    const QString color = swatch.data(Qt::UserRole).toString();
    QVERIFY(color.startsWith(QLatin1Char('#')));
    page.onColorTableCurChanged(swatch, QModelIndex());
    QCOMPARE(page.bgColor, color);
    QCOMPARE(styles.last().at(1).toString(), color);
    QVERIFY(page.colorSample->text().contains(QStringLiteral("BACKGROUND-COLOR:") + color));

    // The invalid colour makes the provider reject the dialog, and a cancelled dialog must neither
    // send a signal nor change the swatch colour chosen above.
    m_dialogs->color = QColor();
    styles.clear();
    page.onBgColorBtn();
    QCOMPARE(styles.count(), 0);
    QCOMPARE(page.bgColor, color);
    m_dialogs->color = QColor(QStringLiteral("#0a0b0c"));
    page.onBgColorBtn();
    QCOMPARE(page.bgColor, QStringLiteral("#0a0b0c"));
    QCOMPARE(styles.count(), 1);
    // Not in the file before the save.
    QVERIFY(!isStored(QStringLiteral("app.BackGroundColor")));
    page.settingSave(true);
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.BackGroundColor")).toString(), QStringLiteral("#0a0b0c"));
}

void TestZSettingMainStyle::saveAnnouncements_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("announced");
    QTest::newRow("nothing changed") << "" << QStringList();
    // A new size is announced together with the unchanged family, family first.
    QTest::newRow("font size 10 to 12") << "size" << QStringList{"app.font=" + QFont(QStringLiteral("Sans")).family(), "app.fontsize=12"};
    QTest::newRow("icon theme") << "icons" << QStringList{"app.icon_theme=other"};
}

void TestZSettingMainStyle::saveAnnouncements()
{
    QFETCH(QString, change);
    QFETCH(QStringList, announced);
    const QString family = QFont(QStringLiteral("Sans")).family();
    writeIni(QStringLiteral("[Settings]\napp.theme=alpha\napp.uistyle=Fusion\napp.icon_theme=silk\napp.font=%1\n"
                            "app.fontsize=10\n")
                 .arg(family));
    ZSettingMainStyle page;
    // The font box shows the families the system has; take what it shows.
    const QString shown = page.fontBox->currentFont().family();
    // The box may show another family than the one asked for. That would count as a change of
    // font, so the file is brought into line with the box before the save.
    if (shown != family) {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.font"), shown);
    }
    if (change == QLatin1String("size"))
        page.fontSizeBox->setValue(12);
    else if (change == QLatin1String("icons"))
        page.iconThemeBox->setCurrentIndex(page.iconThemeBox->findText(QStringLiteral("other")));
    // Started after the widget changes above, so the one expected signal is that of the save.
    QSignalSpy styles(&page, &ZSettingMainStyle::setStyleStr);
    Announcements heard;
    page.settingSave(true);
    QStringList expected = announced;
    // The data rows were built before the page existed and carry the requested family; it is
    // swapped for the one shown. Rows without app.font stay as they are.
    expected.replaceInStrings(QStringLiteral("app.font=") + family, QStringLiteral("app.font=") + shown);
    QCOMPARE(heard.list, expected);
    QCOMPARE(styles.count(), 1);
    // Colour and opacity the user left alone are not written.
    QVERIFY(!isStored(QStringLiteral("app.BackGroundColor")));
    QVERIFY(!isStored(QStringLiteral("app.Opacity")));
    if (change == QLatin1String("size")) {
        QCOMPARE(SettingsFixture::stored(QStringLiteral("app.fontsize")).toInt(), 12);
        QCOMPARE(QApplication::font().pointSize(), 12);
        QCOMPARE(QApplication::font().weight(), int(QFont::Normal));
    }
}

void TestZSettingMainStyle::widgetStyleApplied()
{
    writeIni(QStringLiteral("[Settings]\napp.uistyle=Fusion\n"));
    ZSettingMainStyle page;
    QCOMPARE(page.uiStyleBox->itemText(0), QStringLiteral("NorwegianWood"));
    QCOMPARE(page.uiStyleBox->currentText(), QStringLiteral("Fusion"));
    page.onStleTextChanged(QStringLiteral("NorwegianWood"));
    QCOMPARE(QString::fromLatin1(QApplication::style()->metaObject()->className()),
             QStringLiteral("NorwegianWoodStyle"));
    page.uiStyleBox->setCurrentIndex(0);
    Announcements heard;
    page.settingSave(true);
    QVERIFY(heard.list.contains(QStringLiteral("app.uistyle=NorwegianWood")));
    // The style belongs to the whole application and would outlast the page, so Fusion is put
    // back.
    page.onStleTextChanged(QStringLiteral("Fusion"));
    QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
}

void TestZSettingMainStyle::iconThemeFallsBackToFirst()
{
    writeIni(QStringLiteral("[Settings]\napp.icon_theme=gone\n"));
    ZSettingMainStyle page;
    // The stored name gone matches neither silk nor other, so the first entry is shown.
    QCOMPARE(page.iconThemeBox->currentIndex(), 0);
    QVERIFY(page.iconThemeBox->count() > 1);
    // Shown, not chosen: an idle save keeps the file; a choice is written.
    Announcements heard;
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
    QCOMPARE(SettingsFixture::stored(QStringLiteral("app.icon_theme")).toString(), QStringLiteral("gone"));
    page.iconThemeBox->setCurrentIndex(1);
    const QString chosen = page.iconThemeBox->currentText();
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList{QStringLiteral("app.icon_theme=") + chosen});
}

QTEST_MAIN(TestZSettingMainStyle)
#include "tst_zsettingmainstyle.moc"

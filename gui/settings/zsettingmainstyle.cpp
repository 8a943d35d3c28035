/*
 * Builds the appearance page and keeps the controls, the look on screen and the settings file in
 * step. The constructor fills the controls from the file and the running program, then records in
 * m_shown what they display. A picked theme, colour or opacity changes its member and ends in
 * applyPreview, which signals the new look and restyles the settings window. The theme is stored
 * on the click; settingSave handles colour, opacity, widget style, icon theme and font, passing
 * m_shown to ZSettingSaver.
 */
#include "zsettingmainstyle.h"

#include "norwegianwoodstyle.h"
#include "zappsettings.h"
#include "zcolordelegate.h"
#include "zcolordialog.h"
#include "zdialogtheme.h"
#include "ziconlistmodel.h"
#include "zlog.h"
#include "zreadabletext.h"
#include "zsettingsaver.h"
#include "ztableview.h"
#include "zthumbnailmodel.h"
#include "zutils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

ZSettingMainStyle::ZSettingMainStyle(QWidget* parent) : ZSettingPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);

    auto* themeGroup = new QGroupBox(tr("Theme"), this);
    auto* themeGrid = new QGridLayout(themeGroup);
    themeView = new QListView(themeGroup);
    themeModel = new ZIconListModel(this);
    // Has to run before the model is filled: it fills themeNames and themeIcons in step, so that
    // row 3 of the view means entry 3 of both lists.
    listThemes();
    themeModel->nameList = themeNames;
    themeModel->setIconList(themeIcons);
    themeView->setModel(themeModel);
    themeView->setMovement(QListView::Static);
    themeView->setWrapping(false);
    themeView->setViewMode(QListView::IconMode);
    themeView->setIconSize(QSize(92, 92));
    themeView->setFlow(QListView::LeftToRight);
    themeView->setSpacing(6);
    themeGrid->addWidget(themeView, 0, 0, 1, 2);
    layout->addWidget(themeGroup);

    auto* uiGroup = new QGroupBox(tr("UI style"), this);
    auto* uiGrid = new QGridLayout(uiGroup);
    uiGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    uiStyleBox = new QComboBox(uiGroup);
    iconThemeBox = new QComboBox(uiGroup);
    fontBox = new QFontComboBox(uiGroup);
    fontSizeBox = new QSpinBox(uiGroup);
    auto* hint = new QLabel(uiGroup);
    // Its colour comes with the theme, which knows the ground beneath.
    hint->setObjectName(QStringLiteral("restartHint"));
    hint->setTextFormat(Qt::RichText);
    hint->setText(QStringLiteral("<font style='FONT-SIZE: 10pt;'>(%1)</font>").arg(tr("need restart")));
    opacitySlider = new QSlider(Qt::Horizontal, uiGroup);
    opacitySlider->setToolTip(tr("Set BackGround Opacity"));
    opacitySlider->setFocusPolicy(Qt::StrongFocus);
    opacitySlider->setMaximum(50);
    opacitySlider->setSingleStep(1);
    // Set before valueChanged is connected, so no preview runs yet. Positions 0 to 50 stand for
    // opacities 0.5 to 1.0.
    opacitySlider->setValue(opacitySlider->maximum());
    uiGrid->addWidget(new QLabel(tr("Style System:"), uiGroup), 0, 0);
    uiGrid->addWidget(uiStyleBox, 0, 1);
    uiGrid->addWidget(new QLabel(tr("Icon Theme:"), uiGroup), 0, 2);
    uiGrid->addWidget(iconThemeBox, 0, 3);
    uiGrid->addWidget(new QLabel(tr("Font Name:"), uiGroup), 1, 0);
    uiGrid->addWidget(fontBox, 1, 1);
    uiGrid->addWidget(new QLabel(tr("Font Size:"), uiGroup), 1, 2);
    uiGrid->addWidget(fontSizeBox, 1, 3);
    uiGrid->addWidget(hint, 1, 4);
    uiGrid->addWidget(new QLabel(tr("Opacity"), uiGroup), 3, 0);
    uiGrid->addWidget(opacitySlider, 3, 1, 1, 4);
    layout->addWidget(uiGroup);
    connect(opacitySlider, &QSlider::valueChanged, this, &ZSettingMainStyle::onOpacityChanged);

    auto* colorGroup = new QGroupBox(tr("BackGround Color"), this);
    auto* colorGrid = new QGridLayout(colorGroup);
    colorTable = new ZTableView(colorGroup);
    auto* colorModel = new ZThumbnailModel(this);
    colorModel->setColumnNum(14);
    QStringList colors = ZUtils::listAllColor();
    colorModel->setIconList(colors);
    colorTable->setModel(colorModel);
    // A Qt view does not take ownership of its delegate, so the table is made its parent and
    // deletes it.
    auto* swatches = new ZColorDelegate();
    swatches->setParent(colorTable);
    colorTable->setItemDelegate(swatches);
    colorTable->setShowGrid(false);
    colorTable->setSelectionMode(QAbstractItemView::SingleSelection);
    colorTable->horizontalHeader()->hide();
    colorTable->verticalHeader()->hide();
    for (int column = 0; column < 14; ++column)
        colorTable->setColumnWidth(column, 34);
    colorTable->setMinimumHeight(90);
    colorSample = new QLabel(colorGroup);
    colorSample->setTextFormat(Qt::RichText);
    auto* customButton = new QPushButton(tr("Custom"), colorGroup);
    customButton->setToolTip(tr("Custom BackGround Color"));
    colorGrid->addWidget(colorTable, 0, 0, 3, 1);
    colorGrid->addWidget(new QLabel(colorGroup), 0, 1);
    colorGrid->addWidget(colorSample, 1, 1);
    colorGrid->addWidget(customButton, 2, 1);
    layout->addWidget(colorGroup);
    connect(customButton, &QPushButton::clicked, this, &ZSettingMainStyle::onBgColorBtn);
    connect(colorTable, &ZTableView::onTableCurChanged, this, &ZSettingMainStyle::onColorTableCurChanged);
    connect(themeView, &QListView::clicked, this, &ZSettingMainStyle::onThemeListClicked);

    uiStyleBox->addItem(QStringLiteral("NorwegianWood"));
    uiStyleBox->addItems(QStyleFactory::keys());
    // textActivated comes from a choice by the user, not from setCurrentIndex, so showing the
    // style in effect below does not apply it again.
    connect(uiStyleBox, &QComboBox::textActivated, this,
            &ZSettingMainStyle::onStleTextChanged);
    const QDir icons(ZAppSettings::folderPath(ZAppSettings::Icons));
    if (icons.exists())
        iconThemeBox->addItems(icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    fontSizeBox->setRange(10, 20);

    // Each control shows what is in effect: the stored value, or without
    // one what the program runs with.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    // Theme, colour and picture have to be loaded before the slider is set: a stored opacity of 80
    // moves it from 50 to 30, which runs onOpacityChanged and a preview with these values. With
    // 100 stored it does not move, and opacity keeps its initial 1.0.
    currTheme = ZDialogTheme::currentTheme();
    bgColor = settings.value(QStringLiteral("app.BackGroundColor")).toString();
    bgImage = settings.value(QStringLiteral("app.BackGroundImage")).toString();
    showColorSample();
    const QVariant storedOpacity = settings.value(QStringLiteral("app.Opacity"));
    opacitySlider->setValue(sliderValue(storedOpacity.toInt()));
    const QString uiStyle = settings.value(QStringLiteral("app.uistyle")).toString();
    // A stored name that is not in the list gives -1 and leaves the box without a choice. Without
    // a stored name the running style is looked up by object name, ignoring case, so that "fusion"
    // finds "Fusion".
    int styleIndex = uiStyleBox->findText(uiStyle, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (uiStyle.isEmpty() && QApplication::style())
        styleIndex = uiStyleBox->findText(QApplication::style()->objectName(), Qt::MatchFixedString);
    uiStyleBox->setCurrentIndex(styleIndex);
    const QString iconTheme = settings.value(QStringLiteral("app.icon_theme"), QIcon::themeName()).toString();
    const int iconIndex = iconThemeBox->findText(iconTheme, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iconIndex >= 0)
        iconThemeBox->setCurrentIndex(iconIndex);
    // No font chosen yet: the font in use.
    const QString family = settings.value(QStringLiteral("app.font")).toString();
    fontBox->setCurrentFont(family.isEmpty() ? QApplication::font() : QFont(family));
    const int fontSize = settings.value(QStringLiteral("app.fontsize")).toInt();
    // The spin box holds the value to its range of 10 to 20: a stored 24 shows as 20. A missing or
    // non-numeric size reads as 0 and gives way to the size of the application font.
    fontSizeBox->setValue(fontSize > 0 ? fontSize : QApplication::font().pointSize());
    settings.endGroup();
    // Taken once the controls are filled, so it holds what they really show after clamping and
    // fallbacks, such as 20 for a stored font size of 24.
    m_shown = shownValues();
    // A stored opacity of 50 or less is in force at start-up, but the slider
    // shows full opacity: saving writes the shown value, so that the window
    // the next start makes looks as the page says.
    if (qAbs(ZDialogTheme::opacityFromSetting(storedOpacity) - opacityOf(opacitySlider->value())) > 0.01)
        m_shown.remove(QStringLiteral("app.Opacity"));
}

ZSettingMainStyle::~ZSettingMainStyle() = default;

QString ZSettingMainStyle::backgroundStyleSheet(const QString& image, const QString& color)
{
    Q_UNUSED(image);
    Q_UNUSED(color);
    return QString();
}

// The stored form is a percentage, while the slider counts from 50 percent up: 80 gives 30, 100
// gives 50, and 130 is cut to 50. A missing key reads as 0 and gives 50, full opacity.
int ZSettingMainStyle::sliderValue(int storedOpacity)
{
    return storedOpacity <= 50 ? 50 : qMin(storedOpacity - 50, 50);
}

// Position 0 gives 0.5, 30 gives 0.8 and 50 gives 1.0. This agrees with the stored form, position
// plus 50: position 30 is stored as 80.
float ZSettingMainStyle::opacityOf(int sliderValue)
{
    return float(sliderValue) / 100.0f + 0.5f;
}

// Keys and values have to take the same form as in settingSave, for example the opacity as
// position plus 50. The theme has no entry because storeTheme writes it on the click.
QVariantHash ZSettingMainStyle::shownValues() const
{
    return {{QStringLiteral("app.BackGroundColor"), bgColor},
            {QStringLiteral("app.Opacity"), opacitySlider->value() + 50},
            {QStringLiteral("app.uistyle"), uiStyleBox->currentText()},
            {QStringLiteral("app.icon_theme"), iconThemeBox->currentText()},
            {QStringLiteral("app.font"), fontBox->currentFont().family()},
            {QStringLiteral("app.fontsize"), fontSizeBox->value()}};
}

// A folder counts as a theme only when it holds preview.png. Name and picture are appended
// together to keep the two lists aligned; nothing is cleared first, so a second call would list
// each theme twice.
void ZSettingMainStyle::listThemes()
{
    const QDir themes(ZAppSettings::folderPath(ZAppSettings::Themes));
    for (const QString& name : themes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString preview = themes.filePath(name) + QStringLiteral("/preview.png");
        if (!QFileInfo::exists(preview))
            continue;
        themeNames << name;
        themeIcons << preview;
    }
}

void ZSettingMainStyle::showColorSample()
{
    colorSample->setText(ZReadableText::sampleHtml(bgColor, tr("Sample"), 12));
}

void ZSettingMainStyle::applyPreview()
{
    emit setStyleStr(currTheme, bgColor, bgImage, opacity);

    QString sheet;
    const QString folder = ZDialogTheme::themeFolder(ZDialogTheme::currentTheme());
    if (!QDir(folder).exists() ||
        !ZDialogTheme::readSheet(folder, QStringLiteral("dialog.qss"), bgColor, bgImage, &sheet))
        return;
    const qreal windowOpacity = ZDialogTheme::opacity();
    if (QWidget* host = window(); host != this) {
        host->setStyleSheet(sheet);
        host->setWindowOpacity(windowOpacity);
    }
    setStyleSheet(sheet);
    setWindowOpacity(windowOpacity);
}

void ZSettingMainStyle::onThemeListClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= themeNames.size())
        return;
    currTheme = themeNames.at(index.row());
    // Stored before the preview, because applyPreview asks ZDialogTheme for the current theme
    // instead of reading currTheme.
    storeTheme(currTheme);
    applyPreview();
}

void ZSettingMainStyle::storeTheme(const QString& theme)
{
    ZLOG_DEBUG() << "theme selected:" << theme;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/app.theme"), theme);
    // Puts the choice in the file before the value for this run changes, instead of leaving the
    // write to the destructor.
    settings.sync();
    ZAppSettings::setQuickValue(QStringLiteral("app.theme"), theme);
}

void ZSettingMainStyle::onOpacityChanged(int value)
{
    opacity = opacityOf(value);
    applyPreview();
}

void ZSettingMainStyle::onColorTableCurChanged(const QModelIndex& current, const QModelIndex& previous)
{
    Q_UNUSED(previous);
    const QString color = current.data(Qt::UserRole).toString();
    if (color.isEmpty())
        return;
    bgColor = color;
    showColorSample();
    applyPreview();
}

void ZSettingMainStyle::onBgColorBtn()
{
    const QColor color = ZColorDialog::getColor(Qt::white, this, QString(), QColorDialog::ShowAlphaChannel);
    if (!color.isValid())
        return;
    bgColor = color.name();
    showColorSample();
    applyPreview();
}

void ZSettingMainStyle::onStleTextChanged(const QString& text)
{
    ZLOG_DEBUG() << "onStleTextChanged:" << text;
    // The factory returns null for a name it does not know, and the running style then stays.
    // QApplication::setStyle takes ownership of the new style, so it is not deleted here.
    QStyle* style = text == QLatin1String("NorwegianWood") ? new NorwegianWoodStyle() : QStyleFactory::create(text);
    if (!style)
        return;
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
}

void ZSettingMainStyle::settingSave(bool save)
{
    opacity = opacityOf(opacitySlider->value());
    if (!save)
        return;
    ZSettingSaver saver(&m_shown);
    QSettings& settings = saver.settings();
    const int storedOpacity = opacitySlider->value() + 50;
    if (saver.saveText(QStringLiteral("app.BackGroundColor"), bgColor))
        ZAppSettings::setQuickValue(QStringLiteral("app.BackGroundColor"), bgColor);
    if (saver.saveInt(QStringLiteral("app.Opacity"), storedOpacity))
        ZAppSettings::setQuickValue(QStringLiteral("app.Opacity"), storedOpacity);

    saver.saveText(QStringLiteral("app.uistyle"), uiStyleBox->currentText());
    saver.saveText(QStringLiteral("app.icon_theme"), iconThemeBox->currentText());

    const QString family = fontBox->currentFont().family();
    const int size = fontSizeBox->value();
    // Family and size are treated as one setting: if only the size goes from 12 to 14, both keys
    // are written and the application font is set from both. An untouched pair is left alone, so a
    // fallback font shown for a missing key is not stored by a mere save.
    const bool fontTouched = !saver.untouched(QStringLiteral("app.font"), family)
                             || !saver.untouched(QStringLiteral("app.fontsize"), size);
    if (fontTouched && (settings.value(QStringLiteral("app.font")).toString() != family ||
                        settings.value(QStringLiteral("app.fontsize")).toInt() != size)) {
        ZSettingSaver::announce(QStringLiteral("app.font"), family);
        settings.setValue(QStringLiteral("app.font"), family);
        ZSettingSaver::announce(QStringLiteral("app.fontsize"), QString::number(size));
        settings.setValue(QStringLiteral("app.fontsize"), size);
        QFont font(family, size, QFont::Normal, false);
        QApplication::setFont(font);
    }
    // Later saves on the same page start from what this one left, not from the values first
    // loaded.
    m_shown = shownValues();
    emit setStyleStr(currTheme, bgColor, bgImage, opacity);
}

void ZSettingMainStyle::restoreDefault()
{
}

/*
 * Edits how the note list is laid out and which background notes get by default. load fills the
 * widgets from the settings file and the quick values and records them in m_shown; settingSave
 * hands that record to ZSettingSaver and then renews it. For the background, the radio buttons say
 * which kind is wanted, colorStyle and imageStyle keep the last pick of each kind, and
 * previewStyle is the style text that gets saved.
 */
#include "zsettingnoteview.h"

#include "zappsettings.h"
#include "zcolordialog.h"
#include "ziconeditordialog.h"
#include "znotecelldelegate.h"
#include "zreadabletext.h"
#include "zsettingsaver.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Stands for the background folder inside stored styles, so that they do not depend on where the
// folder is: imageStyleFor puts it in and imagePathOf takes it out. With another word here, styles
// already stored would no longer lead to their pictures.
const char kNoteViewBackgroundWord[] = "tolvarnote_backgroundpath";

// The note list keeps its columns this wide until a width is chosen.
const int kColumnWidthInEffect = 300;

QString backgroundFolder()
{
    return ZAppSettings::folderPath(ZAppSettings::Backgrounds);
}

QSpinBox* makeSpinBox(QWidget* parent, int minimum, int maximum, int step)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

} // namespace

ZSettingNoteView::ZSettingNoteView(QWidget* parent) : ZSettingPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);

    auto* viewGroup = new QGroupBox(tr("Noteview Setting"), this);
    auto* viewGrid = new QGridLayout(viewGroup);
    viewGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    closeTabBox = new QCheckBox(tr("Show Close Button"), viewGroup);
    closeTabBox->setToolTip(tr("show CloseTab button or note"));
    lockTableBox = new QCheckBox(tr("Lock Table"), viewGroup);
    lockTableBox->setToolTip(tr("set Lock Table or note"));
    fishEyeBox = new QCheckBox(tr("FishEye Mode"), viewGroup);
    fishEyeBox->setToolTip(tr("notelist fishEye view Mode"));
    listModeBox = new QComboBox(viewGroup);
    listModeBox->setToolTip(tr("set default noteList mode"));
    // The item data is the untranslated word that is saved. load and settingSave rely on the
    // order: index 0 is the text list, index 1 the thumbnails.
    listModeBox->addItem(QIcon::fromTheme(QStringLiteral("textlist")), tr("textlist"), QStringLiteral("textlist"));
    listModeBox->addItem(QIcon::fromTheme(QStringLiteral("thumbnail")), tr("thumbnail"), QStringLiteral("thumbnail"));
    columnNumBox = new QComboBox(viewGroup);
    // The index itself is the stored number: 0 for auto, 1 to 4 for that many columns.
    columnNumBox->addItems({tr("auto"), tr("one Col"), tr("two col"), tr("three col"), tr("four col")});
    columnWidthBox = makeSpinBox(viewGroup, 100, 1000, 10);
    focusHeightBox = makeSpinBox(viewGroup, 200, 1000, 10);
    normalHeightBox = makeSpinBox(viewGroup, 100, 1000, 10);
    viewGrid->addWidget(closeTabBox, 0, 0);
    viewGrid->addWidget(lockTableBox, 0, 1);
    viewGrid->addWidget(fishEyeBox, 0, 2);
    viewGrid->addWidget(new QLabel(tr("List Mode:"), viewGroup), 1, 0);
    viewGrid->addWidget(listModeBox, 1, 1);
    viewGrid->addWidget(new QLabel(tr("Column Num:"), viewGroup), 2, 0);
    viewGrid->addWidget(columnNumBox, 2, 1);
    viewGrid->addWidget(new QLabel(tr("Column Width:"), viewGroup), 2, 2);
    viewGrid->addWidget(columnWidthBox, 2, 3);
    viewGrid->addWidget(new QLabel(tr("Normal Height:"), viewGroup), 3, 0);
    viewGrid->addWidget(normalHeightBox, 3, 1);
    viewGrid->addWidget(new QLabel(tr("Focus Height:"), viewGroup), 3, 2);
    viewGrid->addWidget(focusHeightBox, 3, 3);
    layout->addWidget(viewGroup);

    auto* noteGroup = new QGroupBox(tr("Note Setting"), this);
    auto* noteGrid = new QGridLayout(noteGroup);
    noteGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    autoSaveBox = new QCheckBox(tr("Auto Save"), noteGroup);
    autoSaveBox->setToolTip(tr("AutoSave note"));
    saveIntervalBox = makeSpinBox(noteGroup, 10, 600, 10);
    // The three buttons share a parent, so Qt keeps them exclusive without a button group;
    // checking one in code also clears the others.
    randomRadio = new QRadioButton(tr("Random Color"), noteGroup);
    colorRadio = new QRadioButton(tr("Fixed Color"), noteGroup);
    imageRadio = new QRadioButton(tr("Fixed Image"), noteGroup);
    colorSample = new QLabel(noteGroup);
    colorSample->setTextFormat(Qt::RichText);
    imageSample = new QLabel(noteGroup);
    imageSample->setFixedSize(48, 48);
    auto* colorButton = new QPushButton(tr("Custom"), noteGroup);
    colorButton->setToolTip(tr("Custom BackGround Color"));
    auto* imageButton = new QPushButton(tr("Custom"), noteGroup);
    imageButton->setToolTip(tr("Custom BackGround Image"));
    noteGrid->addWidget(autoSaveBox, 0, 0);
    noteGrid->addWidget(new QLabel(tr("interval(sec):"), noteGroup), 0, 1);
    noteGrid->addWidget(saveIntervalBox, 0, 2);
    noteGrid->addWidget(new QLabel(tr("Default BackGround of Note:"), noteGroup), 1, 0);
    noteGrid->addWidget(randomRadio, 2, 0);
    noteGrid->addWidget(colorRadio, 3, 0);
    noteGrid->addWidget(colorSample, 3, 1);
    noteGrid->addWidget(colorButton, 3, 2);
    noteGrid->addWidget(imageRadio, 4, 0);
    noteGrid->addWidget(imageSample, 4, 1);
    noteGrid->addWidget(imageButton, 4, 2);
    layout->addWidget(noteGroup);

    // setChecked does not emit clicked, so load can check this button without clearing
    // previewStyle.
    connect(randomRadio, &QRadioButton::clicked, this, &ZSettingNoteView::onRandomColorBtn);
    connect(colorButton, &QPushButton::clicked, this, &ZSettingNoteView::onCustomColorBtn);
    connect(imageButton, &QPushButton::clicked, this, &ZSettingNoteView::onCustomImageBtn);
    load();
}

ZSettingNoteView::~ZSettingNoteView() = default;

void ZSettingNoteView::load()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    closeTabBox->setChecked(settings.value(QStringLiteral("notelist.showCloseTab")).toBool());
    lockTableBox->setChecked(settings.value(QStringLiteral("notelist.lockTable")).toBool());
    fishEyeBox->setChecked(settings.value(QStringLiteral("notelist.fishEyeMode")).toBool());
    autoSaveBox->setChecked(settings.value(QStringLiteral("notelist.autoSave")).toBool());
    listModeBox->setCurrentIndex(
        settings.value(QStringLiteral("notelist.listmode")).toString() == QLatin1String("thumbnail") ? 1 : 0);
    // A count outside the list shows (and next saves) "auto".
    const int columns = settings.value(QStringLiteral("notelist.columnNum")).toInt();
    columnNumBox->setCurrentIndex(columns >= 0 && columns < columnNumBox->count() ? columns : 0);
    // A missing key shows what the note list uses without it.
    columnWidthBox->setValue(settings.value(QStringLiteral("notelist.columnWidth"), kColumnWidthInEffect).toInt());
    focusHeightBox->setValue(
        settings.value(QStringLiteral("notelist.focusHeight"), ZNoteCellDelegate::defaultFocusHeight).toInt());
    normalHeightBox->setValue(
        settings.value(QStringLiteral("notelist.normalHeight"), ZNoteCellDelegate::defaultNormalHeight).toInt());
    // A missing interval reads as 0, which the spin box raises to its minimum of 10; m_shown then
    // holds 10 as well.
    saveIntervalBox->setValue(settings.value(QStringLiteral("notelist.saveinterval")).toInt());
    settings.endGroup();

    previewStyle = ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString();
    // The kind of background is told from the style text itself; a text with neither word checks
    // no button here.
    if (previewStyle.contains(QLatin1String("background-image"))) {
        imageRadio->setChecked(true);
        showImageSample(imagePathOf(previewStyle));
    } else if (previewStyle.contains(QLatin1String("background-color"))) {
        colorRadio->setChecked(true);
        // "background-color: #ffcc00;" loses the property name and the semicolon, and trimmed
        // takes away the space left in front, which gives "#ffcc00".
        QString color = previewStyle;
        color.remove(QStringLiteral("background-color:")).remove(QLatin1Char(';'));
        showColorSample(color.trimmed());
    }
    // Comes after the style, so that random wins when both are set; the samples filled above stay
    // visible.
    if (ZAppSettings::getQuickValue(QStringLiteral("notelist.randomStyle")).toBool())
        randomRadio->setChecked(true);
    // Until something is picked, both kinds hold the loaded text, so checking another button
    // without a pick does not lose it.
    colorStyle = previewStyle;
    imageStyle = previewStyle;
    m_shown = shownValues();
}

// The style follows the same rule as in settingSave, and the two have to stay alike. Random gives
// an empty style. With no button checked imageStyle is used, which holds the loaded text, so a
// style of another kind survives a save.
QVariantHash ZSettingNoteView::shownValues() const
{
    QString style;
    if (colorRadio->isChecked())
        style = colorStyle;
    else if (!randomRadio->isChecked())
        style = imageStyle;
    return {{QStringLiteral("notelist.showCloseTab"), closeTabBox->isChecked()},
            {QStringLiteral("notelist.lockTable"), lockTableBox->isChecked()},
            {QStringLiteral("notelist.listmode"), listModeBox->currentData().toString()},
            {QStringLiteral("notelist.columnNum"), columnNumBox->currentIndex()},
            {QStringLiteral("notelist.columnWidth"), columnWidthBox->value()},
            {QStringLiteral("notelist.fishEyeMode"), fishEyeBox->isChecked()},
            {QStringLiteral("notelist.focusHeight"), focusHeightBox->value()},
            {QStringLiteral("notelist.normalHeight"), normalHeightBox->value()},
            {QStringLiteral("notelist.autoSave"), autoSaveBox->isChecked()},
            {QStringLiteral("notelist.saveinterval"), saveIntervalBox->value()},
            {QStringLiteral("notelist.previewStyle"), style}};
}

// Undoes imageStyleFor. "background-image: url( tolvarnote_backgroundpath/a.png );" is stripped
// down to the path with spaces around it and trimmed, then the word becomes the background folder.
// A path without the word keeps its folder; an empty style gives an empty path.
QString ZSettingNoteView::imagePathOf(const QString& style)
{
    QString path = style;
    path.remove(QStringLiteral("background-image:")).remove(QStringLiteral("url(")).remove(QStringLiteral(");"));
    return path.trimmed().replace(QLatin1String(kNoteViewBackgroundWord), backgroundFolder());
}

// Only a path that begins with the background folder gets the word; others are stored in full.
// With the folder /data/bg, /data/bg/a.png gives "background-image: url(
// tolvarnote_backgroundpath/a.png );", while /home/b.png stays as it is.
QString ZSettingNoteView::imageStyleFor(const QString& path)
{
    QString shown = path;
    if (shown.startsWith(backgroundFolder()))
        shown.replace(0, backgroundFolder().size(), QLatin1String(kNoteViewBackgroundWord));
    return QStringLiteral("background-image: url( %1 );").arg(shown);
}

void ZSettingNoteView::showColorSample(const QString& color)
{
    colorSample->setText(ZReadableText::sampleHtml(color, tr("Sample"), 12));
}

// A file that cannot be loaded gives a null pixmap; the label is then cleared so that it does not
// go on showing the former picture.
void ZSettingNoteView::showImageSample(const QString& path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        imageSample->clear();
    else
        imageSample->setPixmap(picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// colorStyle and imageStyle are left alone, so the user can go back to the former pick before
// saving.
void ZSettingNoteView::onRandomColorBtn()
{
    if (randomRadio->isChecked())
        previewStyle.clear();
}

// An invalid colour changes nothing. Otherwise the radio button follows the pick, and the text
// takes the form that load takes apart, such as "background-color: #ffcc00;".
void ZSettingNoteView::onCustomColorBtn()
{
    const QColor color = ZColorDialog::getColor(Qt::white, this, QString(), QColorDialog::ShowAlphaChannel);
    if (!color.isValid())
        return;
    colorRadio->setChecked(true);
    colorStyle = QStringLiteral("background-color: ") + color.name() + QLatin1Char(';');
    previewStyle = colorStyle;
    showColorSample(color.name());
}

void ZSettingNoteView::onCustomImageBtn()
{
    const QString path =
        ZIconEditorDialog::OpenGetIconFile({backgroundFolder() + QLatin1Char('/')}, this);
    if (path.isEmpty())
        return;
    imageRadio->setChecked(true);
    showImageSample(path);
    imageStyle = imageStyleFor(path);
    previewStyle = imageStyle;
}

void ZSettingNoteView::settingSave(bool save)
{
    if (!save)
        return;
    ZSettingSaver saver(&m_shown);
    QSettings& settings = saver.settings();
    saver.saveBool(QStringLiteral("notelist.showCloseTab"), closeTabBox->isChecked());
    saver.saveBool(QStringLiteral("notelist.lockTable"), lockTableBox->isChecked());

    // The mode is compared by meaning: a missing or unknown stored word counts as the text list,
    // as in load. The bool as 0 or 1 matches the box index, so false against index 1 lets
    // "thumbnail" be written.
    const bool storedThumbnail =
        settings.value(QStringLiteral("notelist.listmode")).toString() == QLatin1String("thumbnail");
    const QString mode = listModeBox->currentData().toString();
    if (!saver.untouched(QStringLiteral("notelist.listmode"), mode)
        && int(storedThumbnail) != listModeBox->currentIndex()) {
        ZSettingSaver::announce(QStringLiteral("notelist.listmode"), mode);
        settings.setValue(QStringLiteral("notelist.listmode"), mode);
    }
    saver.saveInt(QStringLiteral("notelist.columnNum"), columnNumBox->currentIndex());
    saver.saveInt(QStringLiteral("notelist.columnWidth"), columnWidthBox->value());

    // A change of the fish-eye mode also announces the focus height, even if the height stays the
    // same. The quick value is set before that, so a listener reading it then finds the new mode.
    if (saver.saveBool(QStringLiteral("notelist.fishEyeMode"), fishEyeBox->isChecked())) {
        ZAppSettings::setQuickValue(QStringLiteral("notelist.fishEyeMode"), fishEyeBox->isChecked());
        ZSettingSaver::announce(QStringLiteral("notelist.focusHeight"), QString::number(focusHeightBox->value()));
    }
    if (saver.saveInt(QStringLiteral("notelist.focusHeight"), focusHeightBox->value()))
        ZAppSettings::setQuickValue(QStringLiteral("notelist.focusHeight"), focusHeightBox->value());
    if (saver.saveInt(QStringLiteral("notelist.normalHeight"), normalHeightBox->value()))
        ZAppSettings::setQuickValue(QStringLiteral("notelist.normalHeight"), normalHeightBox->value());
    saver.saveBool(QStringLiteral("notelist.autoSave"), autoSaveBox->isChecked());
    saver.saveInt(QStringLiteral("notelist.saveinterval"), saveIntervalBox->value());

    // The colour and image buttons have no slot of their own, so one may have been checked without
    // a new pick. previewStyle is therefore worked out again from the buttons before it is saved.
    if (randomRadio->isChecked())
        previewStyle.clear();
    else if (colorRadio->isChecked())
        previewStyle = colorStyle;
    else
        previewStyle = imageStyle;
    // load takes this style from the quick values, not from the file, so a page opened later in
    // the same run needs the new text there.
    if (saver.saveText(QStringLiteral("notelist.previewStyle"), previewStyle))
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), previewStyle);
    m_shown = shownValues();
}

void ZSettingNoteView::restoreDefault()
{
}

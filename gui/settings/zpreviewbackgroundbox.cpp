/*
 * Lets the user choose a background colour or picture and keeps the choice as style text.
 * setStyleText() loads a style into the radio buttons and samples; the two Custom buttons replace
 * the style of their kind and emit styleChosen. checkedStyle() answers with the style of the
 * checked kind. Picture paths inside the backgrounds folder are stored with a fixed word in place
 * of the folder, which imagePathOf() turns back into the real path.
 */
#include "zpreviewbackgroundbox.h"

#include "zreadabletext.h"

#include "zappsettings.h"
#include "zcolordialog.h"
#include "ziconeditordialog.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Stands for the backgrounds folder in stored styles, so that they stay valid when the folder is
// elsewhere. Styles already saved contain it, so changing it would break their pictures.
const char kBackgroundWord[] = "tolvarnote_backgroundpath";
}

ZPreviewBackgroundBox::ZPreviewBackgroundBox(const QString& colorText, const QString& imageText,
                                             const QString& imageFormat, QWidget* parent)
    : QWidget(parent), m_imageFormat(imageFormat)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_colorRadio = new QRadioButton(colorText, this);
    m_imageRadio = new QRadioButton(imageText, this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_colorRadio);
    group->addButton(m_imageRadio);
    m_colorSample = new QLabel(this);
    m_colorSample->setTextFormat(Qt::RichText);
    m_imageSample = new QLabel(this);
    m_imageSample->setFixedSize(48, 48);
    m_colorButton = new QPushButton(tr("Custom"), this);
    m_colorButton->setToolTip(tr("Custom BackGround Color"));
    m_imageButton = new QPushButton(tr("Custom"), this);
    m_imageButton->setToolTip(tr("Custom BackGround Image"));
    grid->addWidget(m_colorRadio, 0, 0);
    grid->addWidget(m_colorSample, 0, 1);
    grid->addWidget(m_colorButton, 0, 2);
    grid->addWidget(m_imageRadio, 1, 0);
    grid->addWidget(m_imageSample, 1, 1);
    grid->addWidget(m_imageButton, 1, 2);
    // The empty fourth column takes the spare width and keeps the controls together at the left.
    grid->setColumnStretch(3, 1);
    connect(m_colorButton, &QPushButton::clicked, this, &ZPreviewBackgroundBox::onCustomColorBtn);
    connect(m_imageButton, &QPushButton::clicked, this, &ZPreviewBackgroundBox::onCustomImageBtn);
}

QString ZPreviewBackgroundBox::backgroundFolder()
{
    return ZAppSettings::folderPath(ZAppSettings::Backgrounds);
}

QString ZPreviewBackgroundBox::imagePathOf(const QString& style)
{
    QString path = style;
    // Strips the style down to the path: background-image: url(tolvarnote_backgroundpath/a.png);
    // leaves tolvarnote_backgroundpath/a.png, and then the word gives way to the folder. A path
    // without the word comes back unchanged.
    path.remove(QStringLiteral("background-image:")).remove(QStringLiteral("url(")).remove(QStringLiteral(");"));
    return path.trimmed().replace(QLatin1String(kBackgroundWord), backgroundFolder());
}

void ZPreviewBackgroundBox::setStyleText(const QString& style)
{
    m_previewStyle = style;
    // Both kinds start from the given style, so checkedStyle() returns it unchanged until a Custom
    // button sets a new one. No signal is emitted here.
    m_colorStyle = style;
    m_imageStyle = style;
    if (style.contains(QLatin1String("background-image"))) {
        m_imageRadio->setChecked(true);
        showImageSample(imagePathOf(style));
        return;
    }
    m_colorRadio->setChecked(true);
    // What is left after the property name and the semicolon is the bare colour, for example
    // #ffcc00.
    QString color = style;
    color.remove(QStringLiteral("background-color:")).remove(QLatin1Char(';'));
    showColorSample(color.trimmed());
}

QString ZPreviewBackgroundBox::checkedStyle() const
{
    return m_colorRadio->isChecked() ? m_colorStyle : m_imageStyle;
}

void ZPreviewBackgroundBox::showColorSample(const QString& color)
{
    m_colorSample->setText(ZReadableText::sampleHtml(color, tr("Sample"), 12));
}

void ZPreviewBackgroundBox::showImageSample(const QString& path)
{
    const QPixmap picture(path);
    // A file that is missing or no picture clears the sample, so that the previous picture does
    // not remain.
    if (picture.isNull())
        m_imageSample->clear();
    else
        m_imageSample->setPixmap(picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void ZPreviewBackgroundBox::onCustomColorBtn()
{
    const QColor color =
        ZColorDialog::getColor(Qt::white, window(), QString(), QColorDialog::ShowAlphaChannel);
    // An invalid colour means the dialog was cancelled; the style and the radio buttons stay as
    // they were.
    if (!color.isValid())
        return;
    m_colorRadio->setChecked(true);
    m_colorStyle = QStringLiteral("background-color: ") + color.name() + QLatin1Char(';');
    m_previewStyle = m_colorStyle;
    showColorSample(color.name());
    emit styleChosen(m_previewStyle);
}

void ZPreviewBackgroundBox::onCustomImageBtn()
{
    QString path = ZIconEditorDialog::OpenGetIconFile({backgroundFolder() + QLatin1Char('/')}, window());
    if (path.isEmpty())
        return;
    // The picker names pictures of the user's folder relative to it.
    if (QFileInfo(path).isRelative() && !path.startsWith(QLatin1Char(':')))
        path = ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/') + path;
    m_imageRadio->setChecked(true);
    // The sample needs the real path, so it is shown before the folder is replaced by the word.
    showImageSample(path);
    QString stored = path;
    // With the folder /d/bg the picture /d/bg/a.png is stored as tolvarnote_backgroundpath/a.png;
    // a picture from elsewhere keeps its full path. Only the start of the path is replaced.
    if (stored.startsWith(backgroundFolder()))
        stored.replace(0, backgroundFolder().size(), QLatin1String(kBackgroundWord));
    // The format given to the constructor must contain %1, where the path goes, and should have a
    // form that imagePathOf() can take apart again.
    m_imageStyle = m_imageFormat.arg(stored);
    m_previewStyle = m_imageStyle;
    emit styleChosen(m_previewStyle);
}

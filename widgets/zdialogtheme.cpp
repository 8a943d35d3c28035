/*
 * Produces style sheet text for the configured theme and puts it on widgets. The sheet getters go
 * through themeSheet(), which picks the folder, takes the colour and the picture from the settings
 * and hands both to readSheet(). That one replaces the named words first and then lets
 * fillMarkers() insert the colour and the picture. Opacity takes a separate path from the stored
 * value through opacityFromSetting() to the final bounds, and meets the sheet only in apply().
 */
#include "zdialogtheme.h"

#include "zappsettings.h"
#include "zlog.h"
#include "zreadabletext.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>

namespace {

// A missing key gives an invalid QVariant. opacityFromSetting() relies on that to detect it, while
// the callers that want text get an empty string.
QVariant settingValue(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + key);
}

// The number of the place marker "%N" (one or two digits) starting at i, or
// 0 when there is none.
int markerAt(const QString& text, int i, int* length)
{
    if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size() || !text.at(i + 1).isDigit())
        return 0;
    int number = text.at(i + 1).digitValue();
    *length = 2;
    // A second digit belongs to the number, so "%12" is marker 12 and not marker 1 followed by a
    // "2". A third digit is plain text: "%123" gives 12 with length 3.
    if (i + 2 < text.size() && text.at(i + 2).isDigit()) {
        number = number * 10 + text.at(i + 2).digitValue();
        *length = 3;
    }
    return number;
}

} // namespace

QString ZDialogTheme::currentTheme()
{
    const QString theme = settingValue(QStringLiteral("app.theme")).toString();
    return theme.isEmpty() ? QStringLiteral("default") : theme;
}

QString ZDialogTheme::themeFolder(const QString& theme)
{
    return ZAppSettings::folderPath(ZAppSettings::Themes) + QLatin1Char('/') + theme;
}

QString ZDialogTheme::fillMarkers(const QString& text, const QString& first, const QString& second)
{
    // 100 lies above the largest possible marker, 99, and so means "none found yet".
    int lowest = 100;
    int next = 100;
    int length = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int number = markerAt(text, i, &length);
        if (number < 1)
            continue;
        // A new lowest number pushes the former lowest into second place. For "%3 %1 %2" the pair
        // (lowest, next) goes from (3, 100) to (1, 3) and ends as (1, 2).
        if (number < lowest) {
            next = lowest;
            lowest = number;
        } else if (number > lowest && number < next) {
            next = number;
        }
    }
    if (lowest == 100)
        return text;

    QString result;
    result.reserve(text.size() + first.size() + second.size());
    for (int i = 0; i < text.size(); ++i) {
        const int number = markerAt(text, i, &length);
        if (number == lowest || number == next) {
            result += number == lowest ? first : second;
            // The loop's own step covers one character, so only the rest of the marker is skipped
            // here: two more for "%12".
            i += length - 1;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

bool ZDialogTheme::readSheet(const QString& folder, const QString& fileName, const QString& color,
                             const QString& image, QString* sheet)
{
    QFile file(folder + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("tolvarnote_themepath"), folder);
    // Text standing on the chosen colour reads on it; without a colour the
    // declaration is left empty, so the theme's own one before it stands.
    const QColor ground(color.trimmed());
    text.replace(QStringLiteral("tolvarnote_backgroundtext"),
                 ground.isValid() ? ZReadableText::on(ground).name() : QString());
    // With a null sheet the call only answers whether the file opens.
    if (sheet)
        *sheet = fillMarkers(text, color, image);
    return true;
}

namespace {

bool themeSheet(const QString& fileName, QString* sheet)
{
    const QString folder = ZDialogTheme::themeFolder(ZDialogTheme::currentTheme());
    // A missing folder fails silently; only a folder that lacks the sheet is logged.
    if (!QDir(folder).exists())
        return false;
    if (!ZDialogTheme::readSheet(folder, fileName, settingValue(QStringLiteral("app.BackGroundColor")).toString(),
                                 settingValue(QStringLiteral("app.BackGroundImage")).toString(), sheet)) {
        ZLOG_DEBUG() << "no style sheet in theme:" << folder + QLatin1Char('/') + fileName;
        return false;
    }
    return true;
}

} // namespace

bool ZDialogTheme::styleSheet(QString* sheet)
{
    return themeSheet(QStringLiteral("dialog.qss"), sheet);
}

bool ZDialogTheme::mainWindowStyleSheet(QString* sheet)
{
    return themeSheet(QStringLiteral("mainWindow.qss"), sheet);
}

qreal ZDialogTheme::boundedOpacity(qreal opacity)
{
    return qBound<qreal>(0.1, opacity, 1.0);
}

qreal ZDialogTheme::opacityFromSetting(const QVariant& stored)
{
    // The appearance page stores 50 to 100; a smaller value written by hand
    // still takes effect, but never below the least opacity.
    bool ok = false;
    // An invalid value leaves ok false without any conversion, so missing and unreadable values
    // share the fallback below.
    int percent = stored.isValid() ? stored.toInt(&ok) : 100;
    if (!ok)
        percent = 100;
    // A stored 75 gives 0.751. 100 gives 1.001, which is cut to 1.0, and 5 gives 0.051, which is
    // raised to 0.1.
    return boundedOpacity((0.1f + float(percent)) / 100.0f);
}

qreal ZDialogTheme::opacity()
{
    return opacityFromSetting(settingValue(QStringLiteral("app.Opacity")));
}

bool ZDialogTheme::apply(QWidget* widget, bool withOpacity)
{
    QString sheet;
    if (!widget || !styleSheet(&sheet))
        return false;
    widget->setStyleSheet(sheet);
    if (withOpacity)
        widget->setWindowOpacity(opacity());
    return true;
}

bool ZDialogTheme::dress(QWidget* dialog)
{
    if (!dialog)
        return false;
    // An existing sheet is kept whatever its origin, so calling this again neither reads the file
    // nor picks up a changed theme; apply() does replace the sheet.
    if (!dialog->styleSheet().isEmpty())
        return true;
    return apply(dialog, false);
}

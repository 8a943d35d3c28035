/*
 * Builds row labels from a stored display style: fromSettings() loads the user's families and
 * their substitute, and label() runs apply() before it fills in the name.
 */
#include "zfontreplacement.h"

#include "zappsettings.h"

#include <QSettings>

ZFontReplacement::ZFontReplacement(const QStringList& families, const QString& font)
    : m_families(families)
    , m_font(font)
{
}

ZFontReplacement ZFontReplacement::fromSettings()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QStringList families = settings.value(QStringLiteral("app.replacefontlist")).toStringList();
    const QString font = settings.value(QStringLiteral("app.replacefont")).toString();
    settings.endGroup();
    return ZFontReplacement(families, font);
}

QString ZFontReplacement::apply(QString style) const
{
    for (const QString& family : m_families) {
        if (!family.isEmpty() && style.indexOf(family) > 0) {
            style.replace(family, m_font);
            // One family is replaced at most, so a substitute whose own name contains a later
            // family is not changed again.
            break;
        }
    }
    return style;
}

// The font goes in first, so a name containing a listed family stays as written.
QString ZFontReplacement::label(const QString& style, const QString& name, bool showNoteNum, int noteNum) const
{
    // Names are shown as they are written, never as markup.
    QString text = apply(style).arg(name.toHtmlEscaped());
    if (showNoteNum)
        text += QStringLiteral("(%1)").arg(noteNum);
    return text;
}

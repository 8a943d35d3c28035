#ifndef ZFONTREPLACEMENT_H
#define ZFONTREPLACEMENT_H

#include "tolvarnotegui_global.h"

#include <QStringList>

// The font families the user asked to have replaced in display styles, and
// the family shown in their place: what makes a label of a tree or list row
// out of its style, name and note count.
class TOLVARNOTEGUI_EXPORT ZFontReplacement
{
public:
    ZFontReplacement() = default;
    ZFontReplacement(const QStringList& families, const QString& font);
    // As kept in Settings.ini, group "Settings" (app.replacefontlist,
    // app.replacefont).
    static ZFontReplacement fromSettings();

    // The style with the first listed family it names (after its first
    // character) replaced.
    QString apply(QString style) const;
    // The style, replaced, filled with the name as plain text, and the note
    // count in brackets when asked for.
    QString label(const QString& style, const QString& name, bool showNoteNum, int noteNum) const;

private:
    QStringList m_families;
    QString m_font;
};

#endif

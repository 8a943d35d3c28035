/*
 * Makes a short title from a note's name or, failing that, from the start of its digest, which
 * forNote cuts and passes to fromText.
 */
#include "ztabtitle.h"

#include "znote.h"

#include <QRegularExpression>
#include <QStringList>

QString ZTabTitle::fromText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\r\\n\\t,.;\\x{FF0C}\\x{3002}]"));
    static const QRegularExpression blanks(QStringLiteral("[\\r\\n\\t]"));

    const QStringList parts = text.trimmed().split(separators);
    // "A, hello" splits into "A" and " hello"; one character is too short, so the title becomes "A
    // hello", without the comma.
    QString title = parts.first();
    if (title.size() < 2) {
        if (parts.size() > 1)
            title += parts.at(1);
        else
            title = text;
    }
    title.replace(blanks, QStringLiteral(" "));
    return title;
}

QString ZTabTitle::forNote(const QString& name, const QString& digest)
{
    if (!name.isEmpty())
        return name;
    QString title = fromText(digest.left(DigestLength));
    const int blank = title.lastIndexOf(QLatin1Char(' '));
    if (blank > CutAfter)
        title.truncate(blank);
    return title;
}

QString ZTabTitle::forNote(ZNote* note)
{
    return note ? forNote(note->getName(), note->getDigest()) : QString();
}

/*
 * Derives a display title from a digest's opening phrase, joining on the second phrase when the
 * first is too short.
 */
#include "znotetitle.h"

#include <QRegularExpression>
#include <QStringList>

QString zDerivedNoteTitle(const QString& digest)
{
    const QString head = digest.left(30);
    // Line breaks, tabs and the Latin and CJK phrase ends.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t,.;\\x{FF0C}\\x{3002}]"));
    const QStringList parts = head.trimmed().split(breaks);
    QString title = parts.first();
    if (title.size() > 1)
        return title;
    // A first phrase under two characters is extended: "A.Plan" gives "APlan", without the
    // separator.
    if (parts.size() < 2)
        title = head;
    else
        title += parts.at(1);
    for (const QChar c : {QChar('\r'), QChar('\n'), QChar('\t')})
        title.replace(c, QLatin1Char(' '));
    return title;
}

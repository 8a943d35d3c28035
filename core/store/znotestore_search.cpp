// Keyword search of categories and tags by name and pinyin initials, and of
// notes by title and text, for the completion list of the search box.
#include "znotestore.h"

#include "znote.h"
#include "znotecategory.h"
#include "znotetag.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// The keyword as literal LIKE text: the escape character and the LIKE
// wildcards it contains match themselves.
QString escapeLike(const QString& keyword)
{
    QString result;
    result.reserve(keyword.size() * 2);
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

// Runs a uid query (prepared once per connection: search runs on every
// keystroke of a search box) with the pattern bound to :pattern.
QStringList queryUids(QSqlQuery& query, const QString& pattern)
{
    query.bindValue(QStringLiteral(":pattern"), pattern);
    const QStringList uids = ZNoteStore::firstColumn(query);
    query.finish();
    return uids;
}

} // namespace

QList<ZThing*> ZNoteStore::queryByKeyword(const QString& keyword, int things)
{
    QList<ZThing*> result;
    QSet<QString> found;
    const QString literal = escapeLike(keyword);
    const QString contains = QLatin1Char('%') + literal + QLatin1Char('%');
    const QString prefix = literal + QLatin1Char('%');

    auto addCategories = [&](const QStringList& uids, bool onlyNew) {
        for (const QString& uid : uids) {
            ZNoteCategory* category = loadCategory(uid, false);
            if (!category)
                continue;
            if (onlyNew && found.contains(category->getUid()))
                continue;
            found.insert(category->getUid());
            result.append(category);
        }
    };

    if (things & 2) {
        static const QString byAbbr =
            QStringLiteral("select uid from category where nameabbr like :pattern escape '\\'");
        static const QString byName =
            QStringLiteral("select uid from category where name like :pattern escape '\\' limit 10");
        addCategories(queryUids(cachedQuery(byAbbr), contains), false);
        const QStringList byPrefix = queryUids(cachedQuery(byName), prefix);
        addCategories(byPrefix, true);
        if (byPrefix.isEmpty())
            addCategories(queryUids(cachedQuery(byName), contains), true);
    }

    if (things & 4) {
        static const QString tagsByAbbr =
            QStringLiteral("select uid from tag where nameabbr like :pattern escape '\\'");
        const QStringList uids = queryUids(cachedQuery(tagsByAbbr), contains);
        for (const QString& uid : uids) {
            if (ZNoteTag* tag = loadTag(uid))
                result.append(tag);
        }
    }

    if (things & 1) {
        // The text of a note is its digest (the plain text the editors keep:
        // all of a plain text note, the start of a page), and the body itself
        // of a plain text note kept in its row. Trashed notes are left out;
        // the most recently changed come first.
        static const QString notesByText = QStringLiteral(
            "select uid from note where (noteflag & 1) = 0 and (title like :pattern escape '\\' "
            "or digest like :pattern escape '\\' "
            "or ((contenttype & %1) = %2 and content like :pattern escape '\\')) "
            "order by modifytime desc limit %3")
            .arg(int(ZNOTE_TYPE_ZNF | ZNOTE_TYPE_TEXT | ZNOTE_TYPE_SINGLE))
            .arg(int(ZNOTE_TYPE_TEXT))
            .arg(kKeywordNoteLimit);
        const QStringList uids = queryUids(cachedQuery(notesByText), contains);
        for (const QString& uid : uids) {
            if (ZNote* note = loadNote(uid))
                result.append(note);
        }
    }
    return result;
}

// Per-store settings: the in-memory copy of the setting table, the root id,
// name and icon of the root category and root tag, and the fonts named by
// display styles.
#include "znotestore.h"

#include "zlog.h"
#include "znotecategory.h"
#include "znotetag.h"
#include "zuid.h"

#include <QFontDatabase>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The family named by a display style such as
// "<font style=FONT-SIZE:12pt;FONT-FAMILY:Verdana;>%1</font>".
QString extractFontFamily(const QString& style)
{
    QString result;
    const int close = style.indexOf(QLatin1Char('>'));
    const QString head = close < 0 ? style : style.left(close);
    const QStringList parts = head.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        if (part.contains(QLatin1String("FONT-FAMILY"))) {
            result = part;
            break;
        }
    }
    if (!result.isEmpty()) {
        const QStringList pair = result.split(QLatin1Char(':'));
        if (pair.size() > 1)
            result = pair.at(1);
        result.remove(QLatin1Char('\''));
        result.remove(QLatin1Char('"'));
        result.remove(QLatin1Char(' '));
    }
    return result;
}

} // namespace

void ZNoteStore::setStoreRootPath(const QString& path)
{
    if (!setSetting(QStringLiteral("store_rootpath"), path))
        ZLOG_WARN() << "store root path not saved:" << path;
}

void ZNoteStore::loadSetting()
{
    m_settings.clear();
    QSqlQuery query(m_db);
    const bool hasTable = query.exec(QStringLiteral("SELECT * FROM setting"));
    if (hasTable) {
        const int keyColumn = query.record().indexOf(QStringLiteral("key"));
        const int valueColumn = query.record().indexOf(QStringLiteral("value"));
        while (query.next())
            m_settings.insert(query.value(keyColumn).toString(), query.value(valueColumn).toString());
    }
    query.finish();

    const QString rootIdKey = QStringLiteral("root_id");
    const auto rootId = m_settings.constFind(rootIdKey);
    if (rootId != m_settings.constEnd()) {
        m_rootCategory->setUid(rootId.value());
        m_rootTag->setUid(rootId.value());
    } else {
        m_rootCategory->setUid(rootIdKey);
    }
    // A store without a real root id (or with the placeholder text) gets one.
    // A database without tables yet (a store being created) gets its root id
    // from the schema set-up.
    if (hasTable && m_rootCategory->getUid() == rootIdKey && !setSetting(rootIdKey, ZUid::create()))
        ZLOG_ERROR() << "store root id not written:" << m_storeFile;

    auto it = m_settings.constFind(QStringLiteral("root_name"));
    if (it != m_settings.constEnd()) {
        m_rootCategory->setName(it.value());
        m_rootTag->setName(it.value());
    }
    it = m_settings.constFind(QStringLiteral("root_icon"));
    if (it != m_settings.constEnd()) {
        m_rootCategory->setIcon(it.value());
        m_rootTag->setIcon(it.value());
    }
    it = m_settings.constFind(QStringLiteral("root_style"));
    if (it != m_settings.constEnd())
        m_rootCategory->setStyle(QStringLiteral("category_display_style"), it.value());
}

QString ZNoteStore::getSetting(const QString& key)
{
    const auto it = m_settings.constFind(key);
    if (it != m_settings.constEnd())
        return it.value();
    if (!m_db.isOpen())
        return QString();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM setting WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

bool ZNoteStore::setSetting(const QString& key, const QString& value)
{
    QMutexLocker locker(&m_mutex);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM setting WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    const bool exists = query.exec() && query.next();
    query.finish();

    if (exists)
        query.prepare(QStringLiteral("UPDATE setting SET value = :value  where key = :key"));
    else
        query.prepare(QStringLiteral("INSERT into setting (key,value) values(:key,:value)"));
    query.bindValue(QStringLiteral(":key"), key);
    query.bindValue(QStringLiteral(":value"), value);
    const bool result = query.exec();
    query.finish();
    if (!result) {
        // The value in memory stays the one the store holds.
        ZLOG_ERROR() << "setSetting error:" << key;
        return false;
    }

    m_settings.insert(key, value);

    if (key == QLatin1String("root_name")) {
        m_rootCategory->setName(value);
        m_rootTag->setName(value);
    } else if (key == QLatin1String("root_icon")) {
        m_rootCategory->setIcon(value);
        m_rootTag->setIcon(value);
    } else if (key == QLatin1String("root_id")) {
        const QString oldId = m_rootCategory->getUid();
        query.prepare(QStringLiteral("UPDATE category SET  parentUid=:parentUid  WHERE parentUid = :oldId"));
        query.bindValue(QStringLiteral(":parentUid"), value);
        query.bindValue(QStringLiteral(":oldId"), oldId);
        bool moved = query.exec();
        query.prepare(QStringLiteral("UPDATE note SET  categoryId=:categoryId  WHERE categoryId = :oldId"));
        query.bindValue(QStringLiteral(":categoryId"), value);
        query.bindValue(QStringLiteral(":oldId"), oldId);
        moved = moved && query.exec();
        if (!moved) {
            // The rows under the root stay under the old id: the new one is
            // not taken (the caller's transaction takes back its row).
            ZLOG_ERROR() << "setSetting error, rows under the root not moved:" << query.lastError().text();
            m_settings.insert(key, oldId);
            return false;
        }
        // Loaded categories follow their rows, so that a later save does not
        // write the old id back.
        for (ZNoteCategory* category : qAsConst(m_categoryList)) {
            if (category != m_rootCategory && category->getParentUid() == oldId)
                category->setParentUid(value);
        }
        m_rootCategory->setUid(value);
        m_rootTag->setUid(value);
        m_settings.insert(key, value);
    }
    return result;
}

QStringList ZNoteStore::getIncompatibleFonts()
{
    const QStringList families = QFontDatabase().families();
    QStringList result;
    auto check = [&](const QString& style) {
        // A style that names no family uses the default font; each missing
        // family is listed once.
        const QString family = extractFontFamily(style);
        if (!family.isEmpty() && !families.contains(family) && !result.contains(family))
            result << family;
    };
    for (ZNoteCategory* category : qAsConst(m_categoryList))
        check(category->getStyle(QStringLiteral("category_display_style")));
    for (ZNoteTag* tag : qAsConst(m_tagList))
        check(tag->getStyle(QStringLiteral("tag_display_style")));
    check(getSetting(QStringLiteral("category_display_style")));
    check(getSetting(QStringLiteral("tag_display_style")));
    return result;
}

/*
 * Fills a store's tables directly with SQL, so that tests can read back through the store rows it
 * did not write itself. Each name is turned into a uid on first use and remembered, which lets
 * categories, notes and relations refer to each other by name. The rows go in through a second
 * connection to the same file, whether the store was created here or handed in by the caller.
 */
#ifndef NOTEFIXTURE_H
#define NOTEFIXTURE_H

#include "storefixture.h"
#include "znotestore.h"
#include "zuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMap>
#include <QSqlQuery>

// A fresh store per test with rows written through the test's own
// connection: notes and categories are named, their uids made here.
class NoteFixture
{
public:
    // The store file has to be created before the second connection is opened on it. A failure is
    // only recorded in ok, so tests check that before adding rows.
    NoteFixture(const QString& folder, const QString& connection)
    {
        QDir().mkpath(folder);
        file = folder + QStringLiteral("/index.zns");
        store = new ZNoteStore;
        ok = StoreFixture::createStore(*store, file);
        db = new StoreFixture::Db(file, connection);
    }
    // Rows for a store opened elsewhere (the session's), not owned here.
    NoteFixture(ZNoteStore* existing, const QString& connection)
        : file(existing->getStoreFileFullName()), store(existing), ok(true), m_owned(false)
    {
        db = new StoreFixture::Db(file, connection);
    }
    ~NoteFixture()
    {
        // The test's connection goes before the store that shares its file. Posted deletions are
        // then flushed by hand, since no event loop may run between two tests.
        delete db;
        if (m_owned)
            delete store;
        // Note objects released by the store go at the next event-loop turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An unknown name is not an error: it gets a new uid, so a misspelt name gives a row that
    // points at nothing. A note and a category of the same name would share one uid.
    QString uid(const QString& name)
    {
        if (!uids.contains(name))
            uids.insert(name, ZUid::create());
        return uids.value(name);
    }
    // The names of notes, in order.
    QStringList names(const QList<ZNote*>& notes) const;

    bool addCategory(const QString& name, int flag, const QString& script = QString())
    {
        QSqlQuery q(db->db());
        // Every category sits directly under the root with seq 1 and a note count of 0, and
        // addNote() does not raise that count.
        q.prepare(QStringLiteral("INSERT INTO category (uid, parentUid, name, flag, seq, noteNum, script) "
                                 "VALUES (:uid, :parent, :name, :flag, 1, 0, :script)"));
        q.bindValue(QStringLiteral(":uid"), uid(name));
        q.bindValue(QStringLiteral(":parent"), store->getSetting(QStringLiteral("root_id")));
        q.bindValue(QStringLiteral(":name"), name);
        q.bindValue(QStringLiteral(":flag"), flag);
        q.bindValue(QStringLiteral(":script"), script);
        return q.exec();
    }
    bool addNote(const QString& name, const QString& category, int seq, int noteflag = 0,
                 int contentType = 0, const QString& content = QString(),
                 const QString& modifytime = QStringLiteral("2020-01-01 10:00:00"))
    {
        QSqlQuery q(db->db());
        q.prepare(QStringLiteral(
            "INSERT INTO note (uid, title, categoryId, categoryseq, noteflag, contenttype, content, "
            "digest, style, hash, createtime, modifytime) VALUES (:uid, :title, :cat, :seq, :flag, "
            ":type, :content, :digest, :style, :hash, '2019-05-06 07:08:09', :modify)"));
        q.bindValue(QStringLiteral(":uid"), uid(name));
        q.bindValue(QStringLiteral(":title"), name);
        // An empty category binds a null string, which is stored as SQL NULL; going through uid()
        // instead would invent a category uid for the empty name.
        q.bindValue(QStringLiteral(":cat"), category.isEmpty() ? QString() : uid(category));
        q.bindValue(QStringLiteral(":seq"), seq);
        q.bindValue(QStringLiteral(":flag"), noteflag);
        q.bindValue(QStringLiteral(":type"), contentType);
        q.bindValue(QStringLiteral(":content"), content);
        // Digest and hash are derived from the name, so a test can tell whose values it got: a
        // note named a has "digest of a" and "hash-a".
        q.bindValue(QStringLiteral(":digest"), QStringLiteral("digest of ") + name);
        q.bindValue(QStringLiteral(":style"), QStringLiteral("{\"znote_fontstyle\":\"x\"}"));
        q.bindValue(QStringLiteral(":hash"), QStringLiteral("hash-") + name);
        q.bindValue(QStringLiteral(":modify"), modifytime);
        return q.exec();
    }
    bool addRelation(const QString& category, const QString& end, int seq)
    {
        // The uids go in together in the first arg() call and seq replaces %3 in the second. The
        // end may name a note or a category, as both live in the same uid map.
        return db->exec(QStringLiteral("INSERT INTO relation (startUid, endUid, flag, seq) "
                                       "VALUES ('%1', '%2', 0, %3)")
                            .arg(uid(category), uid(end))
                            .arg(seq));
    }
    // Only works out the path; adding a note row creates no archive file.
    QString archive(const QString& name)
    {
        return store->getStoreRootPath() + QStringLiteral("/notes/") + uid(name) + QStringLiteral(".znf");
    }

    QString file;
    ZNoteStore* store = nullptr;
    StoreFixture::Db* db = nullptr;
    bool ok = false;
    QMap<QString, QString> uids;

private:
    // False for a store handed in from outside, which the destructor must leave alive for its
    // owner.
    bool m_owned = true;
};

#include "znote.h"

// Defined down here because it needs the full ZNote type. The names match those given to
// addNote(), which stores the name as the title.
inline QStringList NoteFixture::names(const QList<ZNote*>& notes) const
{
    QStringList result;
    for (ZNote* note : notes)
        result << note->getName();
    return result;
}

#endif

/*
 * Checks how the store links notes and tags through rows of the metadata table, and how the count
 * held with a tag follows those rows. Qt Test calls init and cleanup around each test function and
 * data row, so a test builds its own tags, notes and links. The tagNote and detagNote calls go
 * through the store, while addNoteRow and addLink write rows by plain SQL to set up states such as
 * duplicate links or links to missing notes. Results are then compared between the tag object, the
 * noteNum column and the link rows.
 */
#include "storefixture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestorebulk.h"
#include "znotetag.h"

#include <QSignalSpy>

using StoreFixture::Db;

// Tag-note links on a real store: tagging and untagging with counts,
// signals and scripts, the tags of a note and the notes of a tag.
class TestZTagNotes : public StoreFixture::LoadedStoreTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tagAndUntag();
    void bulkRunCountsEachTagOnce_data();
    void bulkRunCountsEachTagOnce();
    void taggingRunsApprovedScript_data();
    void taggingRunsApprovedScript();
    void tagsOfNote();
    void notesOfTag_data();
    void notesOfTag();
    void uidsAreBoundValues();

private:
    ZNoteTag* newTag(const QString& name);
    void addNoteRow(const QString& uid, int noteflag = 0);
    void addLink(const QString& tagId, const QString& noteId, const QString& time);
};

void TestZTagNotes::initTestCase()
{
    setUpApp();
    // A failed check in initTestCase makes Qt Test skip the test functions.
    QVERIFY(ZNoteSession::getInstance());
}

void TestZTagNotes::init()
{
    openStore(QStringLiteral("tagnotes-check"));
}

void TestZTagNotes::cleanup()
{
    closeStore();
}

// Returns a tag that is already inserted, so its uid can be used in links at once. QVERIFY does
// not fit here because it returns without a value on failure; a failed insert is therefore logged
// and the tag is returned all the same.
ZNoteTag* TestZTagNotes::newTag(const QString& name)
{
    ZNoteTag* tag = new ZNoteTag;
    tag->setName(name);
    tag->setStore(m_store);
    if (!m_store->insertTag(tag))
        qWarning() << "tag insert failed" << name;
    return tag;
}

// Writes the note row directly, with 1 as noteflag for a note in the trash. The uid is pasted into
// a quoted SQL literal, so it must not contain a single quote. A failing QVERIFY leaves this
// helper but not the calling test, which goes on with the failure recorded.
void TestZTagNotes::addNoteRow(const QString& uid, int noteflag)
{
    QVERIFY(m_db->exec(QStringLiteral("insert into note (uid,title,categoryId,noteflag,content) "
                                      "values('%1','title %1','%2',%3,'body')")
                           .arg(uid, m_store->getRootCategory()->getUid())
                           .arg(noteflag)));
}

// Stores the tag uid as startUid and the note uid as endUid. As tagNote is bypassed, no count is
// updated and no signal is sent; a test that needs the count must trigger a recount itself.
void TestZTagNotes::addLink(const QString& tagId, const QString& noteId, const QString& time)
{
    QSqlQuery query(m_db->db());
    query.prepare(QStringLiteral("insert into metadata (startUid,endUid,createtime) values(?,?,?)"));
    query.addBindValue(tagId);
    query.addBindValue(noteId);
    query.addBindValue(time);
    QVERIFY(query.exec());
}

void TestZTagNotes::tagAndUntag()
{
    ZNoteTag* tag = newTag(QStringLiteral("tag"));
    ZNote note;
    // The test adds no row to the note table for this uid: tagging works from the uid of the note
    // object alone.
    note.setUid(QStringLiteral("note-1"));
    QSignalSpy added(m_store, &ZNoteStore::taggedAdded);
    QSignalSpy deleted(m_store, &ZNoteStore::taggedDeleted);
    const QString countSql = QStringLiteral("select noteNum from tag where uid='%1'").arg(tag->getUid());

    QVERIFY(m_store->tagNote(&note, tag));
    QCOMPARE(added.count(), 1);
    // The signal carries the tag uid first, then the note uid. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    QCOMPARE(added.at(0), (QVariantList{tag->getUid(), QStringLiteral("note-1")}));
    QCOMPARE(tag->getNoteNum(), 1);
    QCOMPARE(m_db->value(countSql).toInt(), 1);
    QCOMPARE(m_store->getTaggedNoteCount(tag->getUid()), 1u);

    // The same pair again: nothing written, nothing emitted.
    QVERIFY(m_store->tagNote(&note, tag));
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from metadata")).toInt(), 1);

    QVERIFY(m_store->detagNote(&note, tag));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0), (QVariantList{tag->getUid(), QStringLiteral("note-1")}));
    QCOMPARE(tag->getNoteNum(), 0);
    QCOMPARE(m_db->value(countSql).toInt(), 0);

    // Untagging a note without the tag still recounts and emits.
    addLink(tag->getUid(), QStringLiteral("other"), QStringLiteral("2020-01-01 00:00:00"));
    // The count is taken from the link rows, not lowered by one: it stood at 0, and the row just
    // added for "other" makes it 1.
    QVERIFY(m_store->detagNote(&note, tag));
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(tag->getNoteNum(), 1);
    QCOMPARE(m_db->value(countSql).toInt(), 1);

    // Duplicate rows (from a patch) all go with one untagging.
    addLink(tag->getUid(), QStringLiteral("other"), QStringLiteral("2020-01-02 00:00:00"));
    // Two rows for the same note count as 2, so this is a number of links, not of distinct notes.
    QCOMPARE(m_store->getTaggedNoteCount(tag->getUid()), 2u);
    ZNote other;
    other.setUid(QStringLiteral("other"));
    QVERIFY(m_store->detagNote(&other, tag));
    QCOMPARE(m_store->getTaggedNoteCount(tag->getUid()), 0u);
    QCOMPARE(m_store->getTaggedNoteCount(QStringLiteral("no-links")), 0u);
}

void TestZTagNotes::bulkRunCountsEachTagOnce_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back") << false;
}

void TestZTagNotes::bulkRunCountsEachTagOnce()
{
    QFETCH(bool, commit);

    ZNoteTag* many = newTag(QStringLiteral("many"));
    ZNoteTag* few = newTag(QStringLiteral("few"));
    ZNote note;
    note.setUid(QStringLiteral("before"));
    // Tagged before the bulk run, so that "few" starts at 1 and a rollback has to return to that
    // value rather than to 0.
    QVERIFY(m_store->tagNote(&note, few));
    const auto countRow = [this](ZNoteTag* tag) {
        return m_db->value(QStringLiteral("select noteNum from tag where uid='%1'").arg(tag->getUid())).toInt();
    };
    const auto journalRows = [this]() {
        return m_db->value(QStringLiteral("select count(*) from history where tablename='tag'")).toInt();
    };
    // Taken after the setup, so that the later differences hold just what the bulk run and the
    // recount add.
    const int journalBefore = journalRows();
    {
        ZNoteStoreBulk bulk(m_store);
        QVERIFY(bulk.isActive());
        for (int i = 0; i < 6; ++i) {
            ZNote tagged;
            tagged.setUid(QStringLiteral("n%1").arg(i));
            QVERIFY(m_store->tagNote(&tagged, many));
            // True for i = 0 and i = 3, so "few" gains two links and ends at 1 + 2 = 3, while
            // "many" gets all six.
            if (i % 3 == 0)
                QVERIFY(m_store->tagNote(&tagged, few));
        }
        // Counted when the run commits, not per tagging.
        QCOMPARE(countRow(many), 0);
        QCOMPARE(countRow(few), 1);
        if (commit)
            QVERIFY(bulk.commit());
        else
            bulk.rollback();
    }
    // The tag objects must follow the outcome as well: after a rollback their counts have to match
    // the rows again.
    QCOMPARE(many->getNoteNum(), commit ? 6 : 0);
    QCOMPARE(few->getNoteNum(), commit ? 3 : 1);
    QCOMPARE(countRow(many), many->getNoteNum());
    QCOMPARE(countRow(few), few->getNoteNum());
    // One journal row per tag whose count changed, none after a rollback.
    QCOMPARE(journalRows() - journalBefore, commit ? 2 : 0);

    // A count written again unchanged leaves no journal row.
    m_store->updateTagNoteNum(many);
    QCOMPARE(journalRows() - journalBefore, commit ? 2 : 0);
}

void TestZTagNotes::taggingRunsApprovedScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("savedHere");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<QString>("expectedName");

    // The script is a function called with the note as this and the tag as its argument, so "note"
    // tagged with "work" becomes "note #work".
    const QString rename = QStringLiteral("(function(t){ this.setName(this.getName() + ' #' + t.getName()); })");
    QTest::newRow("script the user applied runs") << rename << true << true << "note #work";
    QTest::newRow("empty script") << QString() << true << true << "note";
    QTest::newRow("saving alone approves nothing") << rename << true << false << "note";
    QTest::newRow("script from elsewhere is skipped") << rename << false << false << "note";
}

void TestZTagNotes::taggingRunsApprovedScript()
{
    QFETCH(QString, script);
    QFETCH(bool, savedHere);
    QFETCH(bool, approved);
    QFETCH(QString, expectedName);

    ZNoteTag* tag = newTag(QStringLiteral("work"));
    if (savedHere) {
        tag->setScript(script);
        QVERIFY(m_store->saveTag(tag));
    } else {
        // Writes the script past saveTag, then sets it on the object too, so row and object agree
        // just as in the other branch. It is bound because its own single quotes would end an SQL
        // literal.
        QSqlQuery query(m_db->db());
        query.prepare(QStringLiteral("update tag set script=? where uid=?"));
        query.addBindValue(script);
        query.addBindValue(tag->getUid());
        QVERIFY(query.exec());
        tag->setScript(script);
    }
    // As the property page does once the user applies the script.
    if (approved && !script.isEmpty())
        QVERIFY(m_store->approveScript(script));
    // A null and an empty QString compare equal, so the empty script passes whether the column
    // holds NULL or an empty text.
    QCOMPARE(m_db->value(QStringLiteral("select script from tag where uid='%1'").arg(tag->getUid())).toString(), script);

    ZNote note;
    note.setUid(QStringLiteral("note-1"));
    note.setName(QStringLiteral("note"));
    QSignalSpy added(m_store, &ZNoteStore::taggedAdded);
    QString nameAtSignal;
    // A spy records the arguments of the signal but not the state of the note. This slot reads the
    // name while tagNote is still running and shows that the signal goes out before the script
    // renames the note.
    connect(m_store, &ZNoteStore::taggedAdded, this, [&]() { nameAtSignal = note.getName(); });
    QVERIFY(m_store->tagNote(&note, tag));
    QCOMPARE(added.count(), 1);
    QCOMPARE(nameAtSignal, QStringLiteral("note"));
    QCOMPARE(note.getName(), expectedName);

    // Tagged already: the script does not run again.
    QVERIFY(m_store->tagNote(&note, tag));
    // A second run would have given "note #work #work".
    QCOMPARE(note.getName(), expectedName);
}

void TestZTagNotes::tagsOfNote()
{
    ZNoteTag* older = newTag(QStringLiteral("older"));
    ZNoteTag* newer = newTag(QStringLiteral("newer"));
    ZNote note;
    note.setUid(QStringLiteral("note-1"));
    // "older" is linked on the first and again on the third day, with "newer" in between. It must
    // come out once, at the place of its first link, and the link to a tag without a row is passed
    // over.
    addLink(older->getUid(), QStringLiteral("note-1"), QStringLiteral("2021-01-01 10:00:00"));
    addLink(newer->getUid(), QStringLiteral("note-1"), QStringLiteral("2021-01-02 10:00:00"));
    addLink(older->getUid(), QStringLiteral("note-1"), QStringLiteral("2021-01-03 10:00:00"));
    addLink(QStringLiteral("missing-tag"), QStringLiteral("note-1"), QStringLiteral("2021-01-04 10:00:00"));
    QCOMPARE(m_store->getNoteTagList(&note), (QList<ZNoteTag*>{older, newer}));

    // Copied before the deletion, so that the later query does not need the tag object.
    const QString newerUid = newer->getUid();
    QVERIFY(m_store->deleteTag(newerUid));
    QCOMPARE(m_store->getNoteTagList(&note), QList<ZNoteTag*>{older});
    // Deleting the tag leaves its link row behind; the tag list of the note drops it because the
    // tag itself is gone.
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from metadata where startUid='%1'").arg(newerUid)).toInt(), 1);
}

// Tags: P with the sub tag S, and U on its own. Notes: n1 on P; n2 on P and
// S; n3 on S; n4 on P and in the trash; n5 on U; "gone" on P without a row.
void TestZTagNotes::notesOfTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");

    // n2 was linked a day after n1 and comes first. n4 and "gone" have later links but are left
    // out, one being in the trash and the other having no row.
    QTest::newRow("tag itself") << "P" << 0 << QStringList{"n2", "n1"};
    QTest::newRow("unknown mode as tag itself") << "P" << 7 << QStringList{"n2", "n1"};
    // n2 is linked to both P and S but is listed once.
    QTest::newRow("with sub tags") << "P" << 1 << QStringList{"n3", "n2", "n1"};
    // Mode 2 takes away the notes that a sub tag also has: P has n1 and n2, S has n2, so n1
    // remains.
    QTest::newRow("without sub tags' notes") << "P" << 2 << QStringList{"n1"};
    QTest::newRow("sub tag itself") << "S" << 0 << QStringList{"n3", "n2"};
    QTest::newRow("mode 2 without sub tags") << "U" << 2 << QStringList{"n5"};
    QTest::newRow("mode 1 without sub tags") << "U" << 1 << QStringList{"n5"};
}

void TestZTagNotes::notesOfTag()
{
    QFETCH(QString, tag);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);

    ZNoteTag* p = newTag(QStringLiteral("P"));
    ZNoteTag* s = newTag(QStringLiteral("S"));
    ZNoteTag* u = newTag(QStringLiteral("U"));
    QVERIFY(m_store->addSubTag(p->getUid(), s->getUid()));
    for (const QString& uid : {"n1", "n2", "n3", "n5"})
        addNoteRow(uid);
    addNoteRow(QStringLiteral("n4"), 1);
    addLink(p->getUid(), QStringLiteral("n1"), QStringLiteral("2021-01-01 10:00:00"));
    addLink(p->getUid(), QStringLiteral("n2"), QStringLiteral("2021-01-02 10:00:00"));
    // Same time as the link from P, so the place of n2 in the list does not depend on which of its
    // two links is used.
    addLink(s->getUid(), QStringLiteral("n2"), QStringLiteral("2021-01-02 10:00:00"));
    addLink(s->getUid(), QStringLiteral("n3"), QStringLiteral("2021-01-03 10:00:00"));
    addLink(p->getUid(), QStringLiteral("n4"), QStringLiteral("2021-01-04 10:00:00"));
    addLink(u->getUid(), QStringLiteral("n5"), QStringLiteral("2021-01-05 10:00:00"));
    addLink(p->getUid(), QStringLiteral("gone"), QStringLiteral("2021-01-06 10:00:00"));

    // The count holds every link, trashed and missing notes included.
    m_store->updateTagNoteNum(p);
    // The links to n1, n2, n4 and "gone" make 4, although listing P by itself gives two notes. The
    // recount above is needed because addLink does not touch the count.
    QCOMPARE(p->getNoteNum(), 4);

    const QMap<QString, ZNoteTag*> tags{{"P", p}, {"S", s}, {"U", u}};
    QStringList uids;
    for (ZNote* note : m_store->fetchNoteOfTagList(tags.value(tag), mode))
        uids << note->getUid();
    QCOMPARE(uids, expected);
    // The trashed note stays a valid object of the store.
    ZNote* trashed = m_store->loadNote(QStringLiteral("n4"));
    QVERIFY(trashed);
    QCOMPARE(trashed->getNoteflag(), 1);
}

void TestZTagNotes::uidsAreBoundValues()
{
    // The quote, the parenthesis and the comment dashes would end a literal and change the
    // condition if this uid were pasted into a statement. The results below come out right only
    // when it is handled as a plain value.
    const QString odd = QStringLiteral("it's ') or 1=1 --");
    // Inserted by SQL because insertTag assigns a uid of its own. The quotes are doubled for the
    // literal, so the stored text equals the string above.
    QVERIFY(m_db->exec(QStringLiteral("insert into tag (uid,name,seq) values('it''s '') or 1=1 --','odd',1)")));
    ZNoteTag* tag = m_store->loadTag(odd);
    QVERIFY(tag);
    ZNoteTag* other = newTag(QStringLiteral("other"));
    QVERIFY(m_store->addSubTag(odd, other->getUid()));
    addNoteRow(QStringLiteral("n1"));
    addNoteRow(QStringLiteral("n2"));
    addLink(odd, QStringLiteral("n1"), QStringLiteral("2021-01-01 10:00:00"));
    addLink(other->getUid(), QStringLiteral("n2"), QStringLiteral("2021-01-02 10:00:00"));

    for (int mode : {0, 1, 2}) {
        QStringList uids;
        for (ZNote* note : m_store->fetchNoteOfTagList(tag, mode))
            uids << note->getUid();
        // Mode 1 adds n2 from the sub tag, and its later link puts it first. Modes 0 and 2 give
        // n1, as n2 is not linked to the tag itself.
        QCOMPARE(uids, mode == 1 ? (QStringList{"n2", "n1"}) : QStringList{"n1"});
    }
    ZNote note;
    note.setUid(QStringLiteral("n3"));
    QVERIFY(m_store->tagNote(&note, tag));
    // The earlier link to n1 and the new one to n3 make 2.
    QCOMPARE(m_store->getTaggedNoteCount(odd), 2u);
}

// Defines a main function that runs the tests with a QCoreApplication, so no display is needed.
// The moc output is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestZTagNotes)
#include "tst_ztagnotes.moc"

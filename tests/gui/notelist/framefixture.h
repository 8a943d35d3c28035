#ifndef FRAMEFIXTURE_H
#define FRAMEFIXTURE_H

#include "archive.h"
#include "tolvarhtmleditor.h"
#include "tolvartexteditor.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znotestore.h"
#include "znotestoretestaccess.h"
#include "zuid.h"
#include "zzipengine.h"
#include "zwebview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>

// A fresh, open store in a temporary folder with helpers for notes and
// categories, and the typing and selecting a user does in an editor.
class FrameFixture
{
public:
    FrameFixture()
    {
        store = new ZNoteStore;
        const QString file = dir.path() + QStringLiteral("/index.zns");
        ok = store->initDb(file) && store->initDBSchema() && store->initDb(file) && store->loadDb();
    }
    ~FrameFixture()
    {
        delete store;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ZNoteCategory* category(const QString& name)
    {
        ZNoteCategory* c = new ZNoteCategory;
        c->setName(name);
        c->setStore(store);
        if (!store->insertCategory(c))
            return nullptr;
        return c;
    }
    ZNote* note(uint type, const QString& title, const QString& body, ZNoteCategory* in)
    {
        ZNote* n = new ZNote;
        n->setStore(store);
        n->setContentType(type);
        n->setName(title);
        n->setContent(body);
        if (!store->insertNote(n, in))
            return nullptr;
        return n;
    }
    // A note kept as a single-note file: its body is index.htm of its own
    // archive, outside the store's notes.
    ZNote* singleNote(const QString& body)
    {
        ZNote* n = new ZNote;
        n->setParent(store);
        n->setUid(ZUid::create());
        n->setContentType(ZNOTE_TYPE_SINGLE);
        n->setStore(store);
        n->filePath = dir.path() + QStringLiteral("/single.znf");
        if (!ZZipEngine::updateContentToArchive(n->filePath, body.toUtf8(), QStringLiteral("index.htm")))
            return nullptr;
        return n;
    }
    // Every later write of a note row fails.
    bool failNoteWrites()
    {
        QSqlQuery q(ZNoteStoreTestAccess::database(store));
        return q.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE UPDATE ON note "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }

    // The body entry of a note's archive as it is on disk now.
    QByteArray archiveBody(ZNote* n)
    {
        QByteArray bytes;
        if (!QFile::exists(store->noteArchivePath(n->getUid())))
            return bytes;
        kavlo::Archive archive(store->noteArchivePath(n->getUid()), kavlo::Archive::ZIP);
        archive.extract(QStringLiteral("index.htm"), &bytes);
        return bytes;
    }

    // A note's body as stored now: its archive's body entry, or the
    // content column of a note kept in its row.
    QByteArray storedBody(ZNote* n)
    {
        if (n->getContentType() & ZNOTE_TYPE_ZNF)
            return archiveBody(n);
        QSqlQuery row(ZNoteStoreTestAccess::database(store));
        row.prepare(QStringLiteral("SELECT content FROM note WHERE uid = ?"));
        row.addBindValue(n->getUid());
        if (!row.exec() || !row.next())
            return QByteArray();
        return row.value(0).toString().toUtf8();
    }
    // The notes kept beside the note titled title as conflicting copies.
    QList<ZNote*> conflictingCopies(const QString& title)
    {
        QList<ZNote*> copies;
        QSqlQuery rows(ZNoteStoreTestAccess::database(store));
        rows.prepare(QStringLiteral("SELECT uid FROM note WHERE title LIKE ? ORDER BY createtime"));
        rows.addBindValue(title + QStringLiteral(" (conflicting copy %)"));
        if (rows.exec()) {
            while (rows.next()) {
                if (ZNote* n = store->loadNote(rows.value(0).toString()))
                    copies << n;
            }
        }
        return copies;
    }

    QTemporaryDir dir;
    ZNoteStore* store = nullptr;
    bool ok = false;
};

inline TolvarHtmlEditor* htmlEditor(ZNoteCellEditor& frame)
{
    return qobject_cast<TolvarHtmlEditor*>(frame.getEditor());
}

inline QVariant js(ZNoteCellEditor& frame, const QString& script)
{
    return htmlEditor(frame)->webView()->page()->mainFrame()->evaluateJavaScript(script);
}

inline TolvarTextEditor* textEditor(ZNoteCellEditor& frame)
{
    return qobject_cast<TolvarTextEditor*>(frame.getEditor());
}

// Types at the end of the body with real key events, in either editor.
inline void typeInto(ZNoteCellEditor& frame, const QString& text)
{
    if (TolvarTextEditor* plain = textEditor(frame)) {
        plain->textEdit()->setFocus();
        plain->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(plain->textEdit(), text);
        return;
    }
    htmlEditor(frame)->webView()->setFocus();
    js(frame, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.body);"
                             "r.collapse(false);var s=window.getSelection();s.removeAllRanges();"
                             "s.addRange(r);document.body.focus();"));
    QTest::keyClicks(htmlEditor(frame)->webView(), text);
}

inline void selectWord(ZNoteCellEditor& frame, const QString& id)
{
    js(frame, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('%1'));"
                             "var s=window.getSelection();s.removeAllRanges();s.addRange(r);").arg(id));
}

#endif

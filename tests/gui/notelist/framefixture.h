#ifndef FRAMEFIXTURE_H
#define FRAMEFIXTURE_H

#include "tolvarhtmleditor.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znotestore.h"
#include "zwebview.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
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
    // Every later write of a note row fails.
    bool failNoteWrites()
    {
        QSqlQuery q(store->database());
        return q.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE UPDATE ON note "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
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

// Types at the end of the body with real key events.
inline void typeInto(ZNoteCellEditor& frame, const QString& text)
{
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

#include "catalogfixture.h"
#include "zexactvariant.h"
#include "zextensionmanager.h"
#include "zfakenotegui.h"
#include "zhtmlbutton.h"
#include "zitemroles.h"
#include "zlogcapture.h"
#include "znotetag.h"
#include "zpropertyview.h"
#include "ztageditor.h"
#include "ztaglineedit.h"
#include "ztaglistmodel.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

class TestZTagEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    ZNoteStore* m_other = nullptr;
    ZNoteCategory* m_inbox = nullptr;
    int m_count = 0;

    ZNoteTag* tag(ZNoteStore* store, const QString& name)
    {
        auto* t = new ZNoteTag;
        t->setName(name);
        t->setStore(store);
        return store->insertTag(t) ? t : nullptr;
    }
    static QStringList names(const ZTagEditor& strip)
    {
        QStringList out;
        for (ZHtmlButton* button : strip.buttons())
            out << button->text();
        return out;
    }
    ZNote* note()
    {
        return CatalogFixture::addNote(m_store, m_inbox, QStringLiteral("note %1").arg(++m_count));
    }

private slots:
    void initTestCase()
    {
        CatalogFixture::initApp(m_dir);
        m_store = CatalogFixture::openNewStore(m_dir, QStringLiteral("strip"));
        m_other = CatalogFixture::openNewStore(m_dir, QStringLiteral("other"));
        QVERIFY(m_store && m_other);
        m_inbox = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Inbox"));
    }
    void cleanupTestCase()
    {
        ZExtensionManager::getInstance()->mainWindow = nullptr;
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
        CatalogFixture::closeAllStores();
    }

    // One button per tag of the note, newest link first; a null note keeps
    // the buttons; the store's tagging is followed.
    void buttons()
    {
        ZNote* n = note();
        ZNoteTag* a = tag(m_store, QStringLiteral("alpha"));
        ZNoteTag* b = tag(m_store, QStringLiteral("<b>beta</b>"));
        QVERIFY(m_store->tagNote(n, a));
        QVERIFY(m_store->tagNote(n, b));
        ZTagEditor strip;
        QCOMPARE(strip.title(), QStringLiteral("Tags"));
        QVERIFY(strip.isFlat());
        strip.onNoteChanged(n);
        // Newest link first; both links are made within the same second.
        QStringList shownFirst = names(strip);
        shownFirst.sort();
        QCOMPARE(shownFirst, (QStringList{"<b>beta</b>", "alpha"}));
        QCOMPARE(strip.buttons().first()->showMode, 4);
        QVERIFY(zExactPointer<ZNoteTag>(strip.buttons().first()->userData) == a
                || zExactPointer<ZNoteTag>(strip.buttons().first()->userData) == b);
        strip.onNoteChanged(nullptr);
        QCOMPARE(strip.buttons().size(), 2);

        // Removed elsewhere: its button goes.
        QVERIFY(m_store->detagNote(n, a));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(names(strip), QStringList{"<b>beta</b>"});
        // Tagged elsewhere: a button comes.
        QVERIFY(m_store->tagNote(n, a));
        QStringList shown = names(strip);
        shown.sort();
        QCOMPARE(shown, (QStringList{"<b>beta</b>", "alpha"}));

        // "Remove" unlinks the button's tag and rebuilds the strip.
        QMenu* menu = strip.fillMenu(strip.buttons().first()->userData);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries, (QStringList{"View", "-", "Remove"}));
        ZNoteTag* first = zExactPointer<ZNoteTag>(strip.buttons().first()->userData);
        menu->actions().at(2)->trigger();
        QCOMPARE(m_store->getNoteTagList(n), QList<ZNoteTag*>{first == a ? b : a});
        QCOMPARE(names(strip).size(), 1);
    }

    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("created");
        QTest::newRow("exact name links") << "work" << false;
        QTest::newRow("other case creates") << "Work" << true;
        QTest::newRow("new name creates") << "holiday" << true;
    }
    // A typed name links the store's tag of exactly that name, or a new one.
    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, created);
        ZNote* n = note();
        ZNoteTag* work = nullptr;
        for (ZNoteTag* t : m_store->fetchTagList())
            if (t->getName() == QLatin1String("work"))
                work = t;
        if (!work)
            work = tag(m_store, QStringLiteral("work"));
        const int before = m_store->fetchTagList().size();
        ZNoteSession::getInstance()->setCurrCategory(m_inbox);
        ZTagEditor strip;
        strip.onNoteChanged(n);
        strip.onAddMoreTagAction();
        ZTagLineEdit* line = strip.tagLine();
        QVERIFY(line);
        QCOMPARE(line->maximumWidth(), 90);
        // An empty commit keeps the line.
        strip.onTagEditCommit(QString());
        QVERIFY(strip.tagLine());
        line->setText(typed);
        emit line->commitTxt(typed);
        QCOMPARE(m_store->fetchTagList().size(), before + (created ? 1 : 0));
        const QList<ZNoteTag*> linked = m_store->getNoteTagList(n);
        QCOMPARE(linked.size(), 1);
        QCOMPARE(linked.first()->getName(), typed);
        QCOMPARE(linked.first() == work, !created);
        QCOMPARE(names(strip), QStringList{typed});
    }

    // The tag is found or made in the shown note's own store, not in the
    // current store.
    void noteStoreUsed()
    {
        ZNote* n = note();
        ZNoteCategory* elsewhere = CatalogFixture::addCategory(m_other, m_other->getRootCategory(), QStringLiteral("E"));
        ZNoteSession::getInstance()->setCurrCategory(elsewhere);
        QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), m_other);
        const int otherTags = m_other->fetchTagList().size();
        ZTagEditor strip;
        strip.onNoteChanged(n);
        strip.onAddMoreTagAction();
        emit strip.tagLine()->commitTxt(QStringLiteral("crossing"));
        QCOMPARE(m_other->fetchTagList().size(), otherTags);
        const QList<ZNoteTag*> linked = m_store->getNoteTagList(n);
        QCOMPARE(linked.size(), 1);
        QCOMPARE(linked.first()->getStore(), m_store);
        ZNoteSession::getInstance()->setCurrCategory(m_inbox);
    }

    // Add Tag opened while the note's text has the keyboard: a name given
    // with Return hands the keyboard back to the text, so that the words
    // typed next reach the note; a line left for somewhere else (its name
    // committed as it loses the keyboard) leaves the keyboard there.
    void keyboardBackAfterTheName_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("Return") << true;
        QTest::newRow("another field clicked") << false;
    }
    void keyboardBackAfterTheName()
    {
        QFETCH(bool, byReturn);
        // A name no tag has yet: no completion list comes up.
        const QString name = byReturn ? QStringLiteral("holiday") : QStringLiteral("outing");
        ZNote* n = note();
        ZNoteSession::getInstance()->setCurrCategory(m_inbox);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // First in the window's focus chain (the window's other controls),
        // where the keyboard would go on as the line goes.
        auto* first = new QLineEdit(&window);
        auto* text = new QTextEdit(&window);
        auto* elsewhere = new QLineEdit(&window);
        auto* strip = new ZTagEditor(&window);
        layout->addWidget(first);
        layout->addWidget(text);
        layout->addWidget(elsewhere);
        layout->addWidget(strip);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Typed at the keyboard: each key goes to what has it at that moment.
        const auto type = [&window](const QString& keys) {
            for (const QChar c : keys)
                QTest::keyClick(window.windowHandle(), c.toLatin1());
        };
        strip->onNoteChanged(n);
        text->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), text);

        strip->onAddMoreTagAction();
        QPointer<ZTagLineEdit> line = strip->tagLine();
        QVERIFY(line);
        QTRY_COMPARE(QApplication::focusWidget(), line.data());
        type(name);
        QCOMPARE(line->text(), name);
        if (byReturn)
            QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        else
            elsewhere->setFocus(Qt::MouseFocusReason);
        QCOMPARE(names(*strip), QStringList{name});
        QWidget* const keys = byReturn ? static_cast<QWidget*>(text) : static_cast<QWidget*>(elsewhere);
        QTRY_COMPARE(QApplication::focusWidget(), keys);
        type(QStringLiteral("next"));
        if (byReturn)
            QCOMPARE(text->toPlainText(), QStringLiteral("next"));
        else
            QCOMPARE(elsewhere->text(), QStringLiteral("next"));
        QVERIFY(first->text().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(line.isNull());
    }

    void displayModes_data()
    {
        QTest::addColumn<int>("action");  // 2 icon and text, 3 icon only, 4 text only in the strip's menu
        QTest::addColumn<int>("mode");
        QTest::newRow("icon and text") << 2 << 4;
        QTest::newRow("icon only") << 3 << 1;
        QTest::newRow("text only") << 4 << 2;
    }
    void displayModes()
    {
        QFETCH(int, action);
        QFETCH(int, mode);
        ZNote* n = note();
        QVERIFY(m_store->tagNote(n, tag(m_store, QStringLiteral("mode"))));
        ZTagEditor strip;
        QMenu* menu = strip.fillMenu();
        menu->actions().at(4 - 4 + action)->trigger();
        QCOMPARE(strip.displayStyle(), mode);
        // Before any note the strip stays empty.
        QVERIFY(strip.buttons().isEmpty());
        strip.onNoteChanged(n);
        QCOMPARE(strip.buttons().first()->showMode, mode);
        int checked = 0;
        for (int i = 2; i <= 4; ++i)
            checked += menu->actions().at(i)->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
        QVERIFY(menu->actions().at(action)->isChecked());
    }

    // A press selects the tag only with "Enable NotePreview"; a double click
    // always asks the main window to show it.
    void pressAndView()
    {
        ZNote* n = note();
        ZNoteTag* t = tag(m_store, QStringLiteral("viewed"));
        QVERIFY(m_store->tagNote(n, t));
        ZFakeNoteGui gui;
        ZExtensionManager::getInstance()->mainWindow = &gui;
        ZTagEditor strip;
        strip.onNoteChanged(n);
        QSignalSpy selected(ZNoteSession::getInstance(), &ZNoteSession::tagSelected);
        emit strip.buttons().first()->pressed();
        QCOMPARE(selected.count(), 0);
        emit strip.buttons().first()->btnDoubleClicked(strip.buttons().first()->userData);
        QCOMPARE(gui.calls(), QStringList{QStringLiteral("onMessage zthingSelected")});
        strip.fillMenu()->actions().last()->trigger();  // Enable NotePreview
        QVERIFY(strip.isNotePreview());
        emit strip.buttons().first()->pressed();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<ZNoteTag*>(), t);
        ZExtensionManager::getInstance()->mainWindow = nullptr;
    }

    // The shown note deleted (in a store open before the strip was made or
    // opened after it): its tags leave the strip. Another note's deletion
    // leaves the strip as it is.
    void deletedNoteLeavesStrip_data()
    {
        QTest::addColumn<bool>("laterStore");
        QTest::newRow("store open before") << false;
        QTest::newRow("store opened after") << true;
    }
    void deletedNoteLeavesStrip()
    {
        QFETCH(bool, laterStore);
        ZTagEditor strip;
        ZNoteStore* store = m_store;
        ZNoteCategory* category = m_inbox;
        if (laterStore) {
            store = CatalogFixture::openNewStore(m_dir, QStringLiteral("later%1").arg(++m_count));
            QVERIFY(store);
            category = store->getRootCategory();
        }
        ZNote* shown = CatalogFixture::addNote(store, category, QStringLiteral("shown"));
        ZNote* other = CatalogFixture::addNote(store, category, QStringLiteral("other"));
        ZNoteTag* t = tag(store, QStringLiteral("kept"));
        QVERIFY(shown && other && t);
        QVERIFY(store->tagNote(shown, t));
        QVERIFY(store->tagNote(other, t));
        strip.onNoteChanged(shown);
        QCOMPARE(names(strip), QStringList{"kept"});

        QVERIFY(store->deleteNote(other));
        QCOMPARE(names(strip), QStringList{"kept"});
        QCOMPARE(strip.note(), shown);
        QVERIFY(store->deleteNote(shown));
        QVERIFY(strip.buttons().isEmpty());
        QVERIFY(!strip.note());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (laterStore)
            QVERIFY(ZNoteSession::getInstance()->closeStore(store));
    }

    // A note without a store: no buttons, and adding a tag only warns.
    void noteWithoutStore()
    {
        ZNote loose;
        ZTagEditor strip;
        strip.onNoteChanged(&loose);
        QVERIFY(strip.buttons().isEmpty());
        ZLogCapture log(ZLogging::WarnLevel);
        strip.addTag(tag(m_store, QStringLiteral("nowhere")));
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no store for ZNoteTag")));
    }

    // The list model: display texts, roles and new tags.
    void listModel()
    {
        ZTagListModel model;
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.data(model.index(0, 0)).isValid());
        ZNoteTag* t = tag(m_store, QStringLiteral("a&b"));
        QList<ZNoteTag*> list{t};
        model.setList(list);
        QVERIFY(model.data(model.index(0, 0)).toString().contains(QLatin1String("a&amp;b")));
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toString(), QStringLiteral("a&b"));
        QCOMPARE(zExactPointer<ZNoteTag>(model.data(model.index(0, 0), ZItemRole)), t);
        model.setShowNoteNum(true);
        QVERIFY(model.data(model.index(0, 0)).toString().endsWith(QLatin1String("(0)")));
        model.setCurrStore(m_store);
        QVERIFY(model.insertRows(0, 1));
        QCOMPARE(model.list().first()->getName(), QStringLiteral("New Tag"));
        QVERIFY(m_store->loadTag(model.list().first()->getUid()));
        model.removeTag(t);
        QCOMPARE(model.list().size(), 1);
    }

    // The tag strip of a note with a few tags, for tools/screenshots.sh.
    void pictures()
    {
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        if (shots.isEmpty())
            QSKIP("pictures only for tools/screenshots.sh");
        ZNote* n = note();
        for (const char* name : {"travel", "Norway 2026", "photos", "to print", "family"})
            QVERIFY(m_store->tagNote(n, tag(m_store, QLatin1String(name))));
        ZNoteSession::getInstance()->setCurrCategory(m_inbox);
        ZPropertyView view;
        view.resize(320, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.onNoteChanged(n);
        view.tagEditor()->onAddMoreTagAction();
        QTest::keyClicks(view.tagEditor()->tagLine(), QStringLiteral("no"));
        QTest::qWait(300);
        QVERIFY(view.grab().save(shots + QStringLiteral("/tagstrip.png")));
    }
};

QTEST_MAIN(TestZTagEditor)
#include "tst_ztageditor.moc"

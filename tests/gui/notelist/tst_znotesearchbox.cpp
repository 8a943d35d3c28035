#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "zextensionmanager.h"
#include "zfakenotegui.h"
#include "zitemroles.h"
#include "znotecategory.h"
#include "znotesearchbox.h"
#include "znotesession.h"
#include "znote.h"
#include "znotestore.h"
#include "znotetag.h"
#include "ztaglineedit.h"
#include "ztextcompletelist.h"
#include "zthinglistmodel.h"
#include "../navigation/catalogfixture.h"

#include <QApplication>
#include <QCompleter>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// A window holding one search box, as the note list's tool bar does.
struct BoxFixture
{
    QWidget window;
    ZNoteSearchBox* box = nullptr;
    QMenu scopes;
    BoxFixture()
    {
        box = new ZNoteSearchBox(&window);
        box->setOptionMenu(&scopes);
        box->setGeometry(10, 10, 300, 26);
        window.resize(400, 80);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the search box window was not exposed");
        window.activateWindow();
        box->setFocus();
    }
    QStringList rows() const
    {
        QStringList out;
        ZThingListModel* model = box->thingModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toString();
        return out;
    }
};

class TestZNoteSearchBox : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_work = nullptr;
    ZNoteTag* m_wool = nullptr;
    ZNote* m_shopping = nullptr;

private slots:
    void initTestCase()
    {
        CatalogFixture::initApp(m_dir);
        ZNoteSearchBox::debounceMs = 30;
        ZNoteSearchBox::closeMs = 150;
        m_store = CatalogFixture::openNewStore(m_dir, QStringLiteral("search"));
        QVERIFY(m_store);
        m_work = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Work"));
        CatalogFixture::addNote(m_store, m_work, QStringLiteral("w1"));
        CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("100% done"));
        m_wool = new ZNoteTag;
        m_wool->setName(QStringLiteral("wool"));
        m_wool->setStore(m_store);
        QVERIFY(m_store->insertTag(m_wool));
        // A note whose text, not its title, holds the word searched for.
        m_shopping = new ZNote;
        m_shopping->setStore(m_store);
        m_shopping->setContentType(ZNOTE_TYPE_ZNF);
        m_shopping->setName(QStringLiteral("Shopping"));
        m_shopping->setContent(QStringLiteral("<html><body><p>Buy glue and nails</p></body></html>"));
        m_shopping->setDigest(QStringLiteral("Buy glue and nails"));
        QVERIFY(m_store->insertNote(m_shopping, nullptr));
        ZNoteSession::getInstance()->setCurrCategory(m_work);
        QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), m_store);
    }
    void cleanupTestCase()
    {
        ZExtensionManager::getInstance()->mainWindow = nullptr;
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
        CatalogFixture::closeAllStores();
    }

    // Typing is taken over once it rests: one search with the final text.
    void debounce()
    {
        // Typing rests well past a busy machine's stalls, and the popup stays
        // until it is looked at; the close timer has a test of its own.
        const QScopedValueRollback<int> rest(ZNoteSearchBox::debounceMs, 300);
        const QScopedValueRollback<int> open(ZNoteSearchBox::closeMs, 60000);
        BoxFixture f;
        QSignalSpy searches(f.box, &ZNoteSearchBox::searchText);
        QVERIFY(f.box->clearButton()->isHidden());
        for (const char c : QByteArray("wo")) {
            QTest::keyClick(f.box, c);
            QTest::qWait(10);
        }
        QVERIFY(f.box->clearButton()->isVisible());
        QCOMPARE(searches.count(), 0);
        QTRY_COMPARE(searches.count(), 1);
        QTest::qWait(100);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.first().first().toString(), QStringLiteral("wo"));
        QCOMPARE(f.rows(), (QStringList{"Work(1)", "wool(0)"}));
        QVERIFY(f.box->completeList()->isVisible());
        QCOMPARE(f.box->completeList()->pos(), f.box->mapToGlobal(QPoint(0, f.box->height())));
        // The box fits the note list's tool bar.
        QVERIFY(f.box->minimumHeight() <= 28);

        // Return reports the last taken-over text, even with newer typing.
        searches.clear();
        QTest::keyClick(f.box, 'r');
        QTest::keyClick(f.box, Qt::Key_Return);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.first().first().toString(), QStringLiteral("wo"));

        // Escape empties the box, hides the popup and reports "" later.
        searches.clear();
        QTest::keyClick(f.box, Qt::Key_Escape);
        QVERIFY(f.box->text().isEmpty());
        QVERIFY(!f.box->completeList()->isVisible());
        QCOMPARE(searches.count(), 0);
        QTRY_COMPARE(searches.count(), 1);
        QCOMPARE(searches.first().first().toString(), QString());
        QVERIFY(f.box->clearButton()->isHidden());
    }

    void query_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("categories and tags") << "wo" << 15 << QStringList{"Work(1)", "wool(0)"};
        QTest::newRow("tags only") << "wo" << 4 << QStringList{"wool(0)"};
        QTest::newRow("no match") << "zebra" << 15 << QStringList{"Empty List.(0)"};
        QTest::newRow("note content, no note holds it") << "wo" << 1 << QStringList{"Empty List.(0)"};
        QTest::newRow("note content") << "glue" << 1 << QStringList{"Shopping"};
        QTest::newRow("everything finds notes") << "GLUE" << 15 << QStringList{"Shopping"};
        QTest::newRow("note by title") << "shop" << 15 << QStringList{"Shopping"};
        QTest::newRow("categories, tags and notes") << "w" << 15 << QStringList{"Work(1)", "wool(0)", "w1"};
        QTest::newRow("categories only: no notes") << "glue" << 2 << QStringList{"Empty List.(0)"};
        QTest::newRow("meta") << "wo" << 8 << QStringList{"Empty List.(0)"};
        QTest::newRow("quote") << "wo'rk" << 15 << QStringList{"Empty List.(0)"};
        QTest::newRow("percent is literal") << "%" << 15 << QStringList{"100% done(0)"};
        QTest::newRow("underscore is literal") << "_" << 15 << QStringList{"Empty List.(0)"};
        QTest::newRow("sql") << "'; drop table category; --" << 15 << QStringList{"Empty List.(0)"};
        // Blanks around the keyword are not searched for.
        QTest::newRow("blanks around") << "  wo " << 15 << QStringList{"Work(1)", "wool(0)"};
        QTest::newRow("blanks around a title") << " shop\t" << 1 << QStringList{"Shopping"};
    }
    void query()
    {
        QFETCH(QString, text);
        QFETCH(int, scope);
        QFETCH(QStringList, rows);
        BoxFixture f;
        f.box->searchScope = scope;
        f.box->setText(text);
        f.box->onTextChanged();
        QCOMPARE(f.rows(), rows);
        QVERIFY(m_store->loadCategory(m_work->getUid(), true));
        // The placeholder is one object owned by the model, not a stored tag.
        if (rows.first().startsWith(QLatin1String("Empty List."))) {
            ZNoteTag* placeholder = f.box->thingModel()->placeholder();
            QCOMPARE(placeholder->getUid(), QStringLiteral("Empty List."));
            f.box->onTextChanged();
            QCOMPARE(f.box->thingModel()->placeholder(), placeholder);
            QVERIFY(!m_store->loadTag(QStringLiteral("Empty List.")));
            QVERIFY(f.box->thingModel()->flags(f.box->thingModel()->index(0, 0)) & Qt::ItemIsSelectable);
        }
    }

    // The popup closes 3 s after it was shown unless it has the focus; Down
    // moves the focus in, Up on the first row or Left hands it back; a
    // press browses the entry through the main window.
    void popupLife()
    {
        ZFakeNoteGui gui;
        ZExtensionManager::getInstance()->mainWindow = &gui;
        BoxFixture f;
        QTest::keyClicks(f.box, QStringLiteral("wo"));
        QTRY_VERIFY(f.box->completeList()->isVisible());
        QVERIFY(f.box->closeTimer()->isActive());
        QTRY_VERIFY(!f.box->completeList()->isVisible());

        QTest::keyClick(f.box, Qt::Key_Down);
        ZTextCompleteList* list = f.box->completeList();
        QVERIFY(list->isVisible());
        QVERIFY(f.box->closeTimer()->isActive());
        // Offscreen windows get no focus of their own: the rest of the focus
        // handling is checked through the keys the list passes back.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QTRY_VERIFY(list->hasFocus());
        QSignalSpy back(list, &ZTextCompleteList::escList);
        list->setCurrentIndex(f.box->thingModel()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(back.count(), 0);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(back.count(), 1);
        QTRY_VERIFY(f.box->hasFocus());
        QVERIFY(f.box->closeTimer()->isActive());
        QTest::keyClick(list, Qt::Key_Left);
        QCOMPARE(back.count(), 2);

        // Choosing the tag with Return sends it to the main window.
        QTest::keyClick(f.box, Qt::Key_Down);
        f.box->completeList()->setCurrentIndex(f.box->thingModel()->index(1, 0));
        QTest::keyClick(f.box->completeList(), Qt::Key_Return);
        QCOMPARE(gui.calls(), QStringList{QStringLiteral("onMessage zthingSelected")});
        QVERIFY(!f.box->completeList()->isVisible());
        QVERIFY(!f.box->closeTimer()->isActive());
        // A press while the popup is hidden does nothing.
        f.box->onListDoubleClicked(f.box->thingModel()->index(0, 0));
        QCOMPARE(gui.calls().size(), 1);
    }

    // The popup that has the focus stays open past its closing time, for as
    // long as it keeps the focus; once the box has it again it closes.
    void popupKeptWhileFocused()
    {
        BoxFixture f;
        QTest::keyClicks(f.box, QStringLiteral("wo"));
        ZTextCompleteList* list = f.box->completeList();
        QTRY_VERIFY(list->isVisible());
        QApplication::setActiveWindow(list);
        list->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QTest::qWait(ZNoteSearchBox::closeMs * 3);
        QVERIFY(list->isVisible());
        QVERIFY(f.box->closeTimer()->isActive());

        QApplication::setActiveWindow(&f.window);
        f.box->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(f.box->hasFocus());
        QTRY_VERIFY(!list->isVisible());
    }

    // A word of a note's text finds the note; choosing it hands the note
    // itself to the main window, which opens it.
    void noteChosen()
    {
        ZFakeNoteGui gui;
        ZExtensionManager::getInstance()->mainWindow = &gui;
        BoxFixture f;
        f.box->searchScope = 1;
        QTest::keyClicks(f.box, QStringLiteral("nails"));
        QTRY_VERIFY(f.box->completeList()->isVisible());
        QCOMPARE(f.rows(), QStringList{"Shopping"});
        f.box->onListDoubleClicked(f.box->thingModel()->index(0, 0));
        QCOMPARE(gui.calls(), QStringList{QStringLiteral("onMessage zthingSelected")});
        const QVariant thing = gui.lastMessageParams.value(QStringLiteral("thing"));
        QCOMPARE(thing.userType(), qMetaTypeId<ZNote*>());
        QCOMPARE(thing.value<ZNote*>(), m_shopping);
        QVERIFY(!f.box->completeList()->isVisible());
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain text") << QStringList{"text/plain"} << true;
        QTest::newRow("html first") << QStringList{"text/html", "text/plain"} << false;
        QTest::newRow("a note") << QStringList{"tolvarnote/note"} << false;
    }
    void drops()
    {
        QFETCH(QStringList, formats);
        QFETCH(bool, accepted);
        BoxFixture f;
        QMimeData data;
        for (const QString& format : formats)
            data.setData(format, format == QLatin1String("text/plain") ? QByteArray("dropped") : QByteArray("<b>x</b>"));
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.box, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        if (!accepted)
            return;
        QDropEvent drop(QPointF(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.box, &drop);
        QCOMPARE(f.box->text(), QStringLiteral("dropped"));
    }

    // The tag entry completes from the current store's tag names and
    // commits on Return and again on leaving.
    void tagLineEdit()
    {
        QWidget window;
        auto* line = new ZTagLineEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* names = qobject_cast<QStringListModel*>(line->tagCompleter()->model());
        QCOMPARE(names->stringList(), QStringList{"wool"});
        QSignalSpy commits(line, &ZTagLineEdit::commitTxt);
        window.activateWindow();
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        QTest::keyClicks(line, QStringLiteral("holiday"));
        QTest::keyClick(line, Qt::Key_Return);
        other->setFocus();
        QTRY_COMPARE(commits.count(), 2);
        QCOMPARE(commits.at(0).first().toString(), QStringLiteral("holiday"));
        QCOMPARE(commits.at(1).first().toString(), QStringLiteral("holiday"));

        // No current store: nothing to complete.
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
        ZNoteStore* current = ZNoteSession::getInstance()->getCurrStore();
        ZTagLineEdit empty;
        if (!current)
            QVERIFY(qobject_cast<QStringListModel*>(empty.tagCompleter()->model())->stringList().isEmpty());
        ZNoteSession::getInstance()->setCurrCategory(m_work);
    }
};

QTEST_MAIN(TestZNoteSearchBox)
#include "tst_znotesearchbox.moc"

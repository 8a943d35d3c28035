// The note property plug-in as the extension host loads it: its panel in the
// right dock, its listeners, and the selection it follows over two stores.
#include "propertyfixture.h"

#include "tolvarnoteplugininterface.h"
#include "zattachviewer.h"
#include "zextwidget.h"
#include "zlinkviewer.h"
#include "ztageditor.h"
#include "znotetag.h"

#include <QPluginLoader>
#include <QLabel>
#include <QScopeGuard>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QWindow>

using namespace PropertyFixture;

// Loads the built plug-in library through QPluginLoader and drives it by messages, as a host
// would, checking the calls it makes to a recording Gui and the rows, tags and uid its panel then
// shows. Qt Test runs the slots in the order declared, and they share one plug-in object, one
// panel and two stores. The order matters: loadsAndRegisters calls startup, which puts the panel
// into m_gui.rightWidgets where the later slots look it up, and otherMessagesAndShutdown takes the
// panel away, so it must stay last. Selections and stored records also carry over from slot to
// slot.
class TestZPropertyPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadsAndRegisters();
    void followsTheSelection();
    void storesOpenedLaterAreFollowed();
    void clickOnThePanelLeavesTheKeyboard();
    void rowsReadAnewFollowed();
    void pictures();
    void otherMessagesAndShutdown();

private:
    // The message carries a uid and nothing about its store or whether it names a note or a
    // category, so the plug-in has to find that out itself.
    QMap<QString, QVariant> selected(const QString& uid) { return {{QStringLiteral("uid"), uid}}; }
    // Searched again on each call, through the widget registered last. It needs startup to have
    // run: before that rightWidgets has no panel, and last() must not be called on an empty list.
    ZLinkViewer* links() const { return m_gui.rightWidgets.last()->getWidget()->findChild<ZLinkViewer*>(); }
    ZAttachViewer* attachments() const
    {
        return m_gui.rightWidgets.last()->getWidget()->findChild<ZAttachViewer*>();
    }

    // Declared first and so destroyed last, which keeps the stores' folder on disk while the other
    // members go.
    QTemporaryDir m_dir;
    Gui m_gui;
    QPluginLoader* m_loader = nullptr;
    TolvarNotePluginInterface* m_plugin = nullptr;
    ZNoteStore* m_first = nullptr;
    ZNoteStore* m_second = nullptr;
};

void TestZPropertyPlugin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_first = CatalogFixture::openNewStore(m_dir, QStringLiteral("first"));
    m_second = CatalogFixture::openNewStore(m_dir, QStringLiteral("second"));
    QVERIFY(m_first && m_second);
    // EXTENSIONS_DIR must be a string literal set by the build, since it is joined to the rest of
    // the path at compile time.
    m_loader = new QPluginLoader(QStringLiteral(EXTENSIONS_DIR "/TolvarNoteProperty/libTolvarNoteProperty.so"));
    // The library is loaded here; instance() gives null when that fails, and errorString() then
    // tells why.
    QObject* root = m_loader->instance();
    QVERIFY2(root, qPrintable(m_loader->errorString()));
    // The cast gives null for a library that loads but whose root object does not declare this
    // interface.
    m_plugin = qobject_cast<TolvarNotePluginInterface*>(root);
    QVERIFY(m_plugin);
    QFile descriptor(QStringLiteral(EXTENSIONS_DIR "/TolvarNoteProperty/extension.json"));
    QVERIFY(descriptor.open(QIODevice::ReadOnly));
    const QByteArray json = descriptor.readAll();
    // The same id must appear in the listener calls that loadsAndRegisters compares. The search is
    // over the raw text with its quotes, so the layout of the JSON does not matter but the whole
    // value does.
    QVERIFY(json.contains("\"223441-a840-a368-8532-3eb8e414815f\""));
    QVERIFY(json.contains("\"dynamiclib\""));
}

void TestZPropertyPlugin::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
}

void TestZPropertyPlugin::loadsAndRegisters()
{
    // The call list is not cleared before the comparison below, so its three entries also show
    // that install and uninstall registered nothing: the panel and both listeners come from
    // startup, in this order.
    QVERIFY(m_plugin->install(QStringLiteral("x")));
    QVERIFY(m_plugin->uninstall());
    QVERIFY(m_plugin->startup(QStringLiteral("/somewhere")));
    QCOMPARE(m_gui.calls, QStringList({"addWidget2Right TolvarNoteProperty",
                                       "listener 223441-a840-a368-8532-3eb8e414815f ZNote",
                                       "listener 223441-a840-a368-8532-3eb8e414815f ZNoteCategory"}));
    ZTabMetaData* meta = m_gui.rightWidgets.last();
    QCOMPARE(meta->getType(), ZTabMeta_Extension);
    QCOMPARE(meta->getName(), QStringLiteral("Property"));
    QVERIFY(meta->getConfigAction());
    auto* scroll = qobject_cast<QScrollArea*>(meta->getWidget());
    QVERIFY(scroll);
    QVERIFY(scroll->findChild<ZTagEditor*>());
    QVERIFY(links());
    QVERIFY(attachments());
    // Later slots compare rows() straight after a selection, without waiting. The zero delays are
    // set on the viewers themselves and hold for all those slots, as the panel stays the same
    // until shutdown.
    links()->setRedrawDelays(0, 0);
    attachments()->setRedrawDelays(0, 0);
}

void TestZPropertyPlugin::followsTheSelection()
{
    // Each store gets its own category and note, so that going from a to b makes the panel change
    // stores as well as notes.
    ZNoteCategory* inFirst = CatalogFixture::addCategory(m_first, m_first->getRootCategory(), QStringLiteral("a"));
    ZNote* a = CatalogFixture::addNote(m_first, inFirst, QStringLiteral("a"));
    ZNoteCategory* inSecond = CatalogFixture::addCategory(m_second, m_second->getRootCategory(), QStringLiteral("b"));
    ZNote* b = CatalogFixture::addNote(m_second, inSecond, QStringLiteral("b"));
    addRecord(m_first, a->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("a-web"), QStringLiteral("https://a.org"));
    addRecord(m_first, a->getUid(), ZEXTDATA_ATTACHMENT, QStringLiteral("a.txt"),
              QStringLiteral("note://tolvarnote/attachments/a.txt"));
    addRecord(m_second, b->getUid(), ZEXTDATA_NOTELINK, QStringLiteral("to a"),
              QStringLiteral("note://tolvarnote/notes/") + a->getUid());
    addRecord(m_second, inSecond->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("cat-web"),
              QStringLiteral("https://c.org"));
    ZTagEditor* strip = m_gui.rightWidgets.last()->getWidget()->findChild<ZTagEditor*>();

    QCOMPARE(m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(a->getUid())), 0);
    QCOMPARE(links()->currentUid(), a->getUid());
    QCOMPARE(links()->rows().size(), 1); // the attachment is no link row
    QCOMPARE(attachments()->rows().size(), 1);
    QCOMPARE(strip->note(), a);

    m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(b->getUid()));
    QCOMPARE(links()->rows().size(), 1);
    QVERIFY(links()->rows().first()->getLinkLabel()->text().contains(QLatin1String("to a")));
    // A note without attachments must still move the viewer on: no records, yet currentUid() is
    // b's. Otherwise a's file would stay on show under b.
    QCOMPARE(attachments()->records().size(), 0);
    QCOMPARE(attachments()->currentUid(), b->getUid());
    QCOMPARE(strip->note(), b);

    // A category: its records, and the tag strip no longer shows the tags
    // of the note selected before.
    auto* red = new ZNoteTag;
    red->setName(QStringLiteral("red"));
    red->setStore(m_second);
    QVERIFY(m_second->insertTag(red) && m_second->tagNote(b, red));
    // Draws the one button now, so that the empty strip after the category is selected proves a
    // clearing and not merely that nothing had been drawn.
    strip->refreshTagView();
    QCOMPARE(strip->buttons().size(), 1);
    m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(inSecond->getUid()));
    QCOMPARE(links()->records().size(), 1);
    QCOMPARE(links()->records().first()->getName(), QStringLiteral("cat-web"));
    // The cast gives both sides of QCOMPARE the same pointer type.
    QCOMPARE(strip->note(), static_cast<ZNote*>(nullptr));
    QVERIFY(strip->buttons().isEmpty());

    // Records added to the shown note arrive through the store's signal.
    addRecord(m_second, inSecond->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("more"), QStringLiteral("https://m.org"));
    // Waits in the event loop for the count to go from 1 to 2 with no new selection sent; the
    // category selected above has to be the current one still.
    QTRY_COMPARE(links()->rows().size(), 2);
}

void TestZPropertyPlugin::storesOpenedLaterAreFollowed()
{
    ZNoteStore* later = CatalogFixture::openNewStore(m_dir, QStringLiteral("later"));
    QVERIFY(later);
    ZNoteCategory* category = CatalogFixture::addCategory(later, later->getRootCategory(), QStringLiteral("l"));
    ZNote* note = CatalogFixture::addNote(later, category, QStringLiteral("l"));
    m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(note->getUid()));
    // No rows at first, so the one that follows can only come from the record added afterwards, in
    // a store opened after startup.
    QCOMPARE(links()->rows().size(), 0);
    addRecord(later, note->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("late"), QStringLiteral("https://l.org"));
    QTRY_COMPARE(links()->rows().size(), 1);
}

// A press on the panel outside its entries (a right click for the Tags
// box's menu) leaves the keyboard in the note's text the user is writing.
void TestZPropertyPlugin::clickOnThePanelLeavesTheKeyboard()
{
    QWidget* panel = m_gui.rightWidgets.last()->getWidget();
    ZTagEditor* strip = panel->findChild<ZTagEditor*>();
    QVERIFY(strip);
    // Adding the panel to this window's layout makes it the window's child, and a widget's
    // destructor deletes its children.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* text = new QTextEdit(&window);
    layout->addWidget(text);
    layout->addWidget(panel);
    // The panel stays the plug-in's when the window goes.
    const auto giveBack = qScopeGuard([panel] {
        // The guard is declared after the window and so runs before the window's destructor. It
        // also covers a failed check, since the QtTest macros return from the slot early.
        panel->hide();
        panel->setParent(nullptr);
    });
    window.resize(700, 400);
    window.show();
    // Without an active window the application has no focus widget, and the focus checks below
    // could not hold.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    text->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), text);

    for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        // Halfway across and 4 pixels above the bottom edge, away from the entries: in a strip of
        // 200 by 100 the press lands at (100, 96).
        QTest::mouseClick(strip, button, Qt::NoModifier, QPoint(strip->width() / 2, strip->height() - 4));
        QCOMPARE(QApplication::focusWidget(), text);
    }
    // Sent to the window and not to the text box, so the key goes wherever the focus is; the "z"
    // arrives in the text only if the clicks left the keyboard there.
    QTest::keyClick(window.windowHandle(), Qt::Key_Z);
    QCOMPARE(text->toPlainText(), QStringLiteral("z"));
}

// The store reads its rows anew (another copy's changes came in, its
// database was swapped) without telling of each record or tagging: once it
// says so, the panel shows the shown note's links, attachments and tags as
// stored now; the rows it shows already stay as they are.
void TestZPropertyPlugin::rowsReadAnewFollowed()
{
    ZNoteCategory* category = CatalogFixture::addCategory(m_first, m_first->getRootCategory(), QStringLiteral("r"));
    ZNote* note = CatalogFixture::addNote(m_first, category, QStringLiteral("Packing list"));
    QVERIFY(note);
    addRecord(m_first, note->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("before"), QStringLiteral("https://b.org"));
    ZTagEditor* strip = m_gui.rightWidgets.last()->getWidget()->findChild<ZTagEditor*>();
    m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(note->getUid()));
    QCOMPARE(links()->rows().size(), 1);
    QCOMPARE(attachments()->rows().size(), 0);
    QVERIFY(strip->buttons().isEmpty());

    auto* trip = new ZNoteTag;
    trip->setName(QStringLiteral("Trip"));
    trip->setStore(m_first);
    {
        // Silences every signal of the store until the block ends. The rows are still written,
        // which leaves the store ahead of what the panel has been told.
        const QSignalBlocker quiet(m_first);
        addRecord(m_first, note->getUid(), ZEXTDATA_ATTACHMENT, QStringLiteral("map.pdf"),
                  QStringLiteral("note://tolvarnote/attachments/map.pdf"));
        QVERIFY(m_first->insertTag(trip) && m_first->tagNote(note, trip));
    }
    // Gives anything queued a chance to run, so the unchanged counts below show that the panel
    // really was not told.
    QCoreApplication::processEvents();
    QCOMPARE(attachments()->rows().size(), 0);
    QVERIFY(strip->buttons().isEmpty());

    // Sent by hand in place of a real reload; the panel has to ask the store again to find the
    // attachment and the tag.
    emit m_first->categoriesReloaded(m_first);
    QTRY_COMPARE(attachments()->rows().size(), 1);
    QCOMPARE(attachments()->records().first()->getName(), QStringLiteral("map.pdf"));
    QTRY_COMPARE(strip->buttons().size(), 1);
    // Compared by pointer: the strip must hold the very object the store hands out for this uid
    // now.
    QCOMPARE(strip->note(), m_first->loadNote(note->getUid()));
    QCOMPARE(links()->rows().size(), 1);

    // Read anew once more, nothing changed: the rows drawn stay.
    QPointer<ZExtWidget> shownRow = links()->rows().first();
    // A QPointer turns null when its widget is deleted, so a row that was thrown away and drawn
    // again cannot pass for the old one.
    QPointer<ZExtWidget> shownAttachment = attachments()->rows().first();
    emit m_first->categoriesReloaded(m_first);
    QCoreApplication::processEvents();
    // processEvents() need not carry out deleteLater() calls made at this level, so they are
    // forced through here; a replaced row would otherwise still be alive when compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(links()->rows(), QList<ZExtWidget*>{shownRow.data()});
    QCOMPARE(attachments()->rows(), QList<ZExtWidget*>{shownAttachment.data()});
}

// The panel of a note with tags, links and attachments, for
// tools/screenshots.sh.
void TestZPropertyPlugin::pictures()
{
    const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures only for tools/screenshots.sh");
    ZNoteCategory* category = CatalogFixture::addCategory(m_first, m_first->getRootCategory(), QStringLiteral("Trips"));
    ZNote* note = CatalogFixture::addNote(m_first, category, QStringLiteral("Norway"));
    for (const char* name : {"travel", "Norway 2026", "photos"}) {
        auto* tag = new ZNoteTag;
        tag->setName(QLatin1String(name));
        tag->setStore(m_first);
        QVERIFY(m_first->insertTag(tag) && m_first->tagNote(note, tag));
    }
    addRecord(m_first, note->getUid(), ZEXTDATA_WEBLINK, QStringLiteral("www.visitnorway.com"),
              QStringLiteral("https://www.visitnorway.com/"));
    addRecord(m_first, note->getUid(), ZEXTDATA_FILELINK, QStringLiteral("packing-list.odt"),
              QStringLiteral("file:///home/me/packing-list.odt"));
    addRecord(m_first, note->getUid(), ZEXTDATA_ATTACHMENT, QStringLiteral("ferry-tickets.pdf"),
              QStringLiteral("note://tolvarnote/attachments/ferry-tickets.pdf"));
    addRecord(m_first, note->getUid(), ZEXTDATA_ATTACHMENT, QStringLiteral("route.png"),
              QStringLiteral("note://tolvarnote/attachments/route.png"));
    ZNoteSession::getInstance()->setCurrCategory(category);
    m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(note->getUid()));
    QWidget* panel = m_gui.rightWidgets.last()->getWidget();
    // The panel has no parent here, so it is shown as a window of its own at this fixed size.
    panel->resize(300, 520);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTRY_COMPARE(attachments()->rows().size(), 2);
    // A plain pause for painting that no condition above waits for; the row count alone does not
    // say that the rows are drawn.
    QTest::qWait(200);
    QVERIFY(panel->grab().save(shots + QStringLiteral("/propertypanel.png")));
    panel->hide();
}

void TestZPropertyPlugin::otherMessagesAndShutdown()
{
    // Read from the panel and not assumed, because pictures() may have been skipped and then the
    // selection is still that of the slot before it.
    const QString uid = links()->currentUid();
    QCOMPARE(m_plugin->onMessage(QStringLiteral("open"), {}), 0);
    QCOMPARE(links()->currentUid(), uid);
    // Drops the calls made at startup, so the comparison after shutdown sees only what shutdown
    // itself asks for: one removal of the panel.
    m_gui.calls.clear();
    QPointer<ZLinkViewer> panel = links();
    QVERIFY(m_plugin->shutdown());
    QCOMPARE(m_gui.calls, QStringList{"removeWidget2Right TolvarNoteProperty"});
    // Carries out a deletion put off with deleteLater(), so that the pointer below is null whether
    // the panel was deleted at once or later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(panel.isNull());
    // Messages after the stop find no panel and change nothing.
    QCOMPARE(m_plugin->onMessage(QStringLiteral("zthingSelected"), selected(uid)), 0);
}

// Makes the application object before the slots run, which the widgets need.
QTEST_MAIN(TestZPropertyPlugin)
#include "tst_zpropertyplugin.moc"

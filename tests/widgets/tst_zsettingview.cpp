/*
 * Tests a settings window that pairs a list of named pages with a stack and has OK, Apply and
 * Cancel buttons. Stub pages record what they are told to save, so a test can see which page was
 * reached and how often. OK and Apply save just the page of the current list entry and make the
 * window emit its own settingSave signal; Cancel does neither. Each test builds its own window,
 * and no entry is current until a test selects one.
 */
#include "zsettingpanel.h"
#include "zsettingview.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A page with one edit whose value is written to `saved` on settingSave.
class EditPage : public ZSettingPanel
{
public:
    EditPage()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    void settingSave(bool apply) override
    {
        saved = edit->text();
        lastApply = apply;
        ++saves;
    }
    QLineEdit* edit;
    QString saved;
    bool lastApply = false;
    // Counts the calls, so that a page never saved can be told from one saved with an empty text.
    int saves = 0;
};

} // namespace

class TestZSettingView : public QObject
{
    Q_OBJECT

private slots:
    // The second column is the expected state of the window after the press: Apply leaves it open,
    // OK hides it.
    void buttonsSavePageByPage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("Apply") << "Apply" << false;
        QTest::newRow("OK") << "OK" << true;
    }

    void buttonsSavePageByPage()
    {
        QFETCH(QString, button);
        QFETCH(bool, hidden);
        ZSettingView view;
        auto* general = new EditPage;
        auto* stores = new EditPage;
        view.addSetting("General", QIcon(), general);
        view.addSetting("Stores", QIcon(), stores);
        // Adding pages selects nothing, so the test must choose a row before a press can save a
        // page.
        QVERIFY(!view.pageList()->currentItem());
        view.show();
        QSignalSpy signalled(&view, &ZSettingView::settingSave);

        general->edit->setText("g1");
        stores->edit->setText("s1");
        view.pageList()->setCurrentRow(1);
        // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
        QCOMPARE(view.pageStack()->currentWidget(), static_cast<QWidget*>(stores));

        QPushButton* pressed = button == "OK" ? view.okButton() : view.applyButton();
        pressed->click();
        QCOMPARE(stores->saved, QString("s1"));
        QVERIFY(stores->lastApply);
        QCOMPARE(general->saves, 0); // the other page keeps its unsaved edit
        QCOMPARE(signalled.count(), 1);
        QCOMPARE(signalled.at(0).at(0).toBool(), true);
        QCOMPARE(view.isHidden(), hidden);
    }

    void cancelKeepsWhatApplySaved()
    {
        ZSettingView view;
        auto* page = new EditPage;
        view.addSetting("General", QIcon(), page);
        view.show();
        view.pageList()->setCurrentRow(0);
        page->edit->setText("applied");
        view.applyButton()->click();
        page->edit->setText("discarded");
        // Made after the Apply press, so it counts signals from Cancel alone.
        QSignalSpy signalled(&view, &ZSettingView::settingSave);
        view.cancelButton()->click();
        QVERIFY(view.isHidden());
        QCOMPARE(page->saved, QString("applied"));
        // The one save came from Apply; the text typed after it never reached the page's saved
        // value.
        QCOMPARE(page->saves, 1);
        QCOMPARE(signalled.count(), 0);
    }

    void applyWithoutCurrentEntry()
    {
        ZSettingView view;
        auto* page = new EditPage;
        view.addSetting("General", QIcon(), page);
        QSignalSpy signalled(&view, &ZSettingView::settingSave);
        view.applyButton()->click();
        QCOMPARE(page->saves, 0);
        // With no current entry no page is saved, yet the signal still goes out once.
        QCOMPARE(signalled.count(), 1);
    }

    void duplicateNameIgnored()
    {
        ZSettingView view;
        auto* first = new EditPage;
        auto* second = new EditPage;
        view.addSetting("General", QIcon(), first);
        view.addSetting("General", QIcon(), second);
        // Names are compared with case, so this one counts as new and brings the list to two
        // entries.
        view.addSetting("general", QIcon(), new EditPage);
        QCOMPARE(view.pageList()->count(), 2);
        QCOMPARE(view.pageStack()->count(), 2);
        QCOMPARE(view.pageStack()->widget(0), static_cast<QWidget*>(first));
        // The refused page was not given a parent, so it still belongs to the caller, who has to
        // delete it.
        QVERIFY(!second->parent());
        delete second;
    }

    void openSetting()
    {
        ZSettingView view;
        auto* a = new EditPage;
        auto* b = new EditPage;
        view.addSetting("A", QIcon(), a);
        view.addSetting("B", QIcon(), b);
        // An unknown name does not open the window.
        view.openSetting("missing");
        QVERIFY(view.isHidden());
        view.openSetting("B");
        QVERIFY(!view.isHidden());
        QCOMPARE(view.pageStack()->currentWidget(), static_cast<QWidget*>(b));
        // openSetting switches the stack only; the list is left without a current entry.
        QVERIFY(!view.pageList()->currentItem());
    }

    void layout()
    {
        ZSettingView view;
        QVERIFY(view.windowFlags() & Qt::WindowStaysOnTopHint);
        // Read without showing the window, so the width must already be set when it is built.
        QCOMPARE(view.pageList()->width(), 140);
        QCOMPARE(view.okButton()->text(), QString("OK"));
        QCOMPARE(view.applyButton()->text(), QString("Apply"));
        QCOMPARE(view.cancelButton()->text(), QString("Cancel"));
    }
};

QTEST_MAIN(TestZSettingView)
#include "tst_zsettingview.moc"

/*
 * Feeds synthetic key and mouse input to small custom widgets and checks which signals come out,
 * how often and with what arguments. A QSignalSpy is attached before the input is sent, since it
 * records nothing emitted earlier. Some events go through the QTest helpers, others are built by
 * hand and delivered with sendEvent() so that position and button state are exact. The test
 * functions build their widgets on the stack and can run in any order; the marquee test allows for
 * an index that outlives a single label.
 */
#include "zboxwidget.h"
#include "zclicklabel.h"
#include "zlineedit.h"
#include "zmarqueelabel.h"
#include "zscrollbtn.h"
#include "zselectgroupbox.h"
#include "ztableview.h"
#include "ztablewidget.h"
#include "ztextbox.h"
#include "ztreeview.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

class TestZSignalWidgets : public QObject
{
    Q_OBJECT

private slots:
    void lineEditLeavesTextToOwner()
    {
        ZLineEdit edit;
        QSignalSpy keys(&edit, &ZLineEdit::keyPressed);
        // Two key presses give two signals, yet the text stays empty: the widget reports keys and
        // leaves any change of text to whoever listens.
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QCOMPARE(keys.count(), 2);
        QCOMPARE(edit.text(), QString());
        ZTableWidget table;
        QSignalSpy tableKeys(&table, &ZTableWidget::keyPressed);
        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(tableKeys.count(), 1);
    }

    void treeViewReportsClicks()
    {
        ZTreeView tree;
        QVERIFY(tree.hasMouseTracking());
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("row")));
        tree.setModel(&model);
        tree.resize(200, 100);
        tree.show();
        QSignalSpy single(&tree, &ZTreeView::mouseSingleClicked);
        QSignalSpy dbl(&tree, &ZTreeView::mouseDoubleClicked);
        // In this class moveEvent names a signal about the mouse moving over the view, so the spy
        // counts mouse moves and not moves of the widget.
        QSignalSpy moved(&tree, &ZTreeView::moveEvent);
        const QPoint at = tree.visualRect(model.index(0, 0)).center();
        QMouseEvent dclick(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Item views get their mouse events through the viewport, and visualRect() answers in
        // viewport coordinates, so the event goes there and not to the tree itself.
        QCoreApplication::sendEvent(tree.viewport(), &dclick);
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(single.count(), 0);
        // A double click ends with a release, which counts as a single click too.
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &release);
        QCOMPARE(single.count(), 1);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
        QCOMPARE(moved.count(), 1);
        // Calling the slot directly raises the count from 1 to 2 without waiting for a timer.
        tree.onTimeOut();
        QCOMPARE(single.count(), 2);
    }

    void tableViewReportsCurrent()
    {
        ZTableView view;
        QStandardItemModel model(2, 2);
        view.setModel(&model);
        QSignalSpy current(&view, &ZTableView::onTableCurChanged);
        view.setCurrentIndex(model.index(1, 1));
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.last().at(0).toModelIndex(), model.index(1, 1));
    }

    void scrollButtonReportsDrags()
    {
        ZScrollBtn button;
        button.resize(40, 40);
        button.show();
        QSignalSpy moves(&button, &ZScrollBtn::moveReq);
        QSignalSpy clicks(&button, &QToolButton::clicked);
        QMouseEvent freeMove(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &freeMove);
        QCOMPARE(moves.count(), 0);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent drag(QEvent::MouseMove, QPoint(15, 7), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &drag);
        QCOMPARE(moves.count(), 1);
        // The argument is the offset from the press point: (15, 7) minus (10, 10) is (5, -3).
        QCOMPARE(moves.last().at(0).toPoint(), QPoint(5, -3));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 7));
        QCOMPARE(clicks.count(), 0);
        // This event still claims a held left button, but the release has ended the drag, so no
        // further request may come.
        QCoreApplication::sendEvent(&button, &drag);
        QCOMPARE(moves.count(), 1);
    }

    void marqueeLabelsShareOneIndex()
    {
        ZMarqueeLabel a;
        ZMarqueeLabel b;
        const QStringList texts{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        a.setStr(texts);
        b.setStr(texts);
        a.refreshLabel();
        // The starting index is read back, not assumed, because the index is shared between
        // labels. If a shows "three" (2), b must show (2 + 1) % 3 = 0, which is "one".
        const int first = texts.indexOf(a.text());
        b.refreshLabel();
        QCOMPARE(texts.indexOf(b.text()), (first + 1) % 3);
        ZMarqueeLabel empty;
        empty.refreshLabel();
        QCOMPARE(empty.text(), QString());
    }

    void textBoxAndGroupBoxes()
    {
        ZTextBox box;
        box.setText(QStringLiteral("phrase"));
        QSignalSpy selected(&box, &ZTextBox::textSelectChanged);
        QSignalSpy doubled(&box, &ZTextBox::textDoubleClicked);
        QTest::mousePress(&box, Qt::LeftButton);
        QCOMPARE(selected.last().at(0).toString(), QStringLiteral("phrase"));
        QVERIFY(box.isSelected());
        QCOMPARE(box.frameShape(), QFrame::Box);
        box.restoreStyle();
        QCOMPARE(box.frameShape(), QFrame::StyledPanel);
        QTest::mouseDClick(&box, Qt::LeftButton);
        QCOMPARE(doubled.last().at(0).toString(), QStringLiteral("phrase"));

        ZSelectGroupBox group;
        QSignalSpy chosen(&group, &ZSelectGroupBox::selected);
        QTest::mousePress(&group, Qt::LeftButton);
        QTest::mousePress(&group, Qt::LeftButton);
        // The second press hits a group that is already selected and adds no signal.
        QCOMPARE(chosen.count(), 1);
        QVERIFY(group.isSelected());
        QVERIFY(group.styleSheet().contains(QStringLiteral("170, 255, 255")));

        ZBoxWidget frame;
        QWidget content;
        frame.checkClicked(false);   // no content: nothing happens
        frame.setContent(&content);
        frame.show();
        frame.checkClicked(false);
        QVERIFY(!content.isVisible());
        frame.checkClicked(true);
        QVERIFY(content.isVisible());
        // The content lives on the stack, so it is taken back and left without a parent before the
        // two widgets are destroyed.
        frame.setContent(nullptr);
        content.setParent(nullptr);
    }

    void clickLabelReportsDoubleClicks()
    {
        ZClickLabel label;
        QSignalSpy spy(&label, &ZClickLabel::dblClickEvent);
        QTest::mouseDClick(&label, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestZSignalWidgets)
#include "tst_zsignalwidgets.moc"

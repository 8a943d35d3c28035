/*
 * Tips are opened through the static showTips() and then looked up among the application's
 * top-level widgets by their text, because the tests keep no handle from the call. From there the
 * tests read the label, the geometry and the closing timer, and watch through QPointer for the tip
 * to be deleted. A tip still open at the end of a test is removed by cleanup(), so openTips()
 * starts empty for the next one.
 */
#include "ztipswidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// The result is a list of its own, so a caller can delete tips while looping over it. Hidden tips
// are included, since topLevelWidgets() does not filter by visibility.
QList<ZTipsWidget*> openTips()
{
    QList<ZTipsWidget*> tips;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* tip = qobject_cast<ZTipsWidget*>(w))
            tips.append(tip);
    }
    return tips;
}

// Returns the first match, so tips open at the same time need different texts to be told apart.
ZTipsWidget* tipWithText(const QString& text)
{
    for (ZTipsWidget* tip : openTips()) {
        if (tip->text() == text)
            return tip;
    }
    return nullptr;
}

void flushDeletes()
{
    QCoreApplication::processEvents();
    // Deferred deletes are not delivered by a direct processEvents() call, so they are sent here
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestZTipsWidget : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void windowLook();
    void twoTipsCloseOnTheirOwnTimers();
    void zeroSecondsClosesAtOnce();
    void longTextIsOneLineCentred();
    void markupShownAsWritten();
};

void TestZTipsWidget::cleanup()
{
    for (ZTipsWidget* tip : openTips())
        delete tip;
}

void TestZTipsWidget::windowLook()
{
    ZTipsWidget tip(nullptr);
    const Qt::WindowFlags flags = tip.windowFlags();
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // Qt::Tool is a combination of several bits that other window types share, so the masked type
    // is compared as a whole instead of being tested with &.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(tip.features(), QDockWidget::NoDockWidgetFeatures);
    // Qt stores the opacity in 8 bits: 0.75 comes back as 191/255, about 0.749, hence the
    // tolerance.
    QVERIFY(qAbs(tip.windowOpacity() - 0.75) < 0.01);
    auto* label = tip.findChild<QLabel*>();
    QVERIFY(label);
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->font().pointSize(), 14);
    QVERIFY(label->font().bold());
    tip.setText(QStringLiteral("Saved"));
    QCOMPARE(label->text(), QStringLiteral("Saved"));
}

void TestZTipsWidget::twoTipsCloseOnTheirOwnTimers()
{
    ZTipsWidget::showTips(QStringLiteral("first"), 3);
    ZTipsWidget::showTips(QStringLiteral("second"), 5);
    // QPointer turns null when the tip is destroyed, which lets the test see the deletion without
    // touching a dangling pointer.
    QPointer<ZTipsWidget> first = tipWithText(QStringLiteral("first"));
    QPointer<ZTipsWidget> second = tipWithText(QStringLiteral("second"));
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!shots.isEmpty())
        first->grab().save(shots + QStringLiteral("/tip.png"));

    auto* firstTimer = first->findChild<QTimer*>(QStringLiteral("tipCloseTimer"));
    auto* secondTimer = second->findChild<QTimer*>(QStringLiteral("tipCloseTimer"));
    QVERIFY(firstTimer && secondTimer);
    QVERIFY(firstTimer->isActive() && firstTimer->isSingleShot());
    // showTips() takes seconds while QTimer counts milliseconds, so 3 becomes 3000.
    QCOMPARE(firstTimer->interval(), 3000);
    QCOMPARE(secondTimer->interval(), 5000);

    // Let the first tip's time run out at once: only it goes, and is deleted.
    firstTimer->start(0);
    QTRY_VERIFY(first.isNull());
    QVERIFY(second);
    QVERIFY(second->isVisible());

    secondTimer->start(0);
    QTRY_VERIFY(second.isNull());
    QVERIFY(openTips().isEmpty());
}

void TestZTipsWidget::zeroSecondsClosesAtOnce()
{
    ZTipsWidget::showTips(QStringLiteral("gone"), 0);
    QPointer<ZTipsWidget> tip = tipWithText(QStringLiteral("gone"));
    QVERIFY(tip);
    // Two rounds, so that both the zero timeout and a deletion posted while handling it get their
    // turn.
    flushDeletes();
    flushDeletes();
    QVERIFY(tip.isNull());
}

void TestZTipsWidget::longTextIsOneLineCentred()
{
    const QString text(200, QLatin1Char('w'));
    ZTipsWidget::showTips(text, 60);
    ZTipsWidget* tip = tipWithText(text);
    QVERIFY(tip);
    auto* label = tip->findChild<QLabel*>();
    QVERIFY(tip->width() >= label->fontMetrics().horizontalAdvance(text));
    // Wrapped text of this length would need many lines, so a height under three lines shows that
    // it stayed on one.
    QVERIFY(tip->height() < 3 * label->fontMetrics().height());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = tip->geometry().center();
    // QRect::center() rounds to whole pixels, so odd and even sizes can differ by one.
    QVERIFY(qAbs(centre.x() - area.center().x()) <= 1);
    QVERIFY(qAbs(centre.y() - area.center().y()) <= 1);
}

// A tip naming a file or folder from elsewhere shows its name as written:
// markup in it takes no effect, so the whole text takes its full width.
void TestZTipsWidget::markupShownAsWritten()
{
    const QString text = QStringLiteral("The file could not be attached: <b>x</b><img src=\"y.png\">.png");
    ZTipsWidget::showTips(text, 60);
    ZTipsWidget* tip = tipWithText(text);
    QVERIFY(tip);
    auto* label = tip->findChild<QLabel*>();
    QVERIFY(label);
    // If the tags were interpreted they would vanish from the label, and its size hint would fall
    // below the width of the literal string.
    QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(text));
}

QTEST_MAIN(TestZTipsWidget)
#include "tst_ztipswidget.moc"

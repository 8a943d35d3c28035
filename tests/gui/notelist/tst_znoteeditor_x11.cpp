// A note's own window on a real display: after a maximise and a restore it
// has its size back and its tool bars sit above the text again.
#include "tolvarhtmleditor.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "ztoolbar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QtTest>

class TestZNoteEditorX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QIcon::setThemeSearchPaths(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons")}
                                   + QIcon::themeSearchPaths());
        QIcon::setThemeName(QStringLiteral("silk"));
        ZNoteEditor::resetSharedState();
    }

    // After a maximise and a restore the window has its size back, and its
    // tool bars, the editor's own wrapped over two rows again, sit above the
    // text instead of under it.
    void restoreLaysOutAgain()
    {
        ZNoteEditor window(ZNOTE_EDITOR_HTML);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect normal(area.x() + 20, area.y() + 20, 700, 500);
        window.setGeometry(normal);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        auto* editor = qobject_cast<TolvarHtmlEditor*>(window.frame()->getEditor());
        QVERIFY(editor);
        ZToolBar* tools = editor->toolBar();
        QWidget* text = editor->getEditor();
        const auto inWindow = [&window](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        const auto check = [&](const char* when) {
            const QString at = QString::fromLatin1(when);
            QVERIFY2(tools->height() >= tools->sizeHint().height(),
                     qPrintable(at + QStringLiteral(": tool bar %1 high, needs %2")
                                         .arg(tools->height()).arg(tools->sizeHint().height())));
            QVERIFY2(!inWindow(tools).intersects(inWindow(text)),
                     qPrintable(at + QStringLiteral(": tool bar to %1, text from %2")
                                         .arg(inWindow(tools).bottom()).arg(inWindow(text).top())));
            auto* bar = window.findChild<QToolBar*>(QStringLiteral("noteWindowToolBar"));
            QVERIFY(bar);
            QVERIFY(inWindow(bar).bottom() < inWindow(window.frame()).top());
        };
        check("before");
        window.onMaxMinAction();
        QApplication::processEvents();
        check("maximised");
        window.onMaxMinAction();
        QApplication::processEvents();
        QCOMPARE(window.geometry(), normal);
        check("restored");
    }

};

QTEST_MAIN(TestZNoteEditorX11)
#include "tst_znoteeditor_x11.moc"

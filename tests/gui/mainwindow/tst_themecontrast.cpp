// The shipped window themes keep text readable: in every panel a person
// reads, the colour a sheet gives the text and the colour it gives the
// ground beneath stand far enough apart. The sheets are the ones the build
// copies beside the program.
#include "zdialogtheme.h"
#include "zhtmlbutton.h"
#include "znote.h"
#include "znotepreview.h"
#include "zsearchbox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopedPointer>
#include <QTest>
#include <QTreeView>
#include <QtMath>

namespace {

// WCAG relative luminance and contrast ratio.
qreal luminance(const QColor& color)
{
    auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

qreal contrast(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Text that people read: at least the common 4.5 : 1.
const qreal kReadable = 4.5;

QString themesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/themes"));
}

QString sheet(const QString& theme, const QString& file)
{
    QString text;
    if (!ZDialogTheme::readSheet(themesFolder() + QLatin1Char('/') + theme, file, QString(), QString(), &text))
        return QString();
    return text;
}

// The black of a name shown in its stored display style (the default style
// of categories and tags).
const QColor kNameBlack(0, 0, 0);

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panelsAreReadable_data();
    void panelsAreReadable();
    void graphiteTreeIsNotWhite();
};

void TestThemeContrast::initTestCase()
{
    for (const char* theme : {"default", "graphite"})
        QVERIFY2(QFile::exists(themesFolder() + QLatin1Char('/') + QString::fromLatin1(theme)
                                 + QStringLiteral("/mainWindow.qss")),
                 qPrintable(themesFolder()));
}

void TestThemeContrast::panelsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("panel");
    for (const char* theme : {"default", "graphite"}) {
        for (const char* panel : {"window menu", "dialog menu", "find box", "tag button", "pool card",
                                  "category tree", "tag tree"})
            QTest::addRow("%s: %s", theme, panel) << QString::fromLatin1(theme) << QString::fromLatin1(panel);
    }
}

// Each panel is built as the window builds it, under the sheets that reach
// it there, and polished; the colours are those the sheets leave in the
// palettes the style paints with.
void TestThemeContrast::panelsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, panel);

    QMainWindow host;
    host.setStyleSheet(sheet(theme, QStringLiteral("mainWindow.qss")));
    auto* area = new QWidget(&host);
    host.setCentralWidget(area);
    QColor text;
    QColor ground;

    // From the window down to the widget, as showing them would.
    auto polish = [](QWidget* widget) {
        QList<QWidget*> chain;
        for (QWidget* w = widget; w; w = w->parentWidget())
            chain.prepend(w);
        for (QWidget* w : chain)
            w->ensurePolished();
    };

    if (panel == QLatin1String("window menu")) {
        auto* menu = new QMenu(area);
        menu->addAction(QStringLiteral("Add Child"));
        polish(menu);
        text = menu->palette().color(QPalette::WindowText);
        ground = menu->palette().color(QPalette::Window);
    } else if (panel == QLatin1String("dialog menu")) {
        // Themed dialogs are windows of their own, outside the main window.
        QScopedPointer<QDialog> owner(new QDialog);
        QDialog* dialog = owner.data();
        dialog->setStyleSheet(sheet(theme, QStringLiteral("dialog.qss")));
        auto* menu = new QMenu(dialog);
        menu->addAction(QStringLiteral("Select All"));
        polish(menu);
        text = menu->palette().color(QPalette::WindowText);
        ground = menu->palette().color(QPalette::Window);
        delete menu;
    } else if (panel == QLatin1String("find box")) {
        QScopedPointer<ZSearchBox> box(new ZSearchBox);
        box->setStyleSheet(sheet(theme, QStringLiteral("dialog.qss")));
        QFrame* frame = box->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        QLabel* label = box->findChild<QLabel*>();
        QVERIFY(frame && label);
        polish(label);
        text = label->palette().color(QPalette::WindowText);
        ground = frame->palette().color(QPalette::Window);
        // Its buttons have room for their words.
        const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        box->resize(box->sizeHint().expandedTo(QSize(420, 150)));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.data()));
        for (QPushButton* button : buttons)
            QVERIFY2(button->height() >= button->fontMetrics().height() + 4,
                     qPrintable(QStringLiteral("%1 is %2 px high").arg(button->text()).arg(button->height())));
        box->hide();
    } else if (panel == QLatin1String("tag button")) {
        auto* right = new QWidget(area);
        right->setStyleSheet(sheet(theme, QStringLiteral("rightPanel.qss")));
        auto* button = new ZHtmlButton(right);
        button->setHtml(QStringLiteral("<font style='COLOR:#000000;'>Travel</font>"));
        polish(button);
        text = kNameBlack;
        ground = button->palette().color(QPalette::Button);
    } else if (panel == QLatin1String("pool card")) {
        auto* row = new QGroupBox(area);
        row->setObjectName(QStringLiteral("poolRow"));
        auto* card = new ZNotePreview(row);
        QLabel* label = card->findChild<QLabel*>();
        QVERIFY(label);
        polish(label);
        text = label->palette().color(QPalette::WindowText);
        ground = card->palette().color(QPalette::Window);
    } else {
        auto* view = new QTreeView(area);
        view->setStyleSheet(sheet(theme, panel == QLatin1String("tag tree") ? QStringLiteral("tagView.qss")
                                                                           : QStringLiteral("categoryView.qss")));
        polish(view);
        text = kNameBlack;
        ground = view->palette().color(QPalette::Base);
    }

    const qreal ratio = contrast(text, ground);
    QVERIFY2(ratio >= kReadable, qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                                                .arg(text.name(), ground.name())
                                                .arg(ratio, 0, 'f', 2)));
}

// The graphite trees are tinted like the rest of the theme, not left white.
void TestThemeContrast::graphiteTreeIsNotWhite()
{
    for (const char* file : {"categoryView.qss", "tagView.qss", "dateView.qss"}) {
        QTreeView view;
        view.setStyleSheet(sheet(QStringLiteral("graphite"), QLatin1String(file)));
        view.ensurePolished();
        const QColor base = view.palette().color(QPalette::Base);
        QVERIFY2(luminance(base) < 0.8, qPrintable(QString::fromLatin1(file) + QStringLiteral(": ") + base.name()));
    }
}

QTEST_MAIN(TestThemeContrast)
#include "tst_themecontrast.moc"

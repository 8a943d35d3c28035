// The shipped window themes keep text readable: in every panel a person
// reads, the colour a sheet gives the text and the colour it gives the
// ground beneath stand far enough apart. The sheets are the ones the build
// copies beside the program.
#include "tolvartexteditor.h"
#include "zappsettings.h"
#include "zcatalogproperty.h"
#include "zconfigstore.h"
#include "zdialogtheme.h"
#include "zhtmlbutton.h"
#include "zhtmllabeleditor.h"
#include "zlineeditor.h"
#include "znote.h"
#include "znoteeditor.h"
#include "znotepreview.h"
#include "znotestore.h"
#include "zscripteditor.h"
#include "zsearchbox.h"
#include "zsettinggeneral.h"
#include "zsettingnoteview.h"
#include "zsettingview.h"
#include "ztabwidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QScopedPointer>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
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

// What a person sees of text in a part of a grabbed widget: the ground is
// the most common colour there, the ink the colour (of a few pixels at
// least) that stands furthest from it. Anti-aliased edges lie between the
// two, so the ink is the text's own colour.
qreal inkContrast(const QImage& image, const QRect& area, QString* colours)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    qreal best = 1;
    QRgb ink = ground;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const qreal ratio = contrast(QColor(it.key()), QColor(ground));
        if (it.value() >= 3 && ratio > best) {
            best = ratio;
            ink = it.key();
        }
    }
    *colours = QStringLiteral("%1 on %2").arg(QColor(ink).name(), QColor(ground).name());
    return best;
}

QString iconsFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons"));
}

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panelsAreReadable_data();
    void panelsAreReadable();
    void textWidgetsAreReadable_data();
    void textWidgetsAreReadable();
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

void TestThemeContrast::textWidgetsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("widget");
    for (const char* theme : {"default", "graphite"}) {
        for (const char* widget : {"plain-text editor in the list", "plain-text editor in a tab", "script box",
                                   "property script box", "name editor in the tree", "name editor of a property page",
                                   "store property tab", "window buttons", "note window buttons", "inactive left tab",
                                   "inactive centre tab", "restart hint", "colour sample", "settings tab"})
            QTest::addRow("%s: %s", theme, widget) << QString::fromLatin1(theme) << QString::fromLatin1(widget);
    }
}

// Each widget is built and shown inside the window as the program builds it,
// under the sheets that reach it there, with text in it; the picture of it
// is read for the colours a person sees.
void TestThemeContrast::textWidgetsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, widget);
    QIcon::setThemeSearchPaths(QStringList{iconsFolder()} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("silk"));

    QMainWindow host;
    host.setStyleSheet(sheet(theme, QStringLiteral("mainWindow.qss")));
    auto* area = new QWidget(&host);
    auto* layout = new QVBoxLayout(area);
    host.setCentralWidget(area);
    host.resize(900, 700);
    // The centre's tab widget, where pages open as tabs.
    auto* tabs = new ZTabWidget(area);
    layout->addWidget(tabs);

    QWidget* shown = nullptr;   // what is grabbed
    QRect part;                 // where in it the text is
    const QFont big(QStringLiteral("Sans"), 16);

    auto textBox = [&](QTextEdit* edit) {
        edit->setFont(big);
        edit->setPlainText(QStringLiteral("MMMM WWWW MMMM\nWWWW MMMM WWWW"));
        shown = edit->viewport();
    };

    if (widget.startsWith(QLatin1String("plain-text editor"))) {
        // The note list's area, or a tab; the note's own ground, the default
        // azure of a store.
        QWidget* parent = tabs;
        if (widget.endsWith(QLatin1String("list"))) {
            auto* list = new QFrame(area);
            list->setStyleSheet(sheet(theme, QStringLiteral("noteListView.qss")));
            new QVBoxLayout(list);
            layout->addWidget(list);
            parent = list;
        }
        auto* editor = new TolvarTextEditor(parent);
        if (parent == tabs)
            tabs->addTab(editor, QStringLiteral("Note"));
        else
            parent->layout()->addWidget(editor);
        editor->setDisplayStyle(QStringLiteral("background-color: azure;"));
        textBox(editor->textEdit());
    } else if (widget == QLatin1String("script box")) {
        auto* scripts = new ZScriptEditor(tabs);
        tabs->addTab(scripts, QStringLiteral("Script"));
        textBox(scripts->textEdit());
    } else if (widget == QLatin1String("property script box") || widget.endsWith(QLatin1String("property page"))) {
        auto* page = new ZCatalogProperty(nullptr);
        tabs->addTab(page, QStringLiteral("Property"));
        if (widget == QLatin1String("property script box")) {
            QTextEdit* script = nullptr;
            for (QTextEdit* edit : page->findChildren<QTextEdit*>()) {
                if (!qobject_cast<ZLineEditor*>(edit))
                    script = edit;
            }
            QVERIFY(script);
            textBox(script);
        } else {
            ZLineEditor* line = page->nameEditor()->lineEditor();
            page->nameEditor()->setTextEx(QStringLiteral("MMMM WWWW"));
            shown = line->viewport();
        }
    } else if (widget == QLatin1String("name editor in the tree")) {
        // F2 opens the editor over the row, in the category tree's sheet.
        auto* tree = new QTreeView(area);
        tree->setStyleSheet(sheet(theme, QStringLiteral("categoryView.qss")));
        layout->addWidget(tree);
        auto* editor = new ZHtmlLabelEditor(tree->viewport());
        editor->setGeometry(0, 0, 300, 60);
        editor->setTextEx(QStringLiteral("MMMM WWWW"));
        shown = editor->lineEditor()->viewport();
    } else if (widget == QLatin1String("store property tab")) {
        auto* page = new ZConfigStore(nullptr);
        ZAppSettings::setQuickValue(QStringLiteral("app.theme"), theme);
        page->setStyleSheet(sheet(theme, QStringLiteral("dialog.qss")));
        tabs->addTab(page, QStringLiteral("NoteStore Property"));
        QLabel* caption = nullptr;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("Store Name:"))
                caption = label;
        }
        QVERIFY(caption);
        caption->setFont(big);
        // The caption on the ground the page paints beneath it.
        shown = page;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        part = QRect(caption->mapTo(page, QPoint(0, 0)), caption->size());
    } else if (widget == QLatin1String("note window buttons")) {
        // A note's own window, styled like the main window.
        auto* window = new ZNoteEditor(ZNOTE_EDITOR_TEXT, area);
        layout->addWidget(window);
        QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("noteWindowToolBar"));
        QVERIFY(bar);
        shown = bar;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QWidget* button = bar->widgetForAction(window->closeAction());
        QVERIFY(button);
        part = button->geometry();
    } else if (widget == QLatin1String("restart hint") || widget == QLatin1String("colour sample")
               || widget == QLatin1String("settings tab")) {
        // The settings window, a window of its own in the dialogs' sheet.
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("background-color: azure;"));
        auto* view = new ZSettingView(nullptr);
        view->setAttribute(Qt::WA_DeleteOnClose);
        connect(&host, &QObject::destroyed, view, &QObject::deleteLater);
        view->setStyleSheet(sheet(theme, QStringLiteral("dialog.qss")));
        auto* general = new ZSettingGeneral(nullptr);
        view->addSetting(QStringLiteral("General Setting"), QIcon(), general);
        view->resize(820, 640);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QLabel* label = nullptr;
        if (widget == QLatin1String("restart hint")) {
            label = general->findChild<QLabel*>(QStringLiteral("restartHint"));
        } else if (widget == QLatin1String("colour sample")) {
            general->tabWidget->setCurrentIndex(2);
            label = general->findChild<ZSettingNoteView*>()->colorSample;
        }
        if (label) {
            QVERIFY(label->isVisible());
            label->setFont(big);
            QApplication::processEvents();
            shown = view;
            part = QRect(label->mapTo(view, QPoint(0, 0)), label->size());
            if (widget == QLatin1String("colour sample")) {
                // Only the word stands on the sample's colour: its own box,
                // at the left of the label and in the middle of its height.
                QFont twelve = label->font();
                twelve.setPointSize(12);
                const QFontMetrics metrics(twelve);
                part = QRect(part.x(), part.y() + (part.height() - metrics.height()) / 2,
                             metrics.horizontalAdvance(QStringLiteral("Sample")), metrics.height());
            }
        } else {
            QTabBar* bar = general->tabWidget->tabBar();
            bar->setFont(big);
            QApplication::processEvents();
            shown = bar;
            const QFontMetrics metrics(bar->font());
            part = QRect(0, 0, metrics.horizontalAdvance(bar->tabText(1)), metrics.height());
            part.moveCenter(bar->tabRect(1).center());
        }
    } else if (widget == QLatin1String("window buttons")) {
        auto* bar = new QToolBar(&host);
        bar->setObjectName(QStringLiteral("topButtonBar"));
        host.addToolBar(Qt::TopToolBarArea, bar);
        auto* button = new QToolButton(&host);
        button->setObjectName(QStringLiteral("topMinButton"));
        button->setAutoRaise(true);
        button->setIcon(QIcon::fromTheme(QStringLiteral("minwin")));
        QVERIFY(!button->icon().isNull());
        bar->addWidget(button);
        // The glyph on the bar's own ground.
        shown = bar;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        part = button->geometry();
    } else {
        // The left panel's tabs in their dock, the centre's in a frame: the
        // first selected, the others not.
        auto* frame = new QFrame;
        new QVBoxLayout(frame);
        auto* left = new ZTabWidget(frame);
        frame->layout()->addWidget(left);
        if (widget == QLatin1String("inactive left tab")) {
            auto* dock = new QDockWidget(&host);
            dock->setWidget(frame);
            host.addDockWidget(Qt::LeftDockWidgetArea, dock);
        } else {
            layout->addWidget(frame);
        }
        for (const char* name : {"Category", "Tag", "Date"})
            left->addTab(new QWidget, QString::fromLatin1(name));
        left->setFont(big);
        left->setCurrentIndex(0);
        shown = left->tabBar();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The label's own box in the middle of the second tab: the corners
        // of a slanted tab show the bar behind it.
        const QRect tab = left->tabBar()->tabRect(1);
        const QFontMetrics metrics(left->tabBar()->font());
        part = QRect(0, 0, metrics.horizontalAdvance(left->tabText(1)), metrics.height());
        part.moveCenter(tab.center());
    }
    QVERIFY(shown);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
    const QImage picture = shown->grab().toImage();
    if (part.isNull())
        part = picture.rect();

    QString colours;
    const qreal ratio = inkContrast(picture, part, &colours);
    if (!qEnvironmentVariableIsEmpty("TOLVARNOTE_SHOT_DIR"))
        picture.save(QStringLiteral("%1/contrast-%2-%3.png")
                         .arg(qEnvironmentVariable("TOLVARNOTE_SHOT_DIR"), theme, widget.replace(QLatin1Char(' '), QLatin1Char('-'))));
    QVERIFY2(ratio >= kReadable, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));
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

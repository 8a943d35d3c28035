// The shipped window themes keep text readable: in every panel a person
// reads, the colour a sheet gives the text and the colour it gives the
// ground beneath stand far enough apart, on the theme's own background and
// on a light and a dark one the user picked; icons of the window's menus
// stand out from their ground. The sheets are the ones the build copies
// beside the program.
#include "../notelist/listfixture.h"

#include "importdialog.h"
#include "tolvartableview.h"
#include "tolvartexteditor.h"
#include "zaboutdialog.h"
#include "zappsettings.h"
#include "zcatalogproperty.h"
#include "zconfigstore.h"
#include "zcsserviceclient.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zgradientdialog.h"
#include "zgradientmanager.h"
#include "zfakenotegui.h"
#include "zhtmlbutton.h"
#include "zhtmllabeleditor.h"
#include "zinkmeter.h"
#include "zitemroles.h"
#include "zlabelstatus.h"
#include "zlabelwithmenu.h"
#include "zlineeditor.h"
#include "znotecelldelegate.h"
#include "znotelistfilterproxymodel.h"
#include "zmenubutton.h"
#include "znote.h"
#include "znotecategory.h"
#include "znoteeditor.h"
#include "znotelistview.h"
#include "znotemaingui.h"
#include "znotepreview.h"
#include "znotestore.h"
#include "zscripteditor.h"
#include "zsearchbox.h"
#include "zsettingextension.h"
#include "zsettinggeneral.h"
#include "zsettinghotkey.h"
#include "zsettingmainstyle.h"
#include "zsettingnoteview.h"
#include "zsettingstoretab.h"
#include "zsettingview.h"
#include "ztabwidget.h"
#include "zthumbnaildialog.h"
#include "zunsavededits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopedPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWizard>
#include <QtMath>
#include <QDirIterator>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStyleOptionProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>
#include <elf.h>

namespace {

// WCAG relative luminance and contrast ratio.
qreal luminance(const QColor& color)
{
    auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

using ZInkMeter::contrast;
// What a person sees of text in a part of a grabbed widget.
using ZInkMeter::inkContrast;

// Text that people read: at least the common 4.5 : 1.
const qreal kReadable = 4.5;

QString themesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/themes"));
}

// A theme's sheet on its own background (ground empty) or on one the user
// picked.
QString sheet(const QString& theme, const QString& file, const QString& ground = QString())
{
    QString text;
    if (!ZDialogTheme::readSheet(themesFolder() + QLatin1Char('/') + theme, file, ground, QString(), &text))
        return QString();
    return text;
}

// The grounds every panel is read on: the theme's own, and a light and a
// dark colour picked as the background.
const char* const kGrounds[] = {"", "#9999ff", "#303060"};
// Stands for the colour menu's first entry chosen in the open editor.
const char* const kFirstColourEntry = "the colour menu's first entry";

QString groundName(const char* ground)
{
    return *ground ? QString::fromLatin1(ground) : QStringLiteral("own ground");
}

// Icons that stand out: enough of an icon's pixels to make out its shape
// stand apart from the ground, by their lightness (the common 3 : 1 for
// parts of a picture) or by their hue (far apart in colour, as a saturated
// colour on grey is).
const qreal kDistinct = 3.0;
const qreal kDistinctHue = 150;
const int kDistinctPixels = 10;

bool standsOut(const QColor& pixel, const QColor& ground)
{
    const qreal distance = qSqrt(qPow(pixel.red() - ground.red(), 2) + qPow(pixel.green() - ground.green(), 2)
                                 + qPow(pixel.blue() - ground.blue(), 2));
    return contrast(pixel, ground) >= kDistinct || distance >= kDistinctHue;
}

// The black of a name shown in its stored display style (the default style
// of categories and tags).
const QColor kNameBlack(0, 0, 0);

QString iconsFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons"));
}

QString appFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app"));
}

// The names of the meta-objects a shared library defines: the symbols
// "_ZN<length><class>16staticMetaObjectE" of its dynamic symbol table.
QStringList metaObjectSymbols(const QString& path)
{
    QStringList names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(sizeof(Elf64_Ehdr)))
        return names;
    const uchar* base = file.map(0, file.size());
    if (!base)
        return names;
    const qint64 size = file.size();
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shoff + qint64(header->e_shnum) * sizeof(Elf64_Shdr) > quint64(size))
        return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        const Elf64_Shdr& symbols = sections[i];
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr& strings = sections[symbols.sh_link];
        if (symbols.sh_offset + symbols.sh_size > quint64(size) || strings.sh_offset + strings.sh_size > quint64(size))
            continue;
        const auto* entries = reinterpret_cast<const Elf64_Sym*>(base + symbols.sh_offset);
        const char* text = reinterpret_cast<const char*>(base + strings.sh_offset);
        for (quint64 k = 0; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            if (entries[k].st_shndx == SHN_UNDEF || entries[k].st_name >= strings.sh_size)
                continue;
            const QByteArray name(text + entries[k].st_name,
                                  int(qstrnlen(text + entries[k].st_name, strings.sh_size - entries[k].st_name)));
            if (name.startsWith("_ZN") && name.endsWith("16staticMetaObjectE"))
                names << QString::fromLatin1(name);
        }
    }
    return names;
}

// Every dialog class the program's libraries and extensions define, found
// from their meta-objects: the next dialog added is walked as well.
QList<const QMetaObject*> programDialogClasses(QStringList* unloaded = nullptr)
{
    QList<const QMetaObject*> found;
    QStringList libraries;
    QDirIterator it(appFolder(), {QStringLiteral("*.so")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        libraries << it.next();
    libraries.sort();
    for (const QString& library : qAsConst(libraries)) {
        void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (unloaded)
                *unloaded << QString::fromLocal8Bit(dlerror());
            continue;
        }
        for (const QString& symbol : metaObjectSymbols(library)) {
            const auto* meta = static_cast<const QMetaObject*>(dlsym(handle, symbol.toLatin1().constData()));
            if (meta && meta != &QDialog::staticMetaObject && meta->inherits(&QDialog::staticMetaObject)
                && !found.contains(meta))
                found << meta;
        }
    }
    return found;
}

// The dialog of a class, opened from parent as the program opens it.
QDialog* buildDialog(const QMetaObject* meta, QWidget* parent)
{
    for (int i = 0; i < meta->constructorCount(); ++i) {
        const QMetaMethod constructor = meta->constructor(i);
        if (constructor.parameterTypes() == QList<QByteArray>{"QWidget*"})
            return qobject_cast<QDialog*>(meta->newInstance(Q_ARG(QWidget*, parent)));
    }
    // Those that need more than their parent.
    const QByteArray name = meta->className();
    if (name == "ZThumbnailDialog")
        return new ZThumbnailDialog(nullptr, false, parent);
    if (name == "ZGradientDialog")
        return new ZGradientDialog(new ZGradientManager(parent), parent);
    return nullptr;
}

// The places a person reads text in a dialog: each visible, enabled label,
// button, check box, group title and progress text, as a rectangle in the
// dialog and a name for the message.
struct TextPlace {
    QWidget* widget;
    QRect area;
    QString what;
};

QList<TextPlace> textPlaces(QWidget* dialog)
{
    QList<TextPlace> places;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(dialog) || !widget->isEnabled() || widget->window() != dialog)
            continue;
        QRect area;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            area = label->contentsRect();
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = text = check->text();
            area = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = text = radio->text();
            area = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            area = button->rect().adjusted(3, 3, -3, -3);
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = text = box->title();
            option.textAlignment = box->alignment();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            area = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            text = bar->isTextVisible() ? bar->text() : QString();
            area = bar->rect().adjusted(2, 2, -2, -2);
        }
        if (text.trimmed().isEmpty() || area.width() < 4 || area.height() < 4)
            continue;
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        places.append({widget, QRect(widget->mapTo(dialog, area.topLeft()), area.size()),
                       QStringLiteral("%1 \"%2\"").arg(name, text.left(40))});
    }
    return places;
}

// The places whose text does not read, with their colours.
QStringList unreadable(QWidget* dialog)
{
    QStringList faults;
    QApplication::processEvents();
    const QImage picture = dialog->grab().toImage();
    for (const TextPlace& place : textPlaces(dialog)) {
        QString colours;
        const qreal ratio = inkContrast(picture, place.area, &colours);
        if (ratio < kReadable)
            faults << QStringLiteral("%1: %2 at %3 : 1").arg(place.what, colours).arg(ratio, 0, 'f', 2);
    }
    return faults;
}

// A progress bar's text at its start (on the empty bar) and at its end (on
// the filled one).
QStringList unreadableProgress(QWidget* dialog)
{
    QStringList faults;
    for (QProgressBar* bar : dialog->findChildren<QProgressBar*>()) {
        if (!bar->isVisibleTo(dialog))
            continue;
        bar->setTextVisible(true);
        bar->setRange(0, 10);
        for (int value : {0, 10}) {
            bar->setValue(value);
            faults << unreadable(dialog).filter(QStringLiteral("QProgressBar"));
        }
    }
    return faults;
}


// Controls a person must make out, at the common 3 : 1 for the parts of a
// control: the box of a check box or radio button against its ground,
// ticked or not, and the tick or dot against the box.
const qreal kControl = 3.0;

// The most common colour of a part of a picture.
QColor commonColour(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor(common);
}

// The pixels of a part of a picture that stand kControl : 1 or more from a
// colour.
int pixelsApart(const QImage& image, const QRect& area, const QColor& from)
{
    int apart = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            apart += contrast(QColor(image.pixel(x, y)), from) >= kControl;
    }
    return apart;
}

// Each visible check box and radio button of a window, unticked and ticked:
// its box stands out from the ground around it (at least half of its edge),
// and when ticked its tick or dot stands out from the box.
QStringList unseenIndicators(QWidget* window)
{
    QStringList faults;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        auto* check = qobject_cast<QCheckBox*>(button);
        auto* radio = qobject_cast<QRadioButton*>(button);
        if ((!check && !radio) || !button->isVisibleTo(window) || !button->isEnabled() || button->window() != window)
            continue;
        const QString name = QStringLiteral("%1 \"%2\"").arg(
            button->objectName().isEmpty() ? QString::fromLatin1(button->metaObject()->className())
                                           : button->objectName(),
            button->text().left(40));
        // Ticked and unticked by hand, so nothing in the window reacts.
        const QSignalBlocker quiet(button);
        const bool wasChecked = button->isChecked();
        const bool wasExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        QColor box;
        for (bool ticked : {false, true}) {
            button->setChecked(ticked);
            QApplication::processEvents();
            const QImage picture = window->grab().toImage();
            QStyleOptionButton option;
            option.initFrom(button);
            option.state |= ticked ? QStyle::State_On : QStyle::State_Off;
            QRect indicator = button->style()->subElementRect(
                check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
            indicator.moveTopLeft(button->mapTo(window, indicator.topLeft()));
            const QColor ground = commonColour(picture, QRect(button->mapTo(window, QPoint(0, 0)), button->size()));
            const QRect inner = indicator.adjusted(3, 3, -3, -3);
            if (!ticked)
                box = commonColour(picture, inner);
            // Half the length of its edge: a square's, or a circle's.
            const int outline = check ? 2 * (indicator.width() + indicator.height() - 2)
                                      : qRound(M_PI * (indicator.width() - 1));
            const int edge = pixelsApart(picture, indicator, ground);
            if (edge < outline / 2)
                faults << QStringLiteral("%1 %2: its box is %3 pixels apart from %4")
                              .arg(name, ticked ? QStringLiteral("ticked") : QStringLiteral("unticked"))
                              .arg(edge)
                              .arg(ground.name());
            if (ticked) {
                const int mark = pixelsApart(picture, inner, box);
                if (mark < 6)
                    faults << QStringLiteral("%1 ticked: its mark is %2 pixels apart from the box's %3")
                                  .arg(name)
                                  .arg(mark)
                                  .arg(box.name());
            }
        }
        button->setChecked(wasChecked);
        button->setAutoExclusive(wasExclusive);
    }
    return faults;
}

// Each visible, enabled tool button of a window that shows an icon: enough
// of the icon's pixels stand out from the button's ground.
QStringList unseenToolIcons(QWidget* window)
{
    QStringList faults;
    QApplication::processEvents();
    const QImage picture = window->grab().toImage();
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (!button->isVisibleTo(window) || !button->isEnabled() || button->window() != window
            || button->icon().isNull() || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
            continue;
        const QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
        const QColor ground = commonColour(picture, area.adjusted(2, 2, -2, -2));
        QRect icon(QPoint(0, 0), button->iconSize().boundedTo(area.size()));
        icon.moveCenter(area.center());
        int distinct = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x)
                distinct += standsOut(QColor(picture.pixel(x, y)), ground);
        }
        if (distinct < kDistinctPixels)
            faults << QStringLiteral("%1: %2 pixels of its icon stand out on %3")
                          .arg(button->objectName().isEmpty() ? button->toolTip() : button->objectName())
                          .arg(distinct)
                          .arg(ground.name());
    }
    return faults;
}

// The controls of a window, on each page of a wizard, each page of the
// settings window and each tab of a tab widget.
QStringList unseenControls(QWidget* window)
{
    QStringList faults;
    auto walkTabs = [&](const QString& where) {
        const QList<QTabWidget*> tabWidgets = window->findChildren<QTabWidget*>();
        QList<QTabWidget*> shown;
        for (QTabWidget* tabs : tabWidgets) {
            if (tabs->isVisibleTo(window))
                shown << tabs;
        }
        if (shown.isEmpty()) {
            for (const QString& fault : unseenIndicators(window) + unseenToolIcons(window))
                faults << where + fault;
            return;
        }
        for (QTabWidget* tabs : shown) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                for (const QString& fault : unseenIndicators(window) + unseenToolIcons(window))
                    faults << where + tabs->tabText(i) + QStringLiteral(": ") + fault;
            }
        }
    };
    if (auto* wizard = qobject_cast<QWizard*>(window)) {
        for (int id : wizard->pageIds()) {
            wizard->setStartId(id);
            wizard->restart();
            walkTabs(QStringLiteral("page %1: ").arg(id));
        }
    } else if (auto* settings = qobject_cast<ZSettingView*>(window)) {
        for (int i = 0; i < settings->pageStack()->count(); ++i) {
            settings->pageStack()->setCurrentIndex(i);
            walkTabs(settings->pageList()->item(i) ? settings->pageList()->item(i)->text() + QStringLiteral(": ")
                                                   : QString());
        }
    } else {
        walkTabs(QString());
    }
    return faults;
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
    void editorsAreReadable_data();
    void editorsAreReadable();
    void menuIconsStandOut_data();
    void menuIconsStandOut();
    void graphiteTreeIsNotWhite();
    void questionsAreReadable_data();
    void questionsAreReadable();
    void dialogsAreReadable_data();
    void dialogsAreReadable();
    void controlsStandOut_data();
    void controlsStandOut();

private:
    // Settings.ini of a program wearing theme on ground ("" for its own).
    void pickTheme(const QString& theme, const QString& ground);
    QTemporaryDir m_home;
    QScopedPointer<FrameFixture> m_editorStore;
};

void TestThemeContrast::initTestCase()
{
    // The program's folders are the build's; what it writes goes to a
    // home of its own.
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/.local/share")));
    ZAppSettings::setAppDirPath(appFolder(), false);
    QCOMPARE(ZAppSettings::folderPath(ZAppSettings::Themes), themesFolder());
    for (const char* theme : {"default", "graphite"})
        QVERIFY2(QFile::exists(themesFolder() + QLatin1Char('/') + QString::fromLatin1(theme)
                                 + QStringLiteral("/mainWindow.qss")),
                 qPrintable(themesFolder()));
}

void TestThemeContrast::panelsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("panel");
    for (const char* theme : {"default", "graphite"}) {
        for (const char* ground : kGrounds) {
            for (const char* panel : {"window menu", "dialog menu", "find box", "tag button", "pool card",
                                      "category tree", "tag tree"})
                QTest::addRow("%s on %s: %s", theme, qPrintable(groundName(ground)), panel)
                    << QString::fromLatin1(theme) << QString::fromLatin1(ground) << QString::fromLatin1(panel);
        }
    }
}

// Each panel is built as the window builds it, under the sheets that reach
// it there, and polished; the colours are those the sheets leave in the
// palettes the style paints with.
void TestThemeContrast::panelsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, ground);
    QFETCH(QString, panel);
    auto themed = [&](const char* file) { return sheet(theme, QLatin1String(file), ground); };

    QMainWindow host;
    host.setStyleSheet(themed("mainWindow.qss"));
    auto* area = new QWidget(&host);
    host.setCentralWidget(area);
    QColor text;
    QColor under;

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
        under = menu->palette().color(QPalette::Window);
    } else if (panel == QLatin1String("dialog menu")) {
        // Themed dialogs are windows of their own, outside the main window.
        QScopedPointer<QDialog> owner(new QDialog);
        QDialog* dialog = owner.data();
        dialog->setStyleSheet(themed("dialog.qss"));
        auto* menu = new QMenu(dialog);
        menu->addAction(QStringLiteral("Select All"));
        polish(menu);
        text = menu->palette().color(QPalette::WindowText);
        under = menu->palette().color(QPalette::Window);
        delete menu;
    } else if (panel == QLatin1String("find box")) {
        QScopedPointer<ZSearchBox> box(new ZSearchBox);
        box->setStyleSheet(themed("dialog.qss"));
        QFrame* frame = box->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        QLabel* label = box->findChild<QLabel*>();
        QVERIFY(frame && label);
        polish(label);
        text = label->palette().color(QPalette::WindowText);
        under = frame->palette().color(QPalette::Window);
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
        right->setStyleSheet(themed("rightPanel.qss"));
        auto* button = new ZHtmlButton(right);
        button->setHtml(QStringLiteral("<font style='COLOR:#000000;'>Travel</font>"));
        polish(button);
        text = kNameBlack;
        under = button->palette().color(QPalette::Button);
    } else if (panel == QLatin1String("pool card")) {
        auto* row = new QGroupBox(area);
        row->setObjectName(QStringLiteral("poolRow"));
        auto* card = new ZNotePreview(row);
        QLabel* label = card->findChild<QLabel*>();
        QVERIFY(label);
        polish(label);
        text = label->palette().color(QPalette::WindowText);
        under = card->palette().color(QPalette::Window);
    } else {
        auto* view = new QTreeView(area);
        view->setStyleSheet(themed(panel == QLatin1String("tag tree") ? "tagView.qss" : "categoryView.qss"));
        polish(view);
        text = kNameBlack;
        under = view->palette().color(QPalette::Base);
    }

    const qreal ratio = contrast(text, under);
    QVERIFY2(ratio >= kReadable, qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                                                .arg(text.name(), under.name())
                                                .arg(ratio, 0, 'f', 2)));
}

void TestThemeContrast::textWidgetsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("widget");
    for (const char* theme : {"default", "graphite"}) {
        for (const char* ground : kGrounds) {
            for (const char* widget :
                 {"plain-text editor in the list", "plain-text editor in a tab", "script box", "property script box",
                  "name editor in the tree", "name editor of a property page", "store property tab", "window buttons",
                  "note window buttons", "inactive left tab", "inactive centre tab", "restart hint", "colour sample",
                  "settings tab", "settings label", "settings group title", "settings check box", "menu bar",
                  "status message", "status box", "about page", "thanks page", "about slogan", "about version",
                  "empty list hint", "wizard title", "program title", "settings spin box", "status good",
                  "status bad", "import destination"})
                QTest::addRow("%s on %s: %s", theme, qPrintable(groundName(ground)), widget)
                    << QString::fromLatin1(theme) << QString::fromLatin1(ground) << QString::fromLatin1(widget);
        }
    }
}

// Each widget is built and shown inside the window as the program builds it,
// under the sheets that reach it there, with text in it; the picture of it
// is read for the colours a person sees.
void TestThemeContrast::textWidgetsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, ground);
    QFETCH(QString, widget);
    auto themed = [&](const char* file) { return sheet(theme, QLatin1String(file), ground); };
    QIcon::setThemeSearchPaths(QStringList{iconsFolder()} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("silk"));

    // What the note list asks of the window, kept until the window goes.
    ZNoteCategory hintCategory;
    QScopedPointer<ZFakeNoteGui> hintGui;
    QMainWindow host;
    host.setStyleSheet(themed("mainWindow.qss"));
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
            list->setStyleSheet(themed("noteListView.qss"));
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
        tree->setStyleSheet(themed("categoryView.qss"));
        layout->addWidget(tree);
        auto* editor = new ZHtmlLabelEditor(tree->viewport());
        editor->setGeometry(0, 0, 300, 60);
        editor->setTextEx(QStringLiteral("MMMM WWWW"));
        shown = editor->lineEditor()->viewport();
    } else if (widget == QLatin1String("store property tab")) {
        auto* page = new ZConfigStore(nullptr);
        ZAppSettings::setQuickValue(QStringLiteral("app.theme"), theme);
        page->setStyleSheet(themed("dialog.qss"));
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
               || widget.startsWith(QLatin1String("settings "))) {
        // The settings window, a window of its own in the dialogs' sheet.
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("background-color: azure;"));
        auto* view = new ZSettingView(nullptr);
        view->setAttribute(Qt::WA_DeleteOnClose);
        connect(&host, &QObject::destroyed, view, &QObject::deleteLater);
        view->setStyleSheet(themed("dialog.qss"));
        auto* general = new ZSettingGeneral(nullptr);
        view->addSetting(QStringLiteral("General Setting"), QIcon(), general);
        view->resize(820, 640);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QLabel* label = nullptr;
        if (widget == QLatin1String("restart hint")) {
            label = general->findChild<QLabel*>(QStringLiteral("restartHint"));
        } else if (widget == QLatin1String("settings label")) {
            for (QLabel* each : general->findChildren<QLabel*>()) {
                if (each->text() == QLatin1String("Language:"))
                    label = each;
            }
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
        } else if (widget == QLatin1String("settings group title")) {
            QGroupBox* box = nullptr;
            for (QGroupBox* each : general->findChildren<QGroupBox*>()) {
                if (each->title().startsWith(QLatin1String("Locale")))
                    box = each;
            }
            QVERIFY(box && box->isVisible());
            box->setFont(big);
            QApplication::processEvents();
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.textAlignment = box->alignment();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            shown = view;
            part = QRect(box->mapTo(view, title.topLeft()), title.size());
        } else if (widget == QLatin1String("settings spin box")) {
            QSpinBox* spin = nullptr;
            for (QSpinBox* each : general->findChildren<QSpinBox*>()) {
                if (each->isVisible())
                    spin = each;
            }
            QVERIFY(spin);
            spin->setFont(big);
            spin->setMinimumWidth(120);
            QApplication::processEvents();
            // Its number, inside the frame and left of the arrows.
            const QFontMetrics metrics(big);
            shown = view;
            part = QRect(spin->mapTo(view, QPoint(4, (spin->height() - metrics.height()) / 2)),
                         QSize(spin->width() - 28, metrics.height()));
        } else if (widget == QLatin1String("settings check box")) {
            QCheckBox* check = nullptr;
            for (QCheckBox* each : general->findChildren<QCheckBox*>()) {
                if (each->text().startsWith(QLatin1String("AutoRun")))
                    check = each;
            }
            QVERIFY(check && check->isVisible());
            check->setFont(big);
            QApplication::processEvents();
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            const QRect text = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            shown = view;
            part = QRect(check->mapTo(view, text.topLeft()), text.size());
        } else {
            QTabBar* bar = general->tabWidget->tabBar();
            bar->setFont(big);
            QApplication::processEvents();
            // On the ground the window shows behind the bar: a tab not
            // chosen may leave it uncovered.
            shown = view;
            const QFontMetrics metrics(bar->font());
            part = QRect(0, 0, metrics.horizontalAdvance(bar->tabText(1)), metrics.height());
            part.moveCenter(bar->tabRect(1).center());
            part.moveTopLeft(bar->mapTo(view, part.topLeft()));
        }
    } else if (widget == QLatin1String("menu bar")) {
        // The title row's menus, a bar of the window itself.
        auto* bar = new QToolBar(&host);
        host.addToolBar(Qt::TopToolBarArea, bar);
        auto* button = new ZMenuButton(bar);
        button->setText(QStringLiteral("Network"));
        button->setMenu(new QMenu(button));
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFont(big);
        bar->addWidget(button);
        shown = bar;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The word, without the arrow of its menu.
        const QFontMetrics metrics(big);
        part = QRect(0, 0, metrics.horizontalAdvance(button->text()), metrics.height());
        part.moveCenter(button->geometry().center());
        part.translate(-4, 0);
    } else if (widget.startsWith(QLatin1String("status "))) {
        // The window's status bar: a message, and a box beside it.
        QStatusBar* bar = host.statusBar();
        bar->setSizeGripEnabled(false);
        bar->setFont(big);
        auto* box = new ZLabelStatus(nullptr);
        box->setText(QStringLiteral("Notes:2 Childs:0"));
        bar->addPermanentWidget(box);
        // The network box's state alone: "Online" in green, a failure in red.
        if (widget == QLatin1String("status good"))
            box->setStateText(QString(), QStringLiteral("Online"), true);
        else if (widget == QLatin1String("status bad"))
            box->setStateText(QString(), QStringLiteral("Login failed"), false);
        bar->showMessage(QStringLiteral("NoteStore: Example Notes"));
        shown = bar;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (widget != QLatin1String("status message"))
            part = QRect(box->textLabel()->mapTo(bar, QPoint(0, 0)), box->textLabel()->size());
        else
            part = QRect(0, 2, bar->fontMetrics().horizontalAdvance(bar->currentMessage()) + 8, bar->height() - 4);
    } else if (widget.startsWith(QLatin1String("about ")) || widget == QLatin1String("thanks page")) {
        // The about window, styled like the main window; no version check.
        ZAboutDialog::setCheckDelay(24 * 3600 * 1000);
        auto* about = new ZAboutDialog(nullptr);
        connect(&host, &QObject::destroyed, about, &QObject::deleteLater);
        about->setStyleSheet(themed("mainWindow.qss"));
        QLabel* label = nullptr;
        if (widget == QLatin1String("about version")) {
            QVERIFY(QMetaObject::invokeMethod(about, "onVersionChecked", Q_ARG(int, ZcsServiceClient::VersionUnavailable),
                                              Q_ARG(QString, QString())));
            label = about->versionLabel();
        } else {
            const char* words = widget == QLatin1String("about slogan") ? "Notetaking"
                                : widget == QLatin1String("about page")  ? "keeps your notes"
                                                                          : "Components Used";
            if (widget == QLatin1String("thanks page"))
                about->pages()->setCurrentIndex(1);
            for (QLabel* each : about->findChildren<QLabel*>()) {
                if (each->text().contains(QLatin1String(words)))
                    label = each;
            }
        }
        QVERIFY(label);
        about->adjustSize();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY(label->isVisible());
        shown = about;
        // Its first lines: the texts below may reach into a label's box.
        part = QRect(label->mapTo(about, QPoint(0, 0)),
                     QSize(label->width(), qMin(label->height(), 2 * label->fontMetrics().lineSpacing())));
    } else if (widget == QLatin1String("import destination")) {
        // Import From FileSystem names the destination category in its
        // display style (black, as a store's default has it).
        auto* import = new ImportDialog(nullptr);
        connect(&host, &QObject::destroyed, import, &QObject::deleteLater);
        import->setStyleSheet(themed("dialog.qss"));
        hintCategory.setName(QStringLiteral("Travel"));
        hintCategory.setStyle(QStringLiteral("category_display_style"),
                              QStringLiteral("<font style='FONT-SIZE:12pt;BACKGROUND-COLOR:transparent;"
                                             "COLOR:#000000;'>%1</font>"));
        import->onCatalogSelected(&hintCategory);
        import->show();
        QVERIFY(QTest::qWaitForWindowExposed(import));
        shown = import;
        QLabel* label = import->destinationLabel();
        // The name, right of the category's icon.
        part = QRect(label->mapTo(import, QPoint(26, 0)), label->size() - QSize(26, 0));
    } else if (widget == QLatin1String("empty list hint")) {
        // An empty ordinary category's list says how to make a note.
        hintGui.reset(new ZFakeNoteGui);
        hintGui->currCategoryAnswer = &hintCategory;
        auto* list = new ZNoteListView(area);
        list->setStyleSheet(themed("noteListView.qss"));
        list->setNoteGui(hintGui.data());
        layout->addWidget(list);
        QList<ZNote*> none;
        list->setModelData(none, false);
        auto* hint = list->findChild<QLabel*>(QStringLiteral("noteListHint"));
        QVERIFY(hint);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        shown = list->tableView()->viewport();
        part = QRect(hint->mapTo(shown, QPoint(0, 0)), hint->size());
    } else if (widget == QLatin1String("program title")) {
        // The program's name at the start of the title row: a picture of
        // dark and blue letters.
        auto* bar = new QToolBar(&host);
        host.addToolBar(Qt::TopToolBarArea, bar);
        auto* title = new ZLabelWithMenu(&host);
        title->setObjectName(QStringLiteral("topIconLbl"));
        title->setText(ZNoteMainGui::titleHtml(QStringLiteral("en")));
        bar->addWidget(title);
        shown = bar;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The dark word: the first part of the name's picture, after the icon.
        const QPixmap icon(QStringLiteral(":/tolvarnote.png"));
        const QPixmap name(QStringLiteral(":/title_en.png"));
        QVERIFY(!icon.isNull() && !name.isNull());
        const QRect text = title->contentsRect();
        part = QRect(title->mapTo(bar, QPoint(text.x() + icon.width(), text.y() + (text.height() - name.height()) / 2)),
                     QSize(name.width() * 4 / 10, name.height()));
    } else if (widget == QLatin1String("wizard title")) {
        // A wizard in the modern style, with the band of its page's title.
        auto* wizard = new QWizard;
        connect(&host, &QObject::destroyed, wizard, &QObject::deleteLater);
        wizard->setWizardStyle(QWizard::ModernStyle);
        wizard->setStyleSheet(themed("dialog.qss"));
        auto* page = new QWizardPage;
        page->setTitle(QStringLiteral("Choose a look"));
        page->setSubTitle(QStringLiteral("The window's colours and its icons."));
        wizard->addPage(page);
        wizard->resize(600, 400);
        wizard->show();
        QVERIFY(QTest::qWaitForWindowExposed(wizard));
        QLabel* title = nullptr;
        for (QLabel* each : wizard->findChildren<QLabel*>()) {
            if (each->text() == page->title() && each->isVisible())
                title = each;
        }
        QVERIFY(title);
        shown = wizard;
        part = QRect(title->mapTo(wizard, QPoint(0, 0)), title->size());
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
                         .arg(qEnvironmentVariable("TOLVARNOTE_SHOT_DIR"), theme + ground,
                              widget.replace(QLatin1Char(' '), QLatin1Char('-'))));
    QVERIFY2(ratio >= kReadable, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));
}

void TestThemeContrast::editorsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("noteStyle");
    for (const char* theme : {"default", "graphite"}) {
        for (const char* place : {"grid cell", "tab", "note window"}) {
            for (bool plain : {true, false}) {
                // A note of no ground of its own, a light one, a dark one, a
                // transparent one (what the colour menu stores for black),
                // and the colour menu's first entry chosen in the open
                // editor.
                for (const char* style : {"", "background-color :#f0ffff", "background-color :#303060",
                                          "background-color :transparent", kFirstColourEntry})
                    QTest::addRow("%s: %s editor in a %s, %s", theme, plain ? "plain" : "rich", place,
                                  *style ? style : "no note style")
                        << QString::fromLatin1(theme) << QString::fromLatin1(place) << plain
                        << QString::fromLatin1(style);
            }
        }
    }
}

// The text of a note reads on the ground it shows on, in each editor and
// in each place an editor opens: the grid's cell, a tab of the window and a
// note's own window. The note is opened there as the program opens it and
// the picture of that window is read where the text stands.
void TestThemeContrast::editorsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, place);
    QFETCH(bool, plain);
    QFETCH(QString, noteStyle);
    pickTheme(theme, QString());
    // No ground from the settings either: a note without a style of its own
    // shows what is behind its editor.
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
    // One store serves every row, a category and a note for each.
    if (!m_editorStore)
        m_editorStore.reset(new FrameFixture);
    FrameFixture& f = *m_editorStore;
    QVERIFY(f.ok);
    ZNoteCategory* inbox = f.category(QStringLiteral("Inbox %1").arg(QTest::currentDataTag()));
    QVERIFY(inbox);
    const QString words = QStringLiteral("MMMM WWWW MMMM");
    ZNote* note = plain ? f.note(ZNOTE_TYPE_ZNF | ZNOTE_TYPE_TEXT, QStringLiteral("Lines"),
                                 words + QLatin1Char('\n') + words, inbox)
                        : f.note(ZNOTE_TYPE_ZNF, QStringLiteral("Page"),
                                 QStringLiteral("<p style='font-size:22px'>%1</p><p style='font-size:22px'>%1</p>")
                                     .arg(words),
                                 inbox);
    QVERIFY(note);
    if (plain)
        note->setStyle(QStringLiteral("znote_fontstyle"), QFont(QStringLiteral("Sans"), 16).toString());
    // Also an empty style: the store's own default does not stand in.
    const bool fromMenu = noteStyle == QLatin1String(kFirstColourEntry);
    note->setStyle(QStringLiteral("znote_preview_style"), fromMenu ? QString() : noteStyle);

    ZFakeNoteGui gui;
    QMainWindow host;
    host.setStyleSheet(sheet(theme, QStringLiteral("mainWindow.qss")));
    auto* area = new QWidget(&host);
    auto* layout = new QVBoxLayout(area);
    host.setCentralWidget(area);
    host.resize(900, 700);
    QScopedPointer<ZNoteEditor> window;
    ZNoteCellEditor* frame = nullptr;
    if (place == QLatin1String("grid cell")) {
        auto* list = new ZNoteListView(area);
        list->setStyleSheet(sheet(theme, QStringLiteral("noteListView.qss")));
        layout->addWidget(list);
        gui.currCategoryAnswer = inbox;
        list->setNoteGui(&gui);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QList<ZNote*> listed{note};
        list->setModelData(listed, false);
        layOut(*list, 860);
        const QModelIndex cell = list->proxyModel()->index(0, 0);
        list->tableView()->setCurrentIndex(cell);
        list->cellDelegate()->onOpenEditor(cell);
        frame = list->cellDelegate()->currentFrame();
    } else if (place == QLatin1String("tab")) {
        // As the window opens a note in a tab.
        auto* tabs = new ZTabWidget(area);
        layout->addWidget(tabs);
        tabs->addTab(new QWidget, QStringLiteral("Note ListView"));
        frame = new ZNoteCellEditor(ZNoteCellEditor::editorTypeFor(note), nullptr);
        frame->setMaxEnable(false);
        frame->setNote(note);
        tabs->setCurrentIndex(tabs->addTab(frame, QStringLiteral("Note")));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    } else {
        window.reset(ZNoteEditor::openInWindow(note));
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        frame = window->frame();
    }
    QVERIFY(frame && frame->getNote() == note);
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(words));
    if (fromMenu) {
        QVERIFY(frame->colorModel() && frame->colorModel()->rowCount() > 0);
        const QModelIndex first = frame->colorModel()->index(0, 0);
        frame->onColorMenuTriggered(first);
        QCOMPARE(note->getStyle(QStringLiteral("znote_preview_style")),
                 ZNoteCellEditor::colorStyleText(first.data(ZItemRole).toString()));
    }
    QWidget* text = frame->getEditor()->getEditor();
    QTRY_VERIFY(text->isVisible());
    QApplication::processEvents();

    QWidget* shown = text->window();
    const QImage picture = shown->grab().toImage();
    // Right of the caret, which stands at the start of the text in a colour
    // of its own.
    const QRect part(text->mapTo(shown, QPoint(14, 4)),
                     QSize(qMin(text->width() - 18, 360), qMin(text->height() - 8, 90)));
    QVERIFY(part.width() > 100 && part.height() > 40);
    QString colours;
    const qreal ratio = inkContrast(picture, part, &colours);
    if (!qEnvironmentVariableIsEmpty("TOLVARNOTE_SHOT_DIR")) {
        const QString where = QString(place).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString kind = plain ? QStringLiteral("plain") : QStringLiteral("rich");
        const QString ground = noteStyle.isEmpty() ? QStringLiteral("none")
                               : fromMenu          ? QStringLiteral("menu")
                                                   : noteStyle.section(QLatin1Char(':'), 1).remove(QLatin1Char('#'));
        picture.copy(part).save(QStringLiteral("%1/editor-%2-%3-%4-%5.png")
                                    .arg(qEnvironmentVariable("TOLVARNOTE_SHOT_DIR"), theme, where, kind, ground));
    }
    QVERIFY2(ratio >= kReadable, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));
}

void TestThemeContrast::menuIconsStandOut_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("icon");
    const QDir icons(iconsFolder() + QStringLiteral("/silk/16x16/actions"));
    const QStringList names = icons.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QVERIFY(names.size() > 20);
    for (const char* theme : {"default", "graphite"}) {
        for (const QString& name : names)
            QTest::addRow("%s: %s", theme, qPrintable(name)) << QString::fromLatin1(theme) << icons.filePath(name);
    }
}

// Every icon of the window's menus (the File menu's window and exit icons
// among them) is drawn on the menu's ground as a menu draws it.
void TestThemeContrast::menuIconsStandOut()
{
    QFETCH(QString, theme);
    QFETCH(QString, icon);
    // A menu of the title row, as the window builds them.
    QMainWindow host;
    host.setStyleSheet(sheet(theme, QStringLiteral("mainWindow.qss")));
    auto* bar = new QToolBar(&host);
    host.addToolBar(Qt::TopToolBarArea, bar);
    auto* menu = new QMenu(bar);
    menu->addAction(QIcon(icon), QStringLiteral("Exit TolvarNote"));
    menu->ensurePolished();
    const QColor ground = menu->palette().color(QPalette::Window);
    const QImage glyph(icon);
    QVERIFY(!glyph.isNull());
    QImage shown(glyph.size(), QImage::Format_RGB32);
    shown.fill(ground);
    QPainter(&shown).drawImage(0, 0, glyph);
    int distinct = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            distinct += standsOut(QColor(shown.pixel(x, y)), ground);
    }
    QVERIFY2(distinct >= kDistinctPixels,
             qPrintable(QStringLiteral("%1 pixels stand out on %2").arg(distinct).arg(ground.name())));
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

void TestThemeContrast::pickTheme(const QString& theme, const QString& ground)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/app.theme"), theme);
    settings.setValue(QStringLiteral("Settings/app.BackGroundColor"), ground);
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void TestThemeContrast::questionsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("unsavedEdits");
    for (const char* theme : {"default", "graphite"}) {
        // Every area of the window a question can be raised from: each
        // sheet of the theme (the window's own alone, or with a panel's).
        const QStringList areas = QDir(themesFolder() + QLatin1Char('/') + QLatin1String(theme))
                                      .entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
        QVERIFY(areas.size() >= 6);
        for (const char* ground : kGrounds) {
            for (const QString& area : areas) {
                for (bool unsaved : {false, true})
                    QTest::addRow("%s on %s: %s%s", theme, qPrintable(groundName(ground)), qPrintable(area),
                                  unsaved ? ", unsaved changes" : "")
                        << QString::fromLatin1(theme) << QString::fromLatin1(ground) << area << unsaved;
            }
        }
    }
}

// Every question goes through the one dialog provider: its box, raised from
// any area of the window (the category tree's "Delete", the store's
// "Unload", the keep-or-discard question), reads on both themes and on a
// picked colour.
void TestThemeContrast::questionsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, ground);
    QFETCH(QString, area);
    QFETCH(bool, unsavedEdits);
    pickTheme(theme, ground);

    QMainWindow host;
    host.setStyleSheet(sheet(theme, QStringLiteral("mainWindow.qss"), ground));
    auto* panel = new QWidget(&host);
    if (area != QLatin1String("mainWindow.qss"))
        panel->setStyleSheet(sheet(theme, area, ground));
    host.setCentralWidget(panel);
    host.resize(600, 400);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QStringList faults;
    int places = 0;
    if (unsavedEdits) {
        // The keep-or-discard question, read where the provider runs it.
        struct Catch : ZDialogProvider {
            QStringList* faults = nullptr;
            int* places = nullptr;
            int execDialog(QDialog* dialog) override
            {
                dialog->show();
                if (QTest::qWaitForWindowExposed(dialog)) {
                    *faults = unreadable(dialog);
                    *places = textPlaces(dialog).size();
                }
                dialog->hide();
                return QMessageBox::Cancel;
            }
        } provider;
        provider.faults = &faults;
        provider.places = &places;
        ZDialogProvider::setInstance(&provider);
        ZUnsavedEdits::askDiscard(panel, {QStringLiteral("Mountain lake weekend")});
        ZDialogProvider::setInstance(nullptr);
    } else {
        QScopedPointer<QMessageBox> box(ZDialogProvider::messageBox(
            panel, QStringLiteral("Delete"),
            QStringLiteral("The category \"Travel\" holds 3 notes. Delete it with its notes?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.data()));
        faults = unreadable(box.data());
        places = textPlaces(box.data()).size();
    }
    QVERIFY2(places >= 3, "the question and its buttons");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestThemeContrast::dialogsAreReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("dialog");
    QStringList unloaded;
    const QList<const QMetaObject*> classes = programDialogClasses(&unloaded);
    QVERIFY2(unloaded.isEmpty(), qPrintable(unloaded.join(QLatin1Char('\n'))));
    QVERIFY2(classes.size() >= 20, qPrintable(QString::number(classes.size())));
    for (const char* theme : {"default", "graphite"}) {
        for (const char* ground : kGrounds) {
            for (const QMetaObject* meta : classes)
                QTest::addRow("%s on %s: %s", theme, qPrintable(groundName(ground)), meta->className())
                    << QString::fromLatin1(theme) << QString::fromLatin1(ground)
                    << QString::fromLatin1(meta->className());
        }
    }
}

// Every dialog class of the program, opened from the category tree of the
// main window and dressed as the dialog provider shows it: each of its
// texts reads on its ground, progress texts on the empty and the filled
// bar alike.
void TestThemeContrast::dialogsAreReadable()
{
    QFETCH(QString, theme);
    QFETCH(QString, ground);
    QFETCH(QString, dialog);
    pickTheme(theme, ground);
    const QMetaObject* meta = nullptr;
    const QList<const QMetaObject*> classes = programDialogClasses();
    for (const QMetaObject* each : classes) {
        if (QLatin1String(each->className()) == dialog)
            meta = each;
    }
    QVERIFY(meta);
    QIcon::setThemeSearchPaths(QStringList{iconsFolder()} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("silk"));

    QMainWindow host;
    host.setStyleSheet(sheet(theme, QStringLiteral("mainWindow.qss"), ground));
    auto* tree = new QTreeView(&host);
    tree->setStyleSheet(sheet(theme, QStringLiteral("categoryView.qss"), ground));
    host.setCentralWidget(tree);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QScopedPointer<QDialog> shown(buildDialog(meta, tree));
    if (!shown) {
        // A base class that only its subclasses show is walked with them.
        for (const QMetaObject* each : classes) {
            if (each != meta && each->inherits(meta))
                QSKIP("shown through its subclasses");
        }
        QFAIL("the dialog cannot be built here: give it an invokable constructor taking its parent "
              "(Q_INVOKABLE), or a builder in buildDialog()");
    }
    shown->setAttribute(Qt::WA_DeleteOnClose, false);
    ZDialogTheme::dress(shown.data());
    shown->resize(shown->sizeHint().expandedTo(QSize(320, 200)).boundedTo(QSize(1000, 800)));
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.data()));
    QStringList faults = unreadable(shown.data());
    faults << unreadableProgress(shown.data());
    if (!qEnvironmentVariableIsEmpty("TOLVARNOTE_SHOT_DIR"))
        shown->grab().save(QStringLiteral("%1/dialog-%2%3-%4.png")
                               .arg(qEnvironmentVariable("TOLVARNOTE_SHOT_DIR"), theme, ground, dialog));
    // Its check boxes and radio buttons show their box, its tool buttons
    // their icons, on every page.
    faults << unseenControls(shown.data());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestThemeContrast::controlsStandOut_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("window");
    for (const char* theme : {"default", "graphite"}) {
        for (const char* ground : kGrounds) {
            for (const char* window : {"settings window", "find box", "open file chooser", "save file chooser",
                                       "folder chooser"})
                QTest::addRow("%s on %s: %s", theme, qPrintable(groundName(ground)), window)
                    << QString::fromLatin1(theme) << QString::fromLatin1(ground) << QString::fromLatin1(window);
        }
    }
}

// The windows with options that are not dialog classes of the program: the
// settings window with all its pages, the editor's find box, and the file
// choosers the dialog provider runs. Their check boxes and radio buttons
// show their box, ticked or not, and their tool buttons their icons; the
// texts of the find box and the file choosers read.
void TestThemeContrast::controlsStandOut()
{
    QFETCH(QString, theme);
    QFETCH(QString, ground);
    QFETCH(QString, window);
    pickTheme(theme, ground);
    auto themed = [&](const char* file) { return sheet(theme, QLatin1String(file), ground); };
    QIcon::setThemeSearchPaths(QStringList{iconsFolder()} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("silk"));

    QMainWindow host;
    host.setStyleSheet(themed("mainWindow.qss"));
    auto* tree = new QTreeView(&host);
    tree->setStyleSheet(themed("categoryView.qss"));
    host.setCentralWidget(tree);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QScopedPointer<QWidget> shown;
    if (window == QLatin1String("settings window")) {
        // Built with its pages as the window builds it.
        auto* view = new ZSettingView(nullptr);
        shown.reset(view);
        view->addSetting(QStringLiteral("General Setting"), QIcon(), new ZSettingGeneral(nullptr));
        view->addSetting(QStringLiteral("Custom UI"), QIcon(), new ZSettingMainStyle(nullptr));
        view->addSetting(QStringLiteral("Key Setting"), QIcon(), new ZSettingHotKey(nullptr));
        view->addSetting(QStringLiteral("NoteStore Setting"), QIcon(), new ZSettingStoreTab(nullptr));
        view->addSetting(QStringLiteral("Extensions"), QIcon(), new ZSettingExtension(nullptr));
        QVERIFY(ZDialogTheme::apply(view, false));
        view->resize(820, 640);
    } else if (window == QLatin1String("find box")) {
        auto* box = new ZSearchBox;
        shown.reset(box);
        box->setStyleSheet(themed("dialog.qss"));
        box->resize(box->sizeHint().expandedTo(QSize(420, 150)));
    } else {
        // As the dialog provider runs them, from the category tree.
        auto* chooser = new QFileDialog(tree, QStringLiteral("Choose"), m_home.path());
        shown.reset(chooser);
        chooser->setOption(QFileDialog::DontUseNativeDialog, true);
        if (window == QLatin1String("save file chooser")) {
            chooser->setFileMode(QFileDialog::AnyFile);
            chooser->setAcceptMode(QFileDialog::AcceptSave);
        } else if (window == QLatin1String("folder chooser")) {
            chooser->setFileMode(QFileDialog::Directory);
            chooser->setOption(QFileDialog::ShowDirsOnly, true);
        } else {
            chooser->setFileMode(QFileDialog::ExistingFile);
        }
        QVERIFY(ZDialogTheme::dress(chooser));
        QCOMPARE(chooser->findChildren<QToolButton*>().size(), 6);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.data()));
    QStringList faults = unseenControls(shown.data());
    // The settings window's texts are read page by page elsewhere.
    if (window != QLatin1String("settings window"))
        faults << unreadable(shown.data());
    if (!qEnvironmentVariableIsEmpty("TOLVARNOTE_SHOT_DIR"))
        shown->grab().save(QStringLiteral("%1/controls-%2%3-%4.png")
                               .arg(qEnvironmentVariable("TOLVARNOTE_SHOT_DIR"), theme, ground,
                                    window.replace(QLatin1Char(' '), QLatin1Char('-'))));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestThemeContrast)
#include "tst_themecontrast.moc"

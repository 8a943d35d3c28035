#include "znoteeditor.h"

#include "zappsettings.h"
#include "zcategoryicon.h"
#include "zcurrentnote.h"
#include "zdialogtheme.h"
#include "zexactvariant.h"
#include "zhtmlbutton.h"
#include "zitemroles.h"
#include "zlabelwithmenu.h"
#include "zlog.h"
#include "zmenuview.h"
#include "zmoveabletitle.h"
#include "zmovefollow.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zscreenfit.h"
#include "zthingmenuviewmodel.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
bool g_windowMaximized = false;
QRect g_normalGeometry;
// The last note window's geometry this run; read from the settings once.
QRect g_lastGeometry;
bool g_lastGeometryRead = false;
QList<QPointer<QAction>> g_windowActions;

const char kGeometryKey[] = "Settings/notewindow.geometry";
// A note window is at least this big, and opens at this part of the window
// it comes from.
const QSize kMinimumSize(560, 420);
const qreal kShareOfHost = 0.7;

} // namespace

ZNoteEditor::ZNoteEditor(ZNoteEditorType_t type, QWidget* parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    initGui(type);
}

ZNoteEditor::~ZNoteEditor() = default;

ZNoteEditor* ZNoteEditor::forNote(ZNote* note)
{
    auto* window = new ZNoteEditor(ZNoteCellEditor::editorTypeFor(note), nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("TolvarNote"));
    window->setWindowIcon(QIcon(QStringLiteral(":/tolvarnote.png")));
    window->setWindowFlags(Qt::FramelessWindowHint);
    for (const QPointer<QAction>& action : qAsConst(g_windowActions)) {
        if (action)
            window->addAction(action);
    }
    // Styled like the main window, whether that is shown or in the tray.
    QString sheet;
    if (ZDialogTheme::mainWindowStyleSheet(&sheet))
        window->setStyleSheet(sheet);
    window->setNote(note);
    return window;
}

void ZNoteEditor::setWindowActions(const QList<QAction*>& actions)
{
    g_windowActions.clear();
    for (QAction* action : actions)
        g_windowActions.append(action);
}

ZNoteEditor* ZNoteEditor::openInWindow(ZNote* note)
{
    // The note list asks from inside the main window.
    const QWidget* host = QApplication::activeWindow();
    ZNoteEditor* window = forNote(note);
    window->placeOver(host);
    window->show();
    QApplication::setActiveWindow(window);
    window->raise();
    return window;
}

bool ZNoteEditor::isWindowMaximized()
{
    return g_windowMaximized;
}

void ZNoteEditor::resetSharedState()
{
    g_windowMaximized = false;
    g_normalGeometry = QRect();
    g_lastGeometry = QRect();
    g_lastGeometryRead = false;
}

QRect ZNoteEditor::placement(const QRect& last, const QRect& over, const QRect& screen)
{
    if (!screen.isValid())
        return last.isValid() ? last : QRect(QPoint(0, 0), kMinimumSize);
    // The last place, when enough of it is on the screen to reach it.
    if (last.isValid() && last.width() >= kMinimumSize.width() / 2 && last.height() >= kMinimumSize.height() / 2
        && screen.contains(last.center()))
        return ZScreenFit::fitOn(last, screen);
    const QRect base = over.isValid() && screen.intersects(over) ? over : screen;
    QSize size(qRound(base.width() * kShareOfHost), qRound(base.height() * kShareOfHost));
    size = size.expandedTo(kMinimumSize);
    return ZScreenFit::fitOn(ZScreenFit::centred(size, base), screen);
}

QRect ZNoteEditor::lastGeometry()
{
    if (!g_lastGeometryRead) {
        g_lastGeometryRead = true;
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        const QStringList parts = settings.value(QLatin1String(kGeometryKey)).toString().split(QLatin1Char(','));
        if (parts.size() == 4) {
            int numbers[4];
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                numbers[i] = parts.at(i).trimmed().toInt(&ok);
            // A hand-edited value beyond any screen is not taken.
            if (ok && numbers[2] > 0 && numbers[3] > 0 && numbers[2] < 100000 && numbers[3] < 100000
                && qAbs(numbers[0]) < 100000 && qAbs(numbers[1]) < 100000)
                g_lastGeometry = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
        }
    }
    return g_lastGeometry;
}

void ZNoteEditor::placeOver(const QWidget* host)
{
    QScreen* screen = nullptr;
    QRect over;
    if (host && host->isVisible() && !host->isMinimized()) {
        over = host->frameGeometry();
        screen = QGuiApplication::screenAt(over.center());
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    setGeometry(placement(lastGeometry(), over, area));
}

void ZNoteEditor::rememberGeometry()
{
    // A maximised window is remembered at its normal size.
    const QRect rect = g_windowMaximized ? g_normalGeometry : geometry();
    if (!rect.isValid() || rect == lastGeometry())
        return;
    g_lastGeometry = rect;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QLatin1String(kGeometryKey), QStringLiteral("%1,%2,%3,%4")
                                                       .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        ZLOG_WARN() << "note window geometry not kept:" << settings.fileName();
}

void ZNoteEditor::relayout()
{
    // The editor's tool bar deals its tools out over its rows anew at the
    // restored width: every layout is worked out again, not only the
    // window's own.
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();
    if (QLayout* box = layout())
        box->activate();
    update();
}

QAbstractItemModel* ZNoteEditor::categoryModel() const
{
    return m_categoryModel;
}

void ZNoteEditor::initGui(ZNoteEditorType_t type)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setLineWidth(2);
    setMidLineWidth(1);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolBar* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("noteWindowToolBar"));
    m_frame = new ZNoteCellEditor(type, nullptr);
    // The window is its frame's note's: it closes with that note's store.
    // The store read the note anew (another copy's changes came in): the
    // category button shows where it is now.
    connect(m_frame, &ZNoteCellEditor::noteReplaced, this, [this](ZNote* note) {
        m_note = note;
        showNoteCategories();
    });
    // A move chosen from the text's menu shows on the category button too.
    connect(m_frame, &ZNoteCellEditor::noteMoved, this, &ZNoteEditor::showCategory);
    layout->addWidget(toolBar);
    layout->addWidget(m_frame);

    m_iconLabel = new ZLabelWithMenu(toolBar);
    m_iconLabel->setText(QStringLiteral("<img src=':/tolvarnote.png'/>"));
    toolBar->addWidget(m_iconLabel);
    m_titleArea = new ZMoveableTitle(toolBar);
    m_titleArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(m_titleArea);

    QGroupBox* box = new QGroupBox(toolBar);
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("QGroupBox{border:0;margin:0;padding:0;}"));
    QHBoxLayout* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(5, 0, 5, 0);
    boxLayout->setSpacing(0);
    m_categoryButton = new ZHtmlButton(box);
    m_categoryButton->setToolTip(tr("Choose category"));
    // Clicked, it leaves the keyboard in the text: typing goes on there
    // after a category is chosen (with the keyboard, Space would open its
    // menu again).
    m_categoryButton->setFocusPolicy(Qt::NoFocus);
    boxLayout->addWidget(m_categoryButton);
    toolBar->addWidget(box);

    m_maxAction = new QAction(QIcon::fromTheme(QStringLiteral("fullscreen")), tr("Max Windows"), this);
    m_closeAction = new QAction(QIcon::fromTheme(QStringLiteral("close")), tr("Close"), this);
    m_closeAction->setShortcut(QKeySequence::Close);
    m_closeAction->setShortcutContext(Qt::WindowShortcut);
    toolBar->addAction(m_maxAction);
    toolBar->addAction(m_closeAction);
    addAction(m_closeAction);

    m_windowMenu = new QMenu(this);
    m_windowMenu->addAction(m_maxAction);
    m_windowMenu->addAction(m_closeAction);
    m_iconLabel->setMenu(m_windowMenu);

    m_categoryModel = new ZThingMenuViewModel(this);
    m_categoryMenu = new ZMenuView(tr("Choose category"), this);
    m_categoryMenu->setModel(m_categoryModel, false);
    connect(m_categoryMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteEditor::onCatalogMenuTriggered);
    m_categoryButton->setMenu(m_categoryMenu);

    m_titleArea->setSystemMove(true);
    connect(m_titleArea, &ZMoveableTitle::moveReq, this, &ZNoteEditor::onMove);
    connect(m_titleArea, &ZMoveableTitle::doubleClickReq, this, &ZNoteEditor::onMaxMinAction);
    connect(m_maxAction, &QAction::triggered, this, &ZNoteEditor::onMaxMinAction);
    connect(m_closeAction, &QAction::triggered, this, &ZNoteEditor::onCloseWin);
}

void ZNoteEditor::setNote(ZNote* note)
{
    // The window is the store's note's of now, whatever object of it the
    // road that opened it held.
    if (ZNote* stored = ZCurrentNote::of(note))
        note = stored;
    m_note = note;
    m_frame->setNote(note);
    showNoteCategories();
}

void ZNoteEditor::showNoteCategories()
{
    ZNoteStore* store = m_note ? m_note->getStore() : nullptr;
    if (!store)
        return;
    // A rename, an icon or a style given to the note's category elsewhere
    // (the tree, its property page) shows on the button too.
    connect(store, &ZNoteStore::categoryChanged, this, &ZNoteEditor::onStoreCategoryChanged, Qt::UniqueConnection);
    if (ZNoteCategory* category = store->loadCategory(m_note->getCategoryId(), false))
        showCategory(category);
    // A menu open on the screen keeps the rows it shows.
    if (m_categoryMenu->isVisible())
        return;
    QList<ZThing*> categories;
    for (ZNoteCategory* category : store->fetchCategoryByType(0))
        categories.append(category);
    m_categoryModel->setList(categories);
    m_categoryMenu->setModel(m_categoryModel, false);
}

// The category's display-style name as plain text, its icon, and the
// category itself as the button's data.
void ZNoteEditor::showCategory(ZNoteCategory* category)
{
    QString style = category->getStyle(QStringLiteral("category_display_style"));
    if (!style.contains(QLatin1String("%1")))
        style = QStringLiteral("%1");
    m_categoryButton->setHtml(style.arg(category->getName().toHtmlEscaped()));
    m_categoryButton->setIconStr(zCategoryIconPath(category));
    m_categoryButton->userData = QVariant::fromValue<ZNoteCategory*>(category);
}

void ZNoteEditor::onStoreCategoryChanged(ZNoteStore* store, ZNoteCategory* category)
{
    if (category && m_note && m_note->getStore() == store && category->getUid() == m_note->getCategoryId())
        showCategory(category);
}

void ZNoteEditor::setEnableCompat()
{
    m_compat = true;
    m_categoryButton->setEnabled(false);
    m_frame->setEnableCompat();
}

// Closing saves the note first, however the window is closed; the window
// then deletes itself.
// A window whose edits could not be written stays open with them unless the
// user discards them.
void ZNoteEditor::closeEvent(QCloseEvent* event)
{
    if (!m_frame->letGo()) {
        event->ignore();
        return;
    }
    rememberGeometry();
    QFrame::closeEvent(event);
}

void ZNoteEditor::onCloseWin()
{
    close();
}

void ZNoteEditor::onMaxMinAction()
{
    if (!g_windowMaximized) {
        g_windowMaximized = true;
        g_normalGeometry = geometry();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        m_maxAction->setIcon(QIcon::fromTheme(QStringLiteral("normalscreen")));
    } else {
        g_windowMaximized = false;
        setGeometry(g_normalGeometry);
        m_maxAction->setIcon(QIcon::fromTheme(QStringLiteral("fullscreen")));
        // The window manager may give the size back later than asked: lay
        // out now and again once it has.
        relayout();
        QTimer::singleShot(0, this, &ZNoteEditor::relayout);
    }
}

void ZNoteEditor::onMove(const QPoint& offset)
{
    if (m_movable)
        move(pos() + offset);
}

void ZNoteEditor::setNormalWin()
{
    setWindowFlags(Qt::FramelessWindowHint);
}

void ZNoteEditor::onCatalogMenuTriggered(QModelIndex index)
{
    ZNoteCategory* chosen =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_categoryModel->data(index, ZItemRole)));
    if (!chosen || !m_note)
        return;
    ZNoteStore* store = chosen->getStore();
    if (!store)
        return;
    // The button follows the note: it changes only when the move went
    // through. A note in the trash leaves it with the move, and the lists
    // follow, as from the grid.
    if (store->chooseNoteCategory(m_note.data(), chosen)) {
        showCategory(chosen);
        ZMoveFollow::noteMoved();
    } else {
        emit m_frame->statusChanged(tr("Could not move note \"%1\" to another category.").arg(m_note->getName()));
    }
}

void ZNoteEditor::mousePressEvent(QMouseEvent* event)
{
    if (m_movable) {
        m_pressPos = event->pos();
        m_dragging = true;
    }
}

void ZNoteEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_movable && m_dragging)
        move(pos() + event->pos() - m_pressPos);
}

void ZNoteEditor::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

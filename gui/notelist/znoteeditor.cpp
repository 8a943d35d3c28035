#include "znoteeditor.h"

#include "zcategoryicon.h"
#include "zdialogtheme.h"
#include "zexactvariant.h"
#include "zhtmlbutton.h"
#include "zitemroles.h"
#include "zlabelwithmenu.h"
#include "zmenuview.h"
#include "zmoveabletitle.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zthingmenuviewmodel.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
bool g_windowMaximized = false;
QRect g_normalGeometry;
}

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
    window->setNote(note);
    return window;
}

ZNoteEditor* ZNoteEditor::openInWindow(ZNote* note)
{
    ZNoteEditor* window = forNote(note);
    QString sheet;
    if (ZDialogTheme::mainWindowStyleSheet(&sheet))
        window->setStyleSheet(sheet);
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
    m_frame = new ZNoteCellEditor(type, nullptr);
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
    m_note = note;
    m_frame->setNote(note);
    if (!note)
        return;
    ZNoteStore* store = note->getStore();
    if (!store)
        return;
    if (ZNoteCategory* category = store->loadCategory(note->getCategoryId(), false))
        showCategory(category);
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
    ZNoteCategory* old = store->loadCategory(m_note->getCategoryId(), false);
    // The button follows the note: it changes only when the move went through.
    if (old && store->moveNote2Category(m_note.data(), old, chosen)) {
        m_note->setCategoryId(chosen->getUid());
        showCategory(chosen);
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

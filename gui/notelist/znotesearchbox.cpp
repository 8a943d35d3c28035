/*
 * Turns typing into a debounced keyword search and shows the matches in a popup list. Key presses
 * and input methods restart m_checkTimer; its timeout compares the line with m_snapshot and either
 * stores the new text and waits another round, or runs the search. The search reports the
 * snapshot, fills m_thingModel from the current store and opens the list, which m_closeTimer
 * closes again. A chosen entry leaves as a message through the extension manager. Code that
 * changes the line must keep m_snapshot in step or schedule a check, otherwise the new text is not
 * searched.
 */
#include "znotesearchbox.h"

#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zextensionmanager.h"
#include "zitemroles.h"
#include "zlog.h"
#include "zthing.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztextcompletelist.h"
#include "zthinglistmodel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

// Both delays are read again at each timer start in the methods below, so a changed value takes
// effect from the next start.
int ZNoteSearchBox::debounceMs = 300;
int ZNoteSearchBox::closeMs = 3000;

ZNoteSearchBox::ZNoteSearchBox(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("noteSearchBox"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    const auto makeButton = [this](const QString& icon) {
        QToolButton* button = new QToolButton(this);
        button->setIcon(QIcon::fromTheme(icon));
        button->setCursor(Qt::ArrowCursor);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
        return button;
    };
    m_clearButton = makeButton(QStringLiteral("close"));
    m_clearButton->setObjectName(QStringLiteral("searchClearButton"));
    m_clearButton->setToolTip(tr("Clear"));
    m_clearButton->hide();
    m_optionButton = makeButton(QStringLiteral("editor-find"));
    m_optionButton->setObjectName(QStringLiteral("searchOptionButton"));
    m_optionButton->setToolTip(tr("Search Scope"));
    connect(m_clearButton, &QToolButton::clicked, this, &ZNoteSearchBox::clearAction);
    connect(m_optionButton, &QToolButton::clicked, this, &ZNoteSearchBox::popupMenu);

    // The list has no parent, so it is a window of its own that can reach beyond the box. The
    // destructor has to delete it and its model for the same reason.
    m_completeList = new ZTextCompleteList(nullptr);
    m_completeList->setObjectName(QStringLiteral("searchCompleteList"));
    m_completeList->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_completeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_completeList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_completeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tag pictures come at their own size: rows stay even at the list's.
    m_completeList->setIconSize(QSize(16, 16));
    m_completeList->hide();
    m_thingModel = new ZThingListModel;
    m_completeList->setModel(m_thingModel);
    m_checkTimer = new QTimer(this);
    // A check fires once per scheduleCheck; onTextChanged arms the next one itself when it needs a
    // second look.
    m_checkTimer->setSingleShot(true);
    connect(m_checkTimer, &QTimer::timeout, this, &ZNoteSearchBox::onTextChanged);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setInterval(closeMs);
    connect(m_closeTimer, &QTimer::timeout, this, &ZNoteSearchBox::onCloseTimer);
    connect(m_completeList, &QAbstractItemView::doubleClicked, this, &ZNoteSearchBox::onListDoubleClicked);
    // A press already chooses an entry. It hides the list, so when the same slot is called again
    // for a double click it finds the list hidden and sends no second message.
    connect(m_completeList, &QAbstractItemView::pressed, this, &ZNoteSearchBox::onListDoubleClicked);
    connect(m_completeList, &ZTextCompleteList::escList, this, &ZNoteSearchBox::onEscList);

    // The padding keeps the text clear of the scope button, which resizeEvent places at x = 1: a
    // button 22 pixels wide gives a padding of 23.
    setStyleSheet(QStringLiteral("QLineEdit {   padding-left: %1px; } ")
                      .arg(m_optionButton->sizeHint().width() + 1));
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Both buttons sit side by side: their widths add up, their heights do
    // not (the box stays as low as the tool bar it sits in).
    const int width = m_clearButton->sizeHint().width() + m_optionButton->sizeHint().width();
    const int height = qMax(m_clearButton->sizeHint().height(), m_optionButton->sizeHint().height());
    const QSize least = QLineEdit::minimumSizeHint();
    setMinimumSize(qMax(least.width(), width + frame * 2 + 2), qMax(least.height(), height + frame * 2 + 2));
}

ZNoteSearchBox::~ZNoteSearchBox()
{
    // The view goes before its model, so it is never left showing a deleted one.
    delete m_completeList;
    delete m_thingModel;
}

void ZNoteSearchBox::setOptionMenu(QMenu* menu)
{
    // The menu is only borrowed: the box keeps the pointer and does not delete it, so it must
    // outlive its use in popupMenu.
    m_optionMenu = menu;
    searchScope = 15;
}

QSize ZNoteSearchBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The preferred width is a single letter; the expanding size policy and the minimum size set
    // in the constructor give the box its real width.
    return QSize(metrics.horizontalAdvance(QLatin1Char('x')), metrics.height() + 8);
}

void ZNoteSearchBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize option = m_optionButton->sizeHint();
    const QSize clear = m_clearButton->sizeHint();
    // Centres the button vertically: a box 30 high with a button 22 high puts it at y = (29 - 22)
    // / 2 = 3.
    m_optionButton->move(1, ((height() - 1) - option.height()) / 2);
    m_clearButton->move((width() - 1) - frame - clear.width(), ((height() - 1) - clear.height()) / 2);
}

// Hides the QLineEdit method, which isn't virtual: a call through a QLineEdit pointer would miss
// the snapshot. As both change together, text set here starts no search by itself.
void ZNoteSearchBox::setText(const QString& text)
{
    m_snapshot = text;
    QLineEdit::setText(text);
}

void ZNoteSearchBox::clearAction()
{
    m_clearButton->hide();
    m_snapshot = QString();
    QLineEdit::setText(QString());
    // Clearing is reported at once, without waiting for the debounce.
    emit searchText(QString());
}

void ZNoteSearchBox::popupMenu()
{
    if (m_optionMenu)
        ZDialogProvider::instance()->execMenu(m_optionMenu, m_optionButton->mapToGlobal(QPoint(0, 0)));
}

// One pending check at a time: a further change moves it on, so that a
// burst of typing runs one query, with the text the box shows.
void ZNoteSearchBox::scheduleCheck()
{
    m_checkTimer->start(debounceMs);
}

void ZNoteSearchBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The snapshot is already empty when the check fires, so that one check reports the empty
        // text and hides the clear button.
        setText(QString());
        scheduleCheck();
        if (m_completeList->isVisible()) {
            m_completeList->hide();
            m_closeTimer->stop();
        }
        return;
    case Qt::Key_Tab:
    case Qt::Key_Down:
        // Without a snapshot there is nothing to list, and both keys keep their usual meaning in
        // the line.
        if (!m_snapshot.isEmpty()) {
            if (!m_completeList->isVisible())
                showPopup();
            m_completeList->activateWindow();
            m_completeList->setFocus(Qt::OtherFocusReason);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An ignored key event goes on to the parent widget, so the parent can react to Return as
        // well.
        event->ignore();
        emit searchText(m_snapshot);
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
    // Keys that only move the cursor leave the text equal to the snapshot and start no check.
    if (text() != m_snapshot)
        scheduleCheck();
    if (m_clearButton->isHidden())
        m_clearButton->show();
}

void ZNoteSearchBox::inputMethodEvent(QInputMethodEvent* event)
{
    QLineEdit::inputMethodEvent(event);
    // Taking the snapshot here saves one round: the first check already finds the text unchanged
    // and searches.
    m_snapshot = text();
    scheduleCheck();
}

// A search runs once the text stayed the same between two checks.
void ZNoteSearchBox::onTextChanged()
{
    // With a delay of 300 ms, a single key typed at 0 is stored in the snapshot at 300 and
    // searched at 600, when the second check finds no change.
    if (text() == m_snapshot) {
        runSearch();
        return;
    }
    m_snapshot = text();
    scheduleCheck();
}

void ZNoteSearchBox::runSearch()
{
    emit searchText(m_snapshot);
    // Empty text is still reported above, but it runs no query and opens no popup.
    if (m_snapshot.isEmpty()) {
        m_clearButton->hide();
        return;
    }
    if (ZNoteStore* store = ZNoteSession::getInstance()->getCurrStore()) {
        // The store binds the keyword as a value: quotes and wildcards in it
        // are searched for as they are.
        m_thingModel->setThings(store->queryByKeyword(m_snapshot.trimmed(), searchScope), store);
    }
    // A popup that is already open keeps its place, and a new search doesn't restart its close
    // timer.
    if (!m_completeList->isVisible())
        showPopup();
}

void ZNoteSearchBox::followStoreRows(ZNoteStore* store)
{
    const QModelIndex current = m_completeList->currentIndex();
    auto* was = qobject_cast<ZThing*>(qvariant_cast<QObject*>(current.data(ZItemRole)));
    // The uid is kept instead of the pointer, because the row's object may be a different one
    // after the model has followed the store.
    const QString uid = was ? was->getUid() : QString();
    const int scrolled = m_completeList->verticalScrollBar()->value();
    if (!m_thingModel->followStoreRows(store))
        return;
    const QList<ZThing*> things = m_thingModel->things();
    // Without a current row before, the uid is empty and the loop is skipped, so no row becomes
    // current.
    for (int row = 0; !uid.isEmpty() && row < things.size(); ++row) {
        if (things.at(row) && things.at(row)->getUid() == uid) {
            m_completeList->setCurrentIndex(m_thingModel->index(row, 0));
            break;
        }
    }
    // The scroll position comes last, since making a row current can itself scroll the list.
    m_completeList->verticalScrollBar()->setValue(scrolled);
}

void ZNoteSearchBox::showPopup()
{
    // pos() is relative to the parent, so the parent maps it to the screen; a box without a parent
    // maps its own origin. Adding the height puts the list right below: a box at y = 100 and 28
    // high gives y = 128.
    const QPoint below = (parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint(0, 0)))
                         + QPoint(0, height());
    m_completeList->move(below);
    m_completeList->show();
    m_completeList->scrollToTop();
    m_closeTimer->start(closeMs);
}

void ZNoteSearchBox::onCloseTimer()
{
    if (!m_completeList->isVisible())
        return;
    // While the list has the focus the wait starts over, so it closes at the first timeout that
    // finds the focus elsewhere.
    if (m_completeList->hasFocus()) {
        m_closeTimer->start(closeMs);
        return;
    }
    m_completeList->hide();
    m_closeTimer->stop();
}

// Leaving the list hands the focus back to the line but keeps the popup open for one more full
// interval.
void ZNoteSearchBox::onEscList()
{
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    if (m_completeList->isVisible())
        m_closeTimer->start(closeMs);
}

void ZNoteSearchBox::onListDoubleClicked(const QModelIndex& index)
{
    if (m_completeList->isVisible()) {
        const QVariant thing = m_thingModel->data(index, ZItemRole);
        m_completeList->hide();
        // An index without an object behind it closes the list but sends no message.
        if (qvariant_cast<QObject*>(thing)) {
            QMap<QString, QVariant> params;
            params.insert(QStringLiteral("thing"), thing);
            ZExtensionManager::getInstance()->sendMessage2Main(QStringLiteral("zthingSelected"), params);
        }
    }
    m_closeTimer->stop();
}

void ZNoteSearchBox::dragEnterEvent(QDragEnterEvent* event)
{
    const QStringList formats = event->mimeData()->formats();
    // Only the first format offered counts: a drag that lists text/html before text/plain is
    // refused.
    if (!formats.isEmpty() && formats.first() == QLatin1String("text/plain")) {
        event->acceptProposedAction();
        return;
    }
    ZLOG_DEBUG() << "refused drop format" << (formats.isEmpty() ? QString() : formats.first());
}

void ZNoteSearchBox::dropEvent(QDropEvent* event)
{
    // The base class gets a copy of the event that asks for a move with Shift held, whatever the
    // source proposed. The outcome is copied back afterwards, because the base class marks only
    // the copy as accepted.
    QDropEvent moved(event->posF(), Qt::MoveAction, event->mimeData(), event->mouseButtons(), Qt::ShiftModifier,
                     event->type());
    QLineEdit::dropEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

// ZNoteListView: the grid's keys, moving between cells, linking the pool,
// the search scopes and the "Most Used" and "Recent Used" menus.
#include "znotelistview.h"

#include "tolvartableview.h"
#include "zextensionmanager.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "znotegui.h"
#include "znotelink.h"
#include "znotelistfilterproxymodel.h"
#include "znotesearchbox.h"
#include "znotetablemodel.h"
#include "znotetitle.h"
#include "zshortcutmenumodel.h"
#include "ztabtitle.h"
#include "zwritefailure.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

// A kind's number is its place in the table below, 0 for "Top Categories" up to 5 for "Recent
// Notes". The same number is the model's type and the position in m_statMenus and m_statModels, so
// reordering the table changes what statMenu(type) returns.
void ZNoteListView::initShortcutMenus()
{
    // QT_TR_NOOP only marks the titles for translation; the tr() call in the loop looks them up
    // when the menus are built.
    const struct { const char* title; const char* icon; } kinds[] = {
        {QT_TR_NOOP("Top Categories"), "category"}, {QT_TR_NOOP("Recent Categories"), "category"},
        {QT_TR_NOOP("Top Tags"), "tags"},           {QT_TR_NOOP("Recent Tags"), "tags"},
        {QT_TR_NOOP("Top Notes"), "page"},          {QT_TR_NOOP("Recent Notes"), "page"}};
    for (int type = 0; type < 6; ++type) {
        ZMenuView* menu = new ZMenuView(tr(kinds[type].title), this);
        menu->setIcon(QIcon::fromTheme(QLatin1String(kinds[type].icon)));
        ZShortcutMenuModel* model = new ZShortcutMenuModel(this);
        model->setType(type);
        model->setMenu(menu);
        menu->setModel(model, false);
        // The overload has to be named because triggered exists in more than one form; this one
        // hands over the model index of the chosen entry.
        connect(menu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
                &ZNoteListView::ontShortCutsMenuTriggered);
        // Both lists must grow together: ontShortCutsMenuTriggered finds a menu's position in one
        // and uses it to read the other.
        m_statMenus.append(menu);
        m_statModels.append(model);
    }
}

ZMenuView* ZNoteListView::statMenu(int type) const
{
    // A type outside the list, negative ones included, gives null, so callers have to test the
    // result.
    return type >= 0 && type < m_statMenus.size() ? m_statMenus.at(type) : nullptr;
}

// Finds the object behind the chosen entry and sends it to the main side as "zthingSelected". An
// entry without an object sends nothing.
void ZNoteListView::ontShortCutsMenuTriggered(const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    // sender() is null when the slot is called directly, and then the index's own model is used.
    // For one of the menus built above, its paired model takes over.
    if (ZMenuView* menu = qobject_cast<ZMenuView*>(sender())) {
        const int type = m_statMenus.indexOf(menu);
        if (type >= 0)
            model = m_statModels.at(type);
    }
    if (!model)
        return;
    // Only the row is taken from the given index; the object is read from column 0 of the model
    // settled on above.
    const QVariant thing = model->data(model->index(index.row(), 0), ZItemRole);
    if (!qvariant_cast<QObject*>(thing))
        return;
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("thing"), thing);
    ZExtensionManager::getInstance()->sendMessage2Main(QStringLiteral("zthingSelected"), params);
}

// --- Keys -------------------------------------------------------------------------

void ZNoteListView::onNoteTableKeyPressed(QKeyEvent* event)
{
    if (!event)
        return;
    const int key = event->key();
    // Arrows and Enter on the number pad carry the keypad modifier. Without removing it, Ctrl with
    // the pad's Enter would fail the exact comparison for ctrl below. That comparison also means
    // Ctrl+Shift+S does not count as Ctrl+S.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    QAction* newNote = m_actions->newExtNoteAction();
    // Key and modifiers are joined into one value, the form in which a shortcut is stored. The
    // test comes before the current note is looked up, so a new note can be made in an empty list
    // too.
    if (QKeySequence(key | int(mods)) == newNote->shortcut()) {
        // The grid's own new-note key (taken before the window's shortcuts).
        event->accept();
        // Triggering the action rather than calling its slot keeps its enabled state in force: a
        // disabled action does nothing.
        newNote->trigger();
        return;
    }
    // These letters are commands only together with Ctrl; a plain S, D or F goes back to Qt.
    const bool letter = key == Qt::Key_S || key == Qt::Key_D || key == Qt::Key_F;
    static const QList<int> gridKeys = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                                        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter,
                                        Qt::Key_Delete, Qt::Key_F3};
    if (!(letter && ctrl) && !gridKeys.contains(key))
        return;  // not the grid's key: Qt's own handling
    // From here on the key counts as handled, even if there is no current note to act on, so it
    // does not travel on to a parent widget.
    event->accept();
    ZNote* note = getCurrNote();
    if (!note || !m_gui)
        return;
    switch (key) {
    case Qt::Key_S:
        m_gui->add2PoolList(note);
        break;
    case Qt::Key_D:
        linkPoolToNote(note);
        break;
    case Qt::Key_F:
        onAddToFavoriteAction();
        break;
    case Qt::Key_Left:
        onPreNoteAction();
        break;
    case Qt::Key_Right:
        onNextNoteAction();
        break;
    case Qt::Key_Up:
    // The page keys move by a single row, exactly as the arrows do.
    case Qt::Key_PageUp:
        onPreRowAction();
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        onNextRowAction();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt is tested as one bit and comes first, so Ctrl+Alt+Enter opens the window. Ctrl must
        // stand alone, so Shift+Enter falls to the last branch and edits in the cell.
        if (mods & Qt::AltModifier)
            onOpenNoteWinAction();
        else if (ctrl)
            onOpenNoteAction();
        else
            m_delegate->onOpenEditor(m_table->currentIndex());
        break;
    case Qt::Key_Delete:
        onDeleteNoteAction();
        break;
    case Qt::Key_F3:
        focusSearchBox();
        break;
    default:
        break;
    }
}

// A link that could not be stored is told; the pool then stays as it is,
// so that the user sees which notes to link again.
void ZNoteListView::linkPoolToNote(ZNote* note)
{
    QStringList failed;
    for (ZThing* thing : m_gui->getPoolList()) {
        // The pool may hold things other than notes. They are passed over without being reported,
        // yet they leave with the rest when the pool is cleared.
        ZNote* pooled = qobject_cast<ZNote*>(thing);
        if (!pooled)
            continue;
        const QString name = pooled->getName();
        // A name of one character or none is not used as link text; a title derived from the
        // digest stands in. "A" is replaced, while "Ab" is kept.
        if (!zLinkNote(note, pooled, name.size() > 1 ? name : zDerivedNoteTitle(pooled->getDigest())))
            failed << ZTabTitle::forNote(pooled);
    }
    if (!failed.isEmpty()) {
        // One failure keeps the whole pool, including the notes that were linked, so a second
        // attempt passes those to zLinkNote again.
        ZWriteFailure::tell(this, tr("Link To Note"),
                            tr("These notes could not be linked from \"%1\": %2")
                                .arg(ZTabTitle::forNote(note), failed.join(tr(", "))));
        return;
    }
    m_gui->clearPoolList();
}

// The shared last step of the four moves. A sibling outside the grid is an invalid index, so the
// callers can step over an edge without checking, and the selection then stays where it is.
void ZNoteListView::moveToCell(const QModelIndex& target)
{
    if (!target.isValid())
        return;
    // The current cell changes before the press is reported, so receivers of noteSelected that ask
    // the table for its current index get the new one.
    m_table->selectionModel()->setCurrentIndex(target, QItemSelectionModel::Select | QItemSelectionModel::Current);
    m_table->scrollTo(target, QAbstractItemView::EnsureVisible);
    onNoteListPressed(target);
}

void ZNoteListView::onNextRowAction()
{
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid())
        moveToCell(current.sibling(current.row() + 1, current.column()));
}

void ZNoteListView::onPreRowAction()
{
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid())
        moveToCell(current.sibling(current.row() - 1, current.column()));
}

void ZNoteListView::onNextNoteAction()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    // The end of a row continues at the start of the next: with three columns, row 1 column 2
    // leads to row 2 column 0. In the last row that target is invalid and nothing moves.
    if (current.column() + 1 < m_proxy->columnCount())
        moveToCell(current.sibling(current.row(), current.column() + 1));
    else
        moveToCell(current.sibling(current.row() + 1, 0));
}

void ZNoteListView::onPreNoteAction()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    // The mirror of the step forward: with three columns, row 2 column 0 leads to row 1 column 2.
    // From the very first cell the row would be -1, so the move is dropped.
    if (current.column() > 0)
        moveToCell(current.sibling(current.row(), current.column() - 1));
    else
        moveToCell(current.sibling(current.row() - 1, m_model->columnCount() - 1));
}

// --- Search scopes ------------------------------------------------------------------

// The search scopes; the search box offers four of them.
void ZNoteListView::initSearchScopes()
{
    // Creates one scope action and sets its starting check mark, so that the six below differ only
    // in text, name, slot and mark.
    const auto scope = [this](const QString& text, const char* name, const char* slot, bool checked) {
        QAction* action = makeViewAction(text, QString(), name, slot, true);
        action->setChecked(checked);
        return action;
    };
    m_actSearchCurrent = scope(tr("Current Category"), "actSearchCurrent", SLOT(onSearchCurrentAction()), true);
    m_actSearchAll = scope(tr("EveryThing"), "actSearchAll", SLOT(onSearchAllAction()), true);
    m_actSearchNoteOnly = scope(tr("Note Content"), "actSearchNoteOnly", SLOT(onSearchNoteOnlyAction()), false);
    m_actSearchTitleOnly = scope(tr("Category Only"), "actSearchTitleOnly", SLOT(onSearchTitleAction()), false);
    m_actSearchCommentOnly = scope(tr("Tag Only"), "actSearchCommentOnly", SLOT(onSearchCommentOnlyAction()), false);
    m_actSearchAttachOnly = scope(tr("Meta Only"), "actSearchAttachOnly", SLOT(onSearchAttachOnlyAction()), false);
    m_scopeMenu = new QMenu(this);
    m_scopeMenu->setObjectName(QStringLiteral("searchScopeMenu"));
    m_scopeMenu->addAction(m_actSearchAll);
    m_scopeMenu->addSeparator();
    m_scopeMenu->addActions({m_actSearchNoteOnly, m_actSearchTitleOnly, m_actSearchCommentOnly});
}

// Only names are filtered by the typed text: sequence numbers never match
// it, so the sequence filter keeps every row.
void ZNoteListView::setScopeFilter(int role)
{
    m_proxy->setFilterRole(role);
    // An empty text yields a pattern that matches everything. With "a.b" typed, the escaped dot
    // lets "A.b plan" through but not "axb", since case is ignored and the match starts at the
    // beginning of the name.
    const QString text = role == ZNameRole ? searchBoxText() : QString();
    // The wildcard "<text>*" with the text taken literally.
    m_proxy->setFilterRegularExpression(QRegularExpression(
        QStringLiteral("\\A") + QRegularExpression::escape(text) + QStringLiteral(".*\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption));
}

void ZNoteListView::checkScope(QAction* only)
{
    for (QAction* action : {m_actSearchAll, m_actSearchNoteOnly, m_actSearchTitleOnly, m_actSearchCommentOnly,
                            m_actSearchAttachOnly})
        action->setChecked(action == only);
}

void ZNoteListView::onSearchAllAction()
{
    setScopeFilter(ZNoteTableModel::SeqRole);
    checkScope(m_actSearchAll);
    // The single scopes use 1, 2, 4 and 8, and 15 is their sum, so this covers all four.
    setSearchScope(15);
}

void ZNoteListView::onSearchCurrentAction()
{
    setScopeFilter(ZNoteTableModel::SeqRole);
}

void ZNoteListView::onSearchNoteOnlyAction()
{
    setScopeFilter(ZNoteTableModel::SeqRole);
    checkScope(m_actSearchNoteOnly);
    setSearchScope(1);
}

void ZNoteListView::onSearchTitleAction()
{
    // The name filter takes the text that is in the search box at this moment, so the box must be
    // filled before the scope is chosen.
    setScopeFilter(ZNameRole);
    checkScope(m_actSearchTitleOnly);
    setSearchScope(2);
}

void ZNoteListView::onSearchCommentOnlyAction()
{
    checkScope(m_actSearchCommentOnly);
    setSearchScope(4);
}

void ZNoteListView::onSearchAttachOnlyAction()
{
    checkScope(m_actSearchAttachOnly);
    setSearchScope(8);
}

QString ZNoteListView::searchBoxText() const
{
    return m_searchBox->text();
}

int ZNoteListView::searchScope() const
{
    return m_searchBox->searchScope;
}

void ZNoteListView::setSearchScope(int scope)
{
    m_searchBox->searchScope = scope;
}

void ZNoteListView::focusSearchBox()
{
    m_searchBox->setFocus(Qt::OtherFocusReason);
}

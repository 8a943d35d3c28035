// ZNoteListView: construction, the shown list and the store reactions.
#include "znotelistview.h"

#include "tolvartableview.h"
#include "zappsettings.h"
#include "zcurrentnote.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znotegui.h"
#include "znotelistfilterproxymodel.h"
#include "znotesearchbox.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetablemodel.h"
#include "zscriptrunner.h"
#include "zscrollbtn.h"
#include "zmenuview.h"
#include "zsettingbroker.h"
#include "zexactvariant.h"

#include <QAction>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const int kToolBarHeight = 28;
const int kDefaultRowHeight = 160;
// The hint's colour is the theme's (its sheet names QLabel#noteListHint);
// this green stands where no sheet does.
const char kHintFormat[] = "<font style='FONT-SIZE: 10pt; FONT-FAMILY: Verdana'>%1</font>";
const QColor kHintColor(0x30, 0x60, 0x30);
}

ZNoteListView::ZNoteListView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("noteListView"));

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_listFrame = new QFrame;
    m_listFrame->setObjectName(QStringLiteral("noteListFrame"));
    m_listFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QVBoxLayout* listLayout = new QVBoxLayout(m_listFrame);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_toolBar = new QWidget(m_listFrame);
    m_toolBar->setObjectName(QStringLiteral("noteListToolBar"));
    m_toolBar->setMaximumHeight(kToolBarHeight);

    initActions();
    m_actions = new ZNoteListActions(this);
    initSearchScopes();
    initShortcutMenus();
    initToolBar();
    m_actions->initMenus();
    listLayout->addWidget(m_toolBar);

    m_table = new TolvarTableView(m_listFrame);
    m_table->setObjectName(QStringLiteral("noteTableView"));
    listLayout->addWidget(m_table);

    m_thumb = new ZScrollBtn(m_listFrame);
    m_thumb->setObjectName(QStringLiteral("noteListScrollBtn"));
    m_thumb->setText(QString());
    m_thumb->setCursor(Qt::PointingHandCursor);
    m_thumb->hide();
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &ZNoteListView::onScrollBarHide);

    m_stack->addWidget(m_listFrame);
    m_stack->setCurrentWidget(m_listFrame);

    initTable();

    // The thumb finds its place once the first list is laid out.
    QTimer::singleShot(3000, this, &ZNoteListView::onScrollBarInit);

    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this,
            &ZNoteListView::onSettingChanged);
    applyStartSettings();

    m_actSortUserSeq->setChecked(true);
    m_sortButton->setIcon(m_actSortUserSeq->icon());
    onActionSortUserSeq();
    m_actions->registerMainMenus();
}

ZNoteListView::~ZNoteListView()
{
    // The shared frames have no parent while they are out of a cell; the
    // table's reset hands them back before they go.
    if (m_delegate)
        m_delegate->beforeResetTable();
    delete m_textFrame;
    delete m_htmlFrame;
}

QAction* ZNoteListView::makeViewAction(const QString& text, const QString& icon, const char* name,
                                       const char* slot, bool checkable)
{
    QAction* action = new QAction(text, this);
    if (!icon.isEmpty())
        action->setIcon(QIcon::fromTheme(icon));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
}

void ZNoteListView::initActions()
{
    m_actTextList = makeViewAction(tr("Text Preview"), QStringLiteral("textlist"), "actTextList",
                                   SLOT(onActionTextList()), false);
    m_actThumbnail = makeViewAction(tr("Thumbnail"), QStringLiteral("thumbnail"), "actThumbnail",
                                    SLOT(onActionThumbnail()), false);
    m_actColAuto = makeViewAction(tr("Auto"), QStringLiteral("autocol"), "actColAuto",
                                  SLOT(onActionColAuto()), true);
    m_actColAuto->setChecked(true);
    m_actOneCol = makeViewAction(tr("One Col"), QStringLiteral("1col"), "actOneCol",
                                 SLOT(onActionOneCol()), true);
    m_actTwoCol = makeViewAction(tr("Two Col"), QStringLiteral("2col"), "actTwoCol",
                                 SLOT(onActionTwoCol()), true);
    m_actThreeCol = makeViewAction(tr("Three Col"), QStringLiteral("3col"), "actThreeCol",
                                   SLOT(onActionThreeCol()), true);
    m_actFourCol = makeViewAction(tr("Four Col"), QStringLiteral("4col"), "actFourCol",
                                  SLOT(onActionFourCol()), true);
    m_actSortUserSeq = makeViewAction(tr("Seqence"), QStringLiteral("godown"), "actSortUserSeq",
                                      SLOT(onActionSortUserSeq()), true);
    m_actSortUserSeq->setChecked(true);
    m_actSortCreattime = makeViewAction(tr("Create Time"), QStringLiteral("time"), "actSortCreattime",
                                        SLOT(onActionSortCreattime()), true);
    m_actSortTitle = makeViewAction(tr("Title"), QStringLiteral("settitle"), "actSortTitle",
                                    SLOT(onActionSortTitle()), true);
    m_actSortReadTimes = makeViewAction(tr("Read Times"), QString(), "actSortReadTimes",
                                        SLOT(onActionSortReadTimes()), true);
    m_actSortSize = makeViewAction(tr("Size"), QString(), "actSortSize", SLOT(onActionSortSize()), true);
    m_actSortDesc = makeViewAction(tr("Desc"), QString(), "actSortDesc", SLOT(onActionSortDesc()), true);
    m_actSortDesc->setChecked(true);
    m_actSortAsc = makeViewAction(tr("ASC"), QString(), "actSortAsc", SLOT(onActionSortAsc()), true);
    m_actSettingFishEye = makeViewAction(tr("FishEye"), QStringLiteral("fisheyes"), "actSettingFishEye",
                                         SLOT(onActionSettingFishEye()), true);
    m_actSettingFishEye->setChecked(true);
    m_actSettingFixHeight = makeViewAction(tr("Fix Height"), QString(), "actSettingFixHeight",
                                           SLOT(onActionSettingFixHeight()), true);
    m_actSettingShowTooltip = makeViewAction(tr("Show Tooltip"), QStringLiteral("information"),
                                             "actSettingShowToolti", SLOT(onActionSettingShowTooltip()),
                                             false);
    m_actLockTableDnd = makeViewAction(tr("Lock Table"), QStringLiteral("unlock"), "actLockTableDnd",
                                       SLOT(onActionLockTableDnd()), true);
    m_actLockTableDnd->setShortcut(QKeySequence(QStringLiteral("Alt+L")));
    m_actLockTableDnd->setShortcutContext(Qt::WindowShortcut);
    addAction(m_actLockTableDnd);
}

QToolButton* ZNoteListView::makeMenuButton(const QString& text, const QString& tip, QMenu* menu,
                                           Qt::ToolButtonStyle style)
{
    QToolButton* button = new QToolButton(m_toolBar);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(style);
    button->setIconSize(QSize(16, 16));
    button->setMenu(menu);
    return button;
}

void ZNoteListView::initToolBar()
{
    QHBoxLayout* layout = new QHBoxLayout(m_toolBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The shortcut menus: the statistics menus of types 0, 2, 4 and 1, 3, 5.
    QMenu* mostUsed = new QMenu(this);
    QMenu* recentUsed = new QMenu(this);
    for (int type = 0; type < m_statMenus.size(); ++type)
        (type % 2 ? recentUsed : mostUsed)->addMenu(m_statMenus.at(type));
    m_mostUsedButton = makeMenuButton(tr("Most Used"), tr("Most Used"), mostUsed, Qt::ToolButtonTextBesideIcon);
    m_mostUsedButton->setIcon(QIcon::fromTheme(QStringLiteral("document-top")));
    m_recentUsedButton = makeMenuButton(tr("Recent Used"), tr("Recent Used"), recentUsed,
                                        Qt::ToolButtonTextBesideIcon);
    m_recentUsedButton->setIcon(QIcon::fromTheme(QStringLiteral("document-recent")));
    layout->addWidget(m_mostUsedButton);
    layout->addWidget(m_recentUsedButton);

    m_searchBox = new ZNoteSearchBox(m_toolBar);
    m_searchBox->setMinimumWidth(60);
    m_searchBox->setOptionMenu(m_scopeMenu);
    connect(m_searchBox, &ZNoteSearchBox::searchText, this, &ZNoteListView::onSearchText);
    layout->addWidget(m_searchBox, 1, Qt::AlignVCenter);

    QLabel* spacer = new QLabel(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    spacer->setMinimumWidth(20);
    spacer->setMaximumWidth(60);
    layout->addWidget(spacer);

    QMenu* styleMenu = new QMenu(this);
    styleMenu->addAction(m_actThumbnail);
    styleMenu->addAction(m_actTextList);
    m_styleButton = makeMenuButton(tr("Style"), tr("View Style"), styleMenu, Qt::ToolButtonTextBesideIcon);

    QMenu* columnMenu = new QMenu(this);
    columnMenu->addActions({m_actColAuto, m_actOneCol, m_actTwoCol, m_actThreeCol, m_actFourCol});
    m_columnButton = makeMenuButton(tr("Column"), tr("View Column"), columnMenu, Qt::ToolButtonTextBesideIcon);

    QMenu* sortMenu = new QMenu(this);
    sortMenu->addAction(m_actSortUserSeq);
    sortMenu->addSeparator();
    sortMenu->addAction(m_actSortDesc);
    sortMenu->addAction(m_actSortAsc);
    m_sortButton = makeMenuButton(tr("Sort"), tr("Sort Setting"), sortMenu, Qt::ToolButtonTextBesideIcon);

    QMenu* settingMenu = new QMenu(this);
    settingMenu->addActions({m_actSettingFishEye, m_actSettingFixHeight, m_actLockTableDnd});
    m_settingButton = makeMenuButton(QString(), tr("View Setting"), settingMenu, Qt::ToolButtonIconOnly);
    m_settingButton->setIcon(QIcon::fromTheme(QStringLiteral("preferences")));

    for (QToolButton* button : {m_styleButton, m_columnButton, m_sortButton, m_settingButton})
        layout->addWidget(button);
}

void ZNoteListView::initTable()
{
    m_delegate = new ZNoteCellDelegate(m_table);
    m_delegate->setFrameSource([this](ZNoteEditorType_t type) { return makeFrame(type); });
    m_table->setItemDelegate(m_delegate);
    const int focus = ZAppSettings::getQuickValue(QStringLiteral("notelist.focusHeight")).toInt();
    const int normal = ZAppSettings::getQuickValue(QStringLiteral("notelist.normalHeight")).toInt();
    // A missing height keeps the delegate's own: rows are never zero high.
    if (focus > 0)
        m_delegate->setCellFocusHeight(uint(focus));
    if (normal > 0)
        m_delegate->setCellNormalHeight(uint(normal));

    m_model = new ZNoteTableModel(this);
    m_proxy = new ZNoteListFilterProxyModel(this);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterRole(ZNoteTableModel::SeqRole);
    m_table->setModel(m_proxy);

    m_table->setDragEnabled(true);
    m_table->setAcceptDrops(true);
    m_table->setDropIndicatorShown(true);
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setShowGrid(false);
    // Note keys belong to the grid: Delete in a tree never deletes a note.
    for (QAction* action : m_actions->gridActions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_table->addAction(action);
    }
    // Ctrl+N in the grid or in a cell's editor makes the note here, next to
    // the current one; elsewhere it stays the window's.
    m_table->setOwnKeys({m_actions->newExtNoteAction()->shortcut()[0]});

    connect(m_delegate, &ZNoteCellDelegate::onEditorMaxReq, this, &ZNoteListView::onMaxNoteEditor);
    connect(this, &ZNoteListView::editorMined, m_delegate, &ZNoteCellDelegate::onEditorMined);
    connect(m_table, &TolvarTableView::pressed, this, &ZNoteListView::onNoteListPressed);
    connect(m_table, &TolvarTableView::onMouseReleaseEvent, this, &ZNoteListView::onNoteListMouseReleased);
    connect(m_table, &QWidget::customContextMenuRequested, this, &ZNoteListView::showNoteContextMenu);
    connect(m_table, &TolvarTableView::onKeyPressed, this, &ZNoteListView::onNoteTableKeyPressed);
    connect(m_delegate, &ZNoteCellDelegate::newNoteReq, this, &ZNoteListView::onNewNoteReq);
    connect(m_delegate, &ZNoteCellDelegate::noteMaking, this, &ZNoteListView::openWhenAdded);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_delegate,
            &ZNoteCellDelegate::beforeResetTable);
    connect(m_table, &TolvarTableView::moveEvent, this, &ZNoteListView::onScrollBarMoveEvent);
    connect(m_table, &TolvarTableView::moveWheelEvent, this, &ZNoteListView::onScrollBarWheel);
    connect(m_thumb, &ZScrollBtn::moveReq, this, &ZNoteListView::onScrollBarMove);
}

ZNoteCellEditor* ZNoteListView::makeFrame(ZNoteEditorType_t type)
{
    QPointer<ZNoteCellEditor>& frame = type == ZNOTE_EDITOR_TEXT ? m_textFrame : m_htmlFrame;
    if (frame)
        return frame;
    frame = new ZNoteCellEditor(type);
    frame->setShowMaxMinTool(true);
    frame->setMaxEnable(true);
    connect(frame, &ZNoteCellEditor::minEditorReq, this, &ZNoteListView::onMinNoteEditor);
    connect(frame, &ZNoteCellEditor::closeEditorReq, this, &ZNoteListView::onCloseEditor);
    connect(frame, &ZNoteCellEditor::statusChanged, this, &ZNoteListView::editStatusChanged);
    return frame;
}

// Start values from Settings.ini; a missing key reads false, 0 or empty.
void ZNoteListView::applyStartSettings()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    setLockTable(settings.value(QStringLiteral("notelist.lockTable")).toBool());
    setDisplayMode(settings.value(QStringLiteral("notelist.listmode")).toString()
                   == QLatin1String("thumbnail"));
    const int columns = settings.value(QStringLiteral("notelist.columnNum")).toInt();
    m_manualColumns = columns >= 1;
    if (m_manualColumns)
        m_manualColumnNum = columns;
    const QList<QAction*> columnActions = {m_actColAuto, m_actOneCol, m_actTwoCol, m_actThreeCol, m_actFourCol};
    if (!m_manualColumns)
        m_columnButton->setIcon(m_actColAuto->icon());
    else if (columns <= 4)
        m_columnButton->setIcon(columnActions.at(columns)->icon());
    m_delegate->setFishEyeMode(settings.value(QStringLiteral("notelist.fishEyeMode")).toBool());
    const int normal = settings.value(QStringLiteral("notelist.normalHeight")).toInt();
    if (normal > 0)
        m_delegate->setCellNormalHeight(uint(normal));
    settings.endGroup();
}

bool ZNoteListView::letGoEditors(ZNote* note)
{
    return m_delegate->letGoFrames(note);
}

ZNote* ZNoteListView::getCurrNote() const
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return nullptr;
    const QModelIndex source = m_proxy->mapToSource(current);
    return zExactPointer<ZNote>(m_model->data(source, ZItemRole));
}

QList<ZNote*> ZNoteListView::modelData() const
{
    return m_model->noteList();
}

int ZNoteListView::pasteText(const QString& text)
{
    m_delegate->pasteText(text);
    return 0;
}

// The reset drops the cells' widgets: an empty list gets its hint again.
void ZNoteListView::resetTable()
{
    m_table->reset();
    if (m_model->noteList().isEmpty())
        showEmptyHint();
}

void ZNoteListView::showEmptyList()
{
    QList<ZNote*> none;
    m_model->setNoteList(none, false);
    resetTable();
}

void ZNoteListView::setModelData(QList<ZNote*>& list, bool lock)
{
    if (m_stack->currentWidget() != m_listFrame) {
        if (m_maxFrame) {
            m_stack->removeWidget(m_maxFrame);
            m_maxFrame->hide();
            m_maxFrame->setParent(nullptr);
            m_maxFrame->setMaxEnable(true);
            m_maxFrame = nullptr;
        }
        m_stack->setCurrentWidget(m_listFrame);
    }
    m_maximised = false;

    // The rows' height first: the new rows then take it as they are made.
    const int focus = ZAppSettings::getQuickValue(QStringLiteral("notelist.focusHeight")).toInt();
    const int normal = ZAppSettings::getQuickValue(QStringLiteral("notelist.normalHeight")).toInt();
    ZLOG_DEBUG() << "focusHeight:" << focus;
    ZLOG_DEBUG() << "normalHeight:" << normal;
    if (focus > 0)
        m_delegate->setCellFocusHeight(uint(focus));
    if (normal > 0)
        m_delegate->setCellNormalHeight(uint(normal));
    setAllRowHeights(int(m_delegate->isFishEyeMode() ? m_delegate->cellNormalHeight()
                                                     : m_delegate->cellFocusHeight()));

    m_model->setNoteList(list, lock);
    m_model->sortByRole(m_sortRole, m_descending);
    m_proxy->setFilterRegularExpression(QRegularExpression(
        QRegularExpression::wildcardToRegularExpression(QStringLiteral("*")),
        QRegularExpression::CaseInsensitiveOption));
    resetTable();
    // A list put in place (another category, or fewer notes after a delete)
    // starts at its top: the scroll of a longer list would otherwise leave
    // only its last cards in sight.
    m_table->scrollToTop();

    QTimer::singleShot(900, this, &ZNoteListView::onScrollBarInit);
}

void ZNoteListView::showAgain(QList<ZNote*>& list, bool lock)
{
    const int scrolled = m_table->verticalScrollBar()->value();
    const bool inSight = editorInSight();
    ZNote* current = getCurrNote();
    const QString currentUid = current ? current->getUid() : QString();
    m_delegate->setRefilling(true);
    m_model->setNoteList(list, lock);
    m_model->sortByRole(m_sortRole, m_descending);
    resetTable();
    m_delegate->setRefilling(false);
    // The current cell stays on its note (an editor kept open has put it
    // there already); nothing opens and the keyboard stays where it is.
    if (!m_table->currentIndex().isValid() && !currentUid.isEmpty()) {
        const QModelIndexList found = m_model->findMatchItem(ZUidRole, currentUid);
        const QModelIndex cell = found.isEmpty() ? QModelIndex() : m_proxy->mapFromSource(found.first());
        if (cell.isValid())
            m_table->setCurrentIndex(cell);
    }
    m_table->verticalScrollBar()->setValue(scrolled);
    keepEditorInSight(inSight);
}

bool ZNoteListView::editorInSight() const
{
    const QModelIndex edited = m_delegate->editIndex();
    return edited.isValid() && !m_maximised
           && m_table->viewport()->rect().intersects(m_table->visualRect(edited));
}

void ZNoteListView::keepEditorInSight(bool wasInSight)
{
    // An editor in sight is not pushed out of it by notes that came in
    // above it: what is typed into it stays seen. The grid is laid out for
    // the rows it holds now first: the scroll range of the list before
    // would hold the scroll short of the cell.
    const QModelIndex edited = m_delegate->editIndex();
    if (!wasInSight || !edited.isValid() || m_maximised || editorInSight())
        return;
    m_table->doItemsLayout();
    m_table->scrollTo(edited, QAbstractItemView::EnsureVisible);
}

void ZNoteListView::followStoreRows(ZNoteStore* store)
{
    if (!store)
        return;
    QList<ZNote*> now;
    bool changed = m_model->hasReleasedNotes();
    for (ZNote* note : m_model->loadedList()) {
        if (note->getStore() != store) {
            now.append(note);
            continue;
        }
        ZNote* stored = ZCurrentNote::of(note);
        changed = changed || stored != note;
        if (ZCurrentNote::leftList(note, stored))
            continue;
        now.append(stored);
    }
    if (changed)
        showAgain(now, m_model->isListLocked());
}

void ZNoteListView::showEmptyHint()
{
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    if (!category)
        return;
    QString text;
    if (category->getFlag() == 0)
        text = tr("click here to new note");
    else if (category->getFlag() & 1)
        text = tr("Select note from other category and link to here");
    else
        return;
    QLabel* label = new QLabel(QString::fromLatin1(kHintFormat).arg(text.toHtmlEscaped()));
    label->setObjectName(QStringLiteral("noteListHint"));
    label->setTextFormat(Qt::RichText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kHintColor);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Presses go through to the cell below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_table->setIndexWidget(m_proxy->index(0, 0), label);
}

void ZNoteListView::onStoreLoaded(ZNoteStore* store)
{
    if (!store)
        return;
    connect(store, &ZNoteStore::noteAdded, this, &ZNoteListView::onNoteAdded, Qt::UniqueConnection);
    connect(store, &ZNoteStore::noteDeleted, this, &ZNoteListView::onNoteDeleted, Qt::UniqueConnection);
}

void ZNoteListView::onStoreClosed(ZNoteStore* store)
{
    if (!store)
        return;
    disconnect(store, &ZNoteStore::noteAdded, this, &ZNoteListView::onNoteAdded);
    disconnect(store, &ZNoteStore::noteDeleted, this, &ZNoteListView::onNoteDeleted);
    // A reload queued for one of its categories does not run.
    if (m_refreshCategory && m_refreshCategory->getStore() == store) {
        m_refreshCategory = nullptr;
        m_refreshNoteUid.clear();
    }
    // Its notes leave the grid now: they go with the store.
    QList<ZNote*> kept;
    bool dropped = false;
    for (ZNote* note : m_model->noteList()) {
        if (note && note->getStore() == store)
            dropped = true;
        else
            kept.append(note);
    }
    if (dropped)
        setModelData(kept, m_model->isListLocked());
}

// A store tells of every added note; bulk imports send many in a row. The
// grid reloads once, in the next pass of the event loop. A note the user
// made shows its category's list with the note open in its cell; a note the
// store added by itself (a conflicting copy, a script's, a round's) only
// joins the list shown when that is its category's, behind what the user
// is doing: no list is switched and no editor opened for it.
void ZNoteListView::onNoteAdded(ZNoteStore* store, ZNote* note)
{
    if (!store || !note)
        return;
    ZNoteCategory* category = store->loadCategory(note->getCategoryId(), false);
    if (!category) {
        ZLOG_WARN() << "parent category is null:" << note->getUid();
        return;
    }
    if (note != m_userNote) {
        ZNoteCategory* shown = m_listCategoryTold ? m_listCategory.data()
                                                  : (m_gui ? m_gui->getCurrCategory() : nullptr);
        if (shown != category)
            return;
        m_followCategory = category;
        scheduleStoreRefresh();
        return;
    }
    m_refreshCategory = category;
    m_refreshNoteUid = note->getUid();
    m_deletedUids.clear();
    scheduleStoreRefresh();
}

void ZNoteListView::onNoteDeleted(ZNoteStore* store, const QString& uid)
{
    Q_UNUSED(store);
    if (uid.isEmpty())
        return;
    m_deletedUids.insert(uid);
    scheduleStoreRefresh();
}

void ZNoteListView::scheduleStoreRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, &ZNoteListView::applyStoreRefresh);
}

// The category's notes as the store lists them now, without those deleted
// since the refresh was asked for (their rows may still be read meanwhile).
QList<ZNote*> ZNoteListView::listedNotesOf(ZNoteCategory* category)
{
    QList<ZNote*> list = category->fetchNoteList();
    for (const QString& uid : qAsConst(m_deletedUids))
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&uid](ZNote* n) { return n && n->getUid() == uid; }),
                   list.end());
    m_deletedUids.clear();
    return list;
}

void ZNoteListView::applyStoreRefresh()
{
    m_refreshScheduled = false;
    // A category of a store closed since (through whatever road) is not
    // listed: the list shown meanwhile stays.
    ZNoteStore* refreshStore = m_refreshCategory ? m_refreshCategory->getStore() : nullptr;
    if (m_refreshCategory && !(refreshStore && refreshStore->isDatabaseOpen())) {
        m_refreshCategory = nullptr;
        m_refreshNoteUid.clear();
    }
    ZNoteStore* followStore = m_followCategory ? m_followCategory->getStore() : nullptr;
    if (m_followCategory && !(followStore && followStore->isDatabaseOpen()))
        m_followCategory = nullptr;
    if (m_refreshCategory) {
        ZNoteCategory* category = m_refreshCategory;
        m_refreshCategory = nullptr;
        m_followCategory = nullptr;
        if (m_listCategoryTold)
            m_listCategory = category;
        QList<ZNote*> list = listedNotesOf(category);
        // The rows' height first: an editor that stays open keeps its row's.
        setAllRowHeights(int(m_delegate->isFishEyeMode() ? m_delegate->cellNormalHeight()
                                                         : m_delegate->cellFocusHeight()));
        const bool inSight = editorInSight();
        refill(list);
        keepEditorInSight(inSight);
        if (isVisible() && !m_refreshNoteUid.isEmpty()) {
            m_pendingNoteUid = m_refreshNoteUid;
            QTimer::singleShot(8, this, &ZNoteListView::autoEnterEditor);
        }
        m_refreshNoteUid.clear();
        return;
    }
    if (m_followCategory) {
        // The list shown is the category's: it is read again where it is,
        // its filter, scroll and editor kept, nothing opened.
        ZNoteCategory* category = m_followCategory;
        m_followCategory = nullptr;
        QList<ZNote*> list = listedNotesOf(category);
        showAgain(list, m_model->isListLocked());
        return;
    }
    if (m_deletedUids.isEmpty())
        return;
    // A deleted note may be released already (a nested event loop ran the
    // deferred deletes): its cell goes as well.
    QList<ZNote*> copy = m_model->noteList();
    const int before = copy.size();
    copy.erase(std::remove_if(copy.begin(), copy.end(),
                              [this](ZNote* n) { return n && m_deletedUids.contains(n->getUid()); }),
               copy.end());
    m_deletedUids.clear();
    if (copy.size() == before && !m_model->hasReleasedNotes())
        return;
    // An editor open on a note still listed stays on it, in sight.
    m_delegate->setRefilling(true);
    setModelData(copy, false);
    m_delegate->setRefilling(false);
    if (m_delegate->editIndex().isValid())
        m_table->scrollTo(m_delegate->editIndex());
}

// The store added or removed notes: the grid shows the list again, and the
// editor open on a note stays on it.
void ZNoteListView::refill(const QList<ZNote*>& list)
{
    m_delegate->setRefilling(true);
    m_model->setNoteList(list, false);
    m_delegate->setRefilling(false);
}

void ZNoteListView::autoEnterEditor()
{
    // Not while a script runs (the new note's template or tag script among
    // them): the editor would show the note before the script is done with
    // it, and the click that puts its caret in place is held back until the
    // run ends. It opens once the run has ended.
    ZScriptRunner* runner = ZScriptRunner::instance();
    if (runner->isRunning()) {
        if (!m_enterAfterScript)
            m_enterAfterScript = connect(runner, &ZScriptRunner::finished, this, [this] {
                disconnect(m_enterAfterScript);
                m_enterAfterScript = {};
                QTimer::singleShot(0, this, &ZNoteListView::autoEnterEditor);
            });
        return;
    }
    const QModelIndexList found = m_model->findMatchItem(ZUidRole, m_pendingNoteUid);
    if (found.isEmpty()) {
        ZLOG_WARN() << "note not found:" << m_pendingNoteUid;
        return;
    }
    // A note the store added is listed; it takes the grid's editor only when
    // none is open on another note, or when it is the note just made for
    // the user (the current one, or one made outside the grid): a
    // conflicting copy, a synchronised or imported note never replaces the
    // note being edited.
    ZNote* added = m_model->noteAt(found.first());
    ZNote* edited = m_delegate->editedNote();
    const bool madeByUser = added && added == m_userNote;
    if (madeByUser)
        m_userNote = nullptr;
    if (edited && edited != added && ZNoteSession::getInstance()->getCurrNote() != added && !madeByUser)
        return;
    const QModelIndex previous = m_table->currentIndex();
    const QModelIndex target = m_proxy->mapFromSource(found.first());
    m_table->setCurrentIndex(target);
    m_delegate->onNoteTableFocused(target, previous);
}

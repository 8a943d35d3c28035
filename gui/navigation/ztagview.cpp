/*
 * Builds the tag panel: a tool bar with three menus over a tree of the open stores' tags, and
 * keeps that tree in step with the stores. Nodes flow from the static super tag through the tag
 * model and a filter proxy to the tree, so view indexes and source indexes differ and must be
 * mapped before they reach the model. Tag notices from outside do not patch the tree; they queue
 * one full rebuild, except while a new tag is being added. The actions made here carry the slots
 * which the menus share.
 */
#include "ztagview.h"

#include "zappsettings.h"
#include "zexactvariant.h"
#include "zhtmllabeldelegate.h"
#include "zitemroles.h"
#include "znavtoolbar.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zsettingbroker.h"
#include "ztagitem.h"
#include "ztagtreemodel.h"
#include "ztreeview.h"
#include "zutils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by every tag view: what "Cuplicate" and "Copy Style" remembered.
QPointer<ZTagItem> gCopiedTag;
// A QPointer turns null when its node is destroyed, so a rebuild that drops the nodes also empties
// what was copied. That is why the paste slots test for null first.
QPointer<ZTagItem> gCopiedStyle;
}

ZTagItem* ZTagView::copiedTag() { return gCopiedTag.data(); }
ZTagItem* ZTagView::copiedStyle() { return gCopiedStyle.data(); }
void ZTagView::setCopiedTag(ZTagItem* item) { gCopiedTag = item; }
void ZTagView::setCopiedStyle(ZTagItem* item) { gCopiedStyle = item; }

// The order matters: the actions must exist before the tool bar puts them into menus, and the
// tree, which also makes the model, before the settings are applied to it. Making a further view
// forgets what was copied in an earlier one, since both pointers are shared.
ZTagView::ZTagView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tagView"));
    gCopiedTag.clear();
    gCopiedStyle.clear();
    createActions();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("tagViewFrame"));
    outer->addWidget(m_frame);
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    m_frameLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    createToolBar(m_frameLayout);
    createTree(m_frameLayout);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZTagView::onListContextMenuReq);
    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this, &ZTagView::onSettingChanged);

    // Only the triggered signal is wired to the slots, and setChecked does not emit it. Setting
    // the check mark here therefore neither resets the tree nor writes the setting back.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const bool showNum = settings.value(QStringLiteral("Settings/treeview.showTagNoteNum"), false).toBool();
    m_model->setShowNoteNum(showNum);
    m_actShowNoteNum->setChecked(showNum);
    m_actProperty->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // Widget context keeps Ctrl+P from acting across the whole window. In the tree the key arrives
    // through onTreeKeyPressed instead.
    m_actProperty->setShortcutContext(Qt::WidgetShortcut);
}

// Runs before the base class deletes the child objects, so the frame, the model and the proxy
// still exist while the layout is emptied.
ZTagView::~ZTagView()
{
    if (m_frameLayout) {
        clearLayout(m_frameLayout, true);
        delete m_frameLayout;
    }
}

void ZTagView::clearLayout(QLayout* layout, bool deleteWidgets)
{
    ZUtils::clearLayout(layout, deleteWidgets ? ZUtils::DeleteWidgets : ZUtils::KeepWidgets);
}

// The new action is owned by the view and also listed in m_actions, the list that action()
// searches by text. The slot takes no argument, so a checkable action's slot has to ask the action
// for its new state.
QAction* ZTagView::addAction(const QString& icon, const QString& text, void (ZTagView::*slot)(), bool checkable)
{
    QAction* act = ZUtils::newAction(text, icon, this);
    act->setCheckable(checkable);
    connect(act, &QAction::triggered, this, slot);
    m_actions << act;
    return act;
}

QList<QToolButton*> ZTagView::toolButtons() const { return m_toolBar->buttons(); }

QAction* ZTagView::action(const QString& text) const
{
    return ZUtils::actionByText(m_actions, text);
}

// Must run before createToolBar, which would otherwise hand null actions to the menus. The last
// four are checkable.
void ZTagView::createActions()
{
    m_actNewTag = addAction(QStringLiteral("tags"), tr("New Tag"), &ZTagView::onTagAddAction);
    m_actNewSubTag = addAction(QStringLiteral("subtag"), tr("New SubTag"), &ZTagView::onAddSubTagAction);
    m_actIncludeAncestor = addAction(QString(), tr("Include Ancestor"), &ZTagView::onBrowseAncestorAction);
    m_actExcludeDescendant = addAction(QString(), tr("Exclude Descendant"), &ZTagView::onBrowseDescendantAction);
    m_actRefresh = addAction(QStringLiteral("refresh"), tr("Refresh"), &ZTagView::onRefreshAction);
    m_actSelectNotes = addAction(QStringLiteral("select"), tr("SelectAllNotes"), &ZTagView::onTagSelectChildsAction);
    m_actDelete = addAction(QStringLiteral("editor-delete"), tr("Delete"), &ZTagView::onTagDeleteAction);
    m_actCopyTag = addAction(QStringLiteral("copy"), tr("Cuplicate"), &ZTagView::onCopyTagAction);
    m_actPasteTag = addAction(QStringLiteral("paste"), tr("Link Cuplicate"), &ZTagView::onPasteTagAction);
    m_actCopyStyle = addAction(QString(), tr("Copy Style"), &ZTagView::onCopyStyleAction);
    m_actPasteStyle = addAction(QString(), tr("Paste Style"), &ZTagView::onPasteStyleAction);
    m_actSetIcon = addAction(QStringLiteral("seticon"), tr("Set Icon"), &ZTagView::onTagIconAction);
    m_actSetName = addAction(QStringLiteral("settitle"), tr("Set Name"), &ZTagView::onTagEditAction);
    m_actProperty = addAction(QStringLiteral("property"), tr("Property"), &ZTagView::onPropertyAction);
    m_actAutoTagGroup = addAction(QString(), tr("Auto Tag Group"), &ZTagView::onActionAutoTagGroup, true);
    m_actSortByNoteNum = addAction(QString(), tr("Sort By Note Num"), &ZTagView::onActionSortByNoteNum, true);
    m_actShowNoteNum = addAction(QString(), tr("Show Note Num"), &ZTagView::onTagShowNum, true);
    m_actEnableDrop = addAction(QString(), tr("Enable Drop"), &ZTagView::onEnableDrop, true);
}

void ZTagView::createToolBar(QVBoxLayout* frameLayout)
{
    m_toolBar = new ZNavToolBar(m_frame);
    m_toolBar->addMenuButton(QStringLiteral("tags"), tr("New"),
                             {m_actNewTag, m_actNewSubTag, nullptr, m_actCopyTag, m_actPasteTag, m_actCopyStyle,
                              m_actPasteStyle});
    m_toolBar->addMenuButton(QStringLiteral("property"), tr("Manager"),
                             {m_actIncludeAncestor, m_actExcludeDescendant, nullptr, m_actRefresh, m_actSelectNotes,
                              nullptr, m_actDelete, nullptr, m_actSetIcon, m_actSetName, m_actProperty});
    m_toolBar->addMenuButton(QStringLiteral("preferences"), QString(),
                             {m_actAutoTagGroup, m_actEnableDrop, m_actShowNoteNum, m_actSortByNoteNum})
        ->setToolTip(tr("View Style"));
    m_toolBar->addStretch();
    frameLayout->addWidget(m_toolBar);
}

// Chains model, proxy and tree. The model gets its root before the proxy is attached, and the
// proxy is the tree's model, so whatever the tree reports is a proxy index.
void ZTagView::createTree(QVBoxLayout* frameLayout)
{
    m_model = new ZTagTreeModel(this);
    m_model->initRoot();
    m_proxy = new QSortFilterProxyModel(this);
    // A filter is matched against the name role, not against the displayed text.
    m_proxy->setFilterRole(ZNameRole);
    m_proxy->setSourceModel(m_model);
    m_delegate = new ZHtmlLabelDelegate(this);

    m_tree = new ZTreeView(m_frame);
    m_tree->setObjectName(QStringLiteral("tagTree"));
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setModel(m_proxy);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->hide();
    // For every column the header will have: a rebuild takes the column
    // away and brings it back, which would lose a mode set on column 0.
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view measures one row and uses that height for all of them, so the delegate must not
    // draw rows of different heights.
    m_tree->setUniformRowHeights(true);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    // A drop adds a link and leaves the old one. Qt's item views remove the dragged rows after a
    // move, so with move as the default a plain drag would also take the tag away from where it
    // was.
    m_tree->setDefaultDropAction(Qt::CopyAction);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No click or key opens an editor by itself; editing starts only where a slot calls edit() on
    // the tree.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The keys of the key table win over window shortcuts while the tree has focus.
    m_tree->setOwnKeys({Qt::Key_Delete, Qt::Key_F2, Qt::Key_F5, int(Qt::CTRL | Qt::Key_P), int(Qt::CTRL | Qt::Key_I),
                        int(Qt::CTRL | Qt::Key_T), int(Qt::CTRL | Qt::Key_S), int(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                        int(Qt::CTRL | Qt::Key_C), int(Qt::CTRL | Qt::Key_V), int(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                        int(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});
    frameLayout->addWidget(m_tree);

    connect(m_tree, &ZTreeView::keyPressed, this, &ZTagView::onTreeKeyPressed);
    connect(m_tree, &ZTreeView::mouseSingleClicked, this, &ZTagView::onTreeMouseReleased);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &ZTagView::onListContextMenuReq);
    connect(m_tree, &ZTreeView::mouseDoubleClicked, this, &ZTagView::onTagListDoubleClicked);
    // The signal comes from the source model, so the slot receives a source index and has to map
    // it before using it on the tree.
    connect(m_model, &ZTagTreeModel::childDroped, this, &ZTagView::onTreeChildDroped);
}

// The tree has no selection model until it has a model; an invalid index then stands for no
// current row.
QModelIndex ZTagView::currentViewIndex() const
{
    return m_tree->selectionModel() ? m_tree->selectionModel()->currentIndex() : QModelIndex();
}

// An invalid view index maps to an invalid source index, so having no current row needs no
// separate test here.
QModelIndex ZTagView::currentSourceIndex() const
{
    return m_proxy->mapToSource(currentViewIndex());
}

ZTagItem* ZTagView::currentItem() const
{
    return zExactPointer<ZTagItem>(currentSourceIndex().data(ZItemRole));
}

// Store rows are the direct children of the super tag. Null gives false, so a false result does
// not prove that there is a tag; callers test for null themselves.
bool ZTagView::isStoreRow(ZTagItem* item) const
{
    return item && item->getParentItem() == ZNoteStore::getSuperTag();
}

// Store rows are ruled out even where their node carries a tag, which keeps the rename, icon and
// delete slots away from a store.
ZNoteTag* ZTagView::getCurrTag() const
{
    ZTagItem* item = currentItem();
    if (!item || isStoreRow(item))
        return nullptr;
    return item->getTag();
}

// Rebuilds the tree from the open stores; selection and expansion go.
void ZTagView::onRefreshAction()
{
    // Cancels a queued rebuild: the timer still fires, but finds the flag down and does nothing.
    m_rebuildPending = false;
    m_model->initRoot();
    m_tree->setUpdatesEnabled(false);
    // The tree lets go of the old nodes before they are replaced.
    m_proxy->setSourceModel(nullptr);
    ZNoteStore::getSuperTag()->clearChild();
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        // A store that is not loaded gets no row in the tree.
        if (store && store->isLoaded())
            store->initTagTree();
    }
    // The model is reloaded while the proxy is detached, so the proxy builds its mapping only from
    // the finished tree.
    m_model->reload();
    m_proxy->setSourceModel(m_model);
    m_tree->setModel(m_proxy);
    // Depth 0 opens the store rows, so top-level tags show and deeper ones stay closed.
    m_tree->expandToDepth(0);
    m_tree->setUpdatesEnabled(true);
    // A successful add leaves this flag up; a rebuild lowers it, and tag notices count again.
    m_adding = false;
}

// The zero timer fires once control is back in the event loop. Five notices in one go raise the
// flag once, start one timer and cause one rebuild. The delay also keeps nodes from being replaced
// under a slot that is still using them.
void ZTagView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            onRefreshAction();
    });
}

// Which store or tag changed does not matter, as the whole tree is rebuilt. While a tag is being
// added the notice is dropped, because a rebuild would take away the row whose name is being
// typed.
void ZTagView::onTagChanged(ZNoteStore*, ZNoteTag*)
{
    if (m_adding)
        return;
    scheduleRebuild();
}

// Reads no stored state; it just opens the store rows.
void ZTagView::loadTreeViewExpandState() { m_tree->expandToDepth(0); }

// The key comes without the "Settings/" group that the settings file puts before it. Only the
// exact text "true" switches the counts on. The reset makes the tree draw afresh, and open rows
// close.
void ZTagView::onSettingChanged(const QString& key, const QString& value)
{
    if (key != QLatin1String("treeview.showTagNoteNum"))
        return;
    m_model->setShowNoteNum(value == QLatin1String("true"));
    m_tree->reset();
}

// Numbers other than 0 leave the filter alone and are only passed on by the signal.
void ZTagView::onToolBtnClicked(int n)
{
    // Only the first button exists: it shows every tag.
    if (n == 0)
        m_proxy->setFilterRegularExpression(QRegularExpression(QString(), QRegularExpression::CaseInsensitiveOption));
    emit toolBtnClicked(n);
}

void ZTagView::onSortIndexChanged(int) {}

void ZTagView::onBrowseJustTagAction() {}

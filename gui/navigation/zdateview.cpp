/*
 * Shows the creation-date tree in a panel with a tool bar and passes on the notes of the row the
 * user clicks. Data goes from the session's stores through the date model and a sorting proxy to
 * the tree; a click goes back through the proxy to the node, whose store is then asked for the
 * notes of that period. Rebuilds run through onRefreshAction, whether they come from the tool bar,
 * F5, the timer, a store change or showing the view, and carry the expanded rows over by key,
 * because the nodes themselves are replaced.
 */
#include "zdateview.h"

#include "zappsettings.h"
#include "zdateitem.h"
#include "zdatetreemodel.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zhtmllabeldelegate.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znavtoolbar.h"
#include "znotegui.h"
#include "znotestore.h"
#include "zsettingbroker.h"
#include "ztreeview.h"
#include "zutils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSettings>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// In milliseconds: one minute between automatic rebuilds.
const int kRefreshInterval = 60000;
const char kShowNum[] = "treeview.showDateNoteNum";
const char kAutoRefresh[] = "treeview.autorefreshdate";

// The key a node keeps across rebuilds: its store and its period.
QString nodeKey(ZDateItem* item)
{
    // Node pointers do not survive a rebuild, but this key does: the store file's full name, a bar
    // and the uid, such as 2012-03 for a month and nothing for a store node. Without a store the
    // key is empty.
    ZNoteStore* store = item ? item->store() : nullptr;
    return store ? store->getStoreFileFullName() + QLatin1Char('|') + item->getUid() : QString();
}
}

ZDateView::ZDateView(QWidget* parent)
    : QFrame(parent), m_timer(new QTimer)
{
    initGui();
}

ZDateView::~ZDateView()
{
    if (m_innerLayout) {
        clearLayout(m_innerLayout, true);
        delete m_innerLayout;
    }
    // The timer was made without a parent, so it is released here.
    delete m_timer;
}

void ZDateView::clearLayout(QLayout* layout, bool deleteWidgets)
{
    ZUtils::clearLayout(layout, deleteWidgets ? ZUtils::DeleteWidgets : ZUtils::KeepWidgets);
}

// Keeps the action in m_actions, where action() finds it by its text. The slot hangs on triggered,
// which a user's click sends and setChecked does not.
QAction* ZDateView::addAction(const QString& icon, const QString& text, void (ZDateView::*slot)(), bool checkable)
{
    QAction* act = ZUtils::newAction(text, icon, this);
    act->setCheckable(checkable);
    connect(act, &QAction::triggered, this, slot);
    m_actions << act;
    return act;
}

QList<QToolButton*> ZDateView::toolButtons() const { return m_toolBar->buttons(); }

QAction* ZDateView::action(const QString& text) const
{
    return ZUtils::actionByText(m_actions, text);
}

void ZDateView::initGui()
{
    setObjectName(QStringLiteral("tagView"));
    m_actRefresh = addAction(QStringLiteral("refresh"), tr("Refresh"), &ZDateView::onRefreshAction, false);
    m_actSelectNotes = addAction(QStringLiteral("select"), tr("Select Notes"), &ZDateView::onSelectNotesAction, false);
    m_actAutoRefresh = addAction(QString(), tr("Auto Refresh"), &ZDateView::onAutoRefreshAction, true);
    m_actSortByNoteNum = addAction(QString(), tr("Sort By Note Num"), &ZDateView::onActionSortByNoteNum, true);
    m_actShowNoteNum = addAction(QString(), tr("Show Note Num"), &ZDateView::onTagShowNum, true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("tagViewFrame"));
    outer->addWidget(frame);
    m_innerLayout = new QVBoxLayout(frame);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->setSpacing(0);
    m_innerLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_toolBar = new ZNavToolBar(frame);
    m_toolBar->addActionButton(m_actSelectNotes);
    m_toolBar->addActionButton(m_actRefresh);
    m_toolBar->addMenuButton(QStringLiteral("preferences"), QString(),
                             {m_actAutoRefresh, m_actShowNoteNum, m_actSortByNoteNum})
        ->setToolTip(tr("View Style"));
    m_toolBar->addStretch();
    m_innerLayout->addWidget(m_toolBar);

    m_model = new ZDateTreeModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_delegate = new ZHtmlLabelDelegate(this);
    m_tree = new ZTreeView(frame);
    m_tree->setObjectName(QStringLiteral("dateTree"));
    m_tree->setItemDelegate(m_delegate);
    m_tree->setModel(m_proxy);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->hide();
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setAnimated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setOwnKeys({Qt::Key_F5});
    m_innerLayout->addWidget(m_tree);
    connect(m_tree, &ZTreeView::keyPressed, this, &ZDateView::onTreeKeyPressed);
    connect(m_tree, &ZTreeView::mouseSingleClicked, this, &ZDateView::onTreeMouseReleased);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &ZDateView::onListContextMenuReq);
    connect(m_tree, &ZTreeView::mouseDoubleClicked, this, &ZDateView::onTagListDoubleClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZDateView::onListContextMenuReq);

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const bool showNum = settings.value(QLatin1String(kShowNum), false).toBool();
    const bool autoRefresh = settings.value(QLatin1String(kAutoRefresh), false).toBool();
    settings.endGroup();
    m_model->setShowNoteNum(showNum);
    // Ticking the entries here runs none of their slots, so restoring the stored state writes
    // nothing back.
    m_actShowNoteNum->setChecked(showNum);
    m_actAutoRefresh->setChecked(autoRefresh);

    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this, &ZDateView::onSettingChanged);
    connect(m_timer, &QTimer::timeout, this, &ZDateView::onRefreshAction);
    m_timer->setInterval(kRefreshInterval);
    // A stored Auto Refresh runs from the start, as the checked entry says.
    if (autoRefresh)
        m_timer->start();
}

void ZDateView::writeSetting(const QString& key, bool value)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Stored as text, which the toBool in initGui reads back; the "Settings/" prefix is the group
    // opened there.
    settings.setValue(QStringLiteral("Settings/") + key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void ZDateView::onLazyLoadView() { onRefreshAction(); }

// Before the start-up has built the tree, its build shows every store.
void ZDateView::onStoresChanged()
{
    if (m_built)
        onRefreshAction();
}

// Walks the open rows from the top level, which the invalid index stands for. Rows under a folded
// one are not looked at, so a month left open inside a folded year is not remembered.
QStringList ZDateView::expandedUids() const
{
    QStringList keys;
    QModelIndexList parents{QModelIndex()};
    while (!parents.isEmpty()) {
        const QModelIndex parent = parents.takeLast();
        for (int row = 0; row < m_proxy->rowCount(parent); ++row) {
            const QModelIndex index = m_proxy->index(row, 0, parent);
            if (!m_tree->isExpanded(index))
                continue;
            keys << nodeKey(zExactPointer<ZDateItem>(index.data(ZItemRole)));
            parents << index;
        }
    }
    return keys;
}

// Goes down only through rows whose key is wanted. The list from expandedUids holds the rows above
// an open row too, so a kept row can be reached from the top; keys of vanished rows match nothing.
void ZDateView::expandUids(const QStringList& keys)
{
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    QModelIndexList parents{QModelIndex()};
    while (!parents.isEmpty()) {
        const QModelIndex parent = parents.takeLast();
        for (int row = 0; row < m_proxy->rowCount(parent); ++row) {
            const QModelIndex index = m_proxy->index(row, 0, parent);
            if (!wanted.contains(nodeKey(zExactPointer<ZDateItem>(index.data(ZItemRole)))))
                continue;
            m_tree->expand(index);
            parents << index;
        }
    }
}

// Rebuilds the tree; rows the user had opened that still exist stay open.
void ZDateView::onRefreshAction()
{
    // The keys have to be read first, while the old nodes and the tree's expansion still exist.
    // Before the first build there is nothing to keep.
    const QStringList kept = m_built ? expandedUids() : QStringList();
    m_tree->setUpdatesEnabled(false);
    // initTree replaces the nodes without telling anyone, so the proxy is taken off the model
    // meanwhile; left attached, it would go on using indexes to released nodes.
    m_proxy->setSourceModel(nullptr);
    m_model->initTree();
    m_proxy->setSourceModel(m_model);
    m_tree->setModel(m_proxy);
    // Depth 1 opens stores and years, so months show; the kept keys then open the months the user
    // had opened.
    m_tree->expandToDepth(1);
    expandUids(kept);
    m_tree->setUpdatesEnabled(true);
    m_built = true;
}

ZDateItem* ZDateView::currentItem() const
{
    const QModelIndex index = m_tree->selectionModel() ? m_tree->selectionModel()->currentIndex() : QModelIndex();
    return zExactPointer<ZDateItem>(m_proxy->mapToSource(index).data(ZItemRole));
}

QList<ZNote*> ZDateView::notesOf(ZDateItem* item)
{
    // The node holds a guarded pointer, which turns null when the store is deleted, so a row that
    // outlives its store until the next refresh yields no notes.
    ZNoteStore* store = item ? item->store() : nullptr;
    if (!store || !store->isLoaded())
        return QList<ZNote*>();
    // A store node stands for all its notes; any other node must name a
    // period, whatever a store's counters held.
    const bool storeNode = item->parentItem() && !item->parentItem()->parentItem();
    // Takes "2012", "2012-03" and "2012-03-05", but not "2012-3" or an empty uid; passed on, an
    // empty uid would ask for the same as a whole store does.
    static const QRegularExpression period(QStringLiteral("^\\d{4}(-\\d{2}(-\\d{2})?)?$"));
    const QString uid = storeNode ? QString() : item->getUid();
    if (!storeNode && !period.match(uid).hasMatch())
        return QList<ZNote*>();
    return store->fetchNotesCreatedWithPrefix(uid);
}

// Serves single and double clicks alike. A row without notes sends nothing, rather than an empty
// list.
void ZDateView::onTreeMouseReleased()
{
    ZDateItem* item = currentItem();
    if (!item) {
        ZLOG_WARN() << "ZDateView invalide selection";
        return;
    }
    if (!m_mainGui)
        return;
    const QList<ZNote*> notes = notesOf(item);
    if (!notes.isEmpty())
        emit noteListBrowse(notes);
}

void ZDateView::onSelectNotesAction()
{
    ZDateItem* item = currentItem();
    if (!item || !m_mainGui)
        return;
    const QList<ZNote*> notes = notesOf(item);
    if (!notes.isEmpty())
        m_mainGui->add2PoolList(notes);
}

// The model only changes a flag and sends no signal, so the tree is reset to read the labels
// again. The reset also folds the rows, hence the stores are opened afterwards.
void ZDateView::onTagShowNum()
{
    m_model->setShowNoteNum(m_actShowNoteNum->isChecked());
    m_tree->reset();
    m_tree->expandToDepth(0);
    writeSetting(QLatin1String(kShowNum), m_actShowNoteNum->isChecked());
}

void ZDateView::onAutoRefreshAction()
{
    if (m_actAutoRefresh->isChecked())
        m_timer->start();
    else
        m_timer->stop();
    writeSetting(QLatin1String(kAutoRefresh), m_actAutoRefresh->isChecked());
}

void ZDateView::onActionAutoTagGroup() {}

void ZDateView::onActionSortByNoteNum()
{
    if (m_actSortByNoteNum->isChecked()) {
        // Sorts the rows under each parent by their bare count, highest first: the year with the
        // most notes leads its store, whatever its date.
        m_proxy->setSortRole(ZNoteNumRole);
        m_proxy->sort(0, Qt::DescendingOrder);
    } else {
        m_proxy->setSortRole(Qt::DisplayRole);
    }
}

void ZDateView::onSettingChanged(const QString& key, const QString& value)
{
    if (key != QLatin1String(kShowNum))
        return;
    // Text other than "true" hides the counts. Nothing is written here, so an announced change is
    // not stored a second time.
    m_model->setShowNoteNum(value == QLatin1String("true"));
    m_tree->reset();
}

void ZDateView::loadTreeViewExpandState() { m_tree->expandToDepth(0); }

void ZDateView::onTreeKeyPressed(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        event->accept();
        onRefreshAction();
    }
}

// The caller releases the menu. The actions are shared with the tool bar and outlive it, since a
// menu does not own actions added this way.
QMenu* ZDateView::buildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->addAction(m_actSelectNotes);
    menu->addSeparator();
    menu->addAction(m_actRefresh);
    return menu;
}

void ZDateView::onListContextMenuReq(const QPoint& pos)
{
    QScopedPointer<QMenu> menu(buildContextMenu());
    ZDialogProvider::instance()->execMenu(menu.data(), mapToGlobal(pos));
}

void ZDateView::onTagListDoubleClicked(QMouseEvent*) { onTreeMouseReleased(); }

void ZDateView::onSortIndexChanged(int) {}

void ZDateView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The last rebuild may be up to a minute old, so with Auto Refresh on, showing the view brings
    // the tree up to date without waiting for the timer.
    if (m_actAutoRefresh && m_actAutoRefresh->isChecked())
        onRefreshAction();
}

// ZObjectPool: the panel, collecting notes, the row of tiles and removing.
#include "zobjectpool.h"

#include "zappsettings.h"
#include "zcurrentnote.h"
#include "zmenuview.h"
#include "znotecelldelegate.h"
#include "znote.h"
#include "znotepreview.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zthingmenuviewmodel.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

int ZObjectPool::tileBlock = 60;

namespace {
// Set on a tile that shows its note's look (one added by itself).
const char kStyledTile[] = "styledTile";
}

ZObjectPool::ZObjectPool(QWidget* parent)
    : QDockWidget(parent, Qt::WindowFlags())
{
    setWindowTitle(tr("Object Pool"));
    initGui();
}

ZObjectPool::~ZObjectPool() = default;

void ZObjectPool::initGui()
{
    setObjectName(QStringLiteral("tolvarnoteObjectPool"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(120);
    layout()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFloating(false);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    QFrame* frame = new QFrame(this);
    frame->setLineWidth(1);
    frame->setMidLineWidth(1);
    QVBoxLayout* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    setWidget(frame);

    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(QStringLiteral("poolToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    setTitleBarWidget(m_toolBar);

    const auto action = [this](const char* icon, const QString& tip, const char* slot) {
        QAction* a = new QAction(QIcon::fromTheme(QLatin1String(icon)), QString(), this);
        a->setToolTip(tip);
        connect(a, SIGNAL(triggered()), this, slot);
        m_toolBar->addAction(a);
        m_toolActions.append(a);
        return a;
    };
    const auto menuButton = [this](const char* icon, const QString& tip, ZMenuView* menu) {
        QToolButton* button = new QToolButton(m_toolBar);
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolTip(tip);
        button->setText(tip);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(menu);
        // The button's place in the tool bar stands for it in the action list.
        QAction* place = m_toolBar->addWidget(button);
        place->setToolTip(tip);
        m_toolActions.append(place);
        return button;
    };
    const auto thingMenu = [this](const QString& title, ZThingMenuViewModel*& model, const char* slot) {
        ZMenuView* menu = new ZMenuView(title, this);
        model = new ZThingMenuViewModel(this);
        menu->setModel(model, false);
        connect(menu, SIGNAL(triggered(QModelIndex)), this, slot);
        return menu;
    };
    // The thingMenu lambda takes the model pointer by reference and so fills the member itself.
    // The menus must exist before the menuButton calls below, which hand the stored pointers to
    // the buttons.
    m_tagMenu = thingMenu(tr("Add Tag"), m_tagModel, SLOT(onTagMenuTriggered(QModelIndex)));
    m_deTagMenu = thingMenu(tr("Remove Tag"), m_deTagModel, SLOT(onDeTagMenuTriggered(QModelIndex)));
    m_categoryMenu = thingMenu(tr("Move to Category"), m_categoryModel, SLOT(onCatalogMenuTriggered(QModelIndex)));
    // The tags the pooled notes carry are read as the menu opens, not on
    // every add (a query per pooled note); the list is in place before the
    // menu fills itself from it.
    disconnect(m_deTagMenu, &QMenu::aboutToShow, m_deTagMenu, &ZMenuView::showMenu);
    connect(m_deTagMenu, &QMenu::aboutToShow, this, &ZObjectPool::updateDeTagList);
    connect(m_deTagMenu, &QMenu::aboutToShow, m_deTagMenu, &ZMenuView::showMenu);

    // The calls from here on fix the positions in m_toolActions that setActionsEnabled addresses
    // by number: 0 is Remove Selected, 1 Empty, 6 Paste, 12 Apply Script, 13 Empty & Hide and 14
    // the settings button. Separators and the spacer are not appended and take no number. An
    // action put in between shifts the ranges 0 to 12 and 1 to 12 used further down.
    m_actRemoveSelected = action("editor-delete", tr("Remove Selected Object"), SLOT(onRemoveFromPoolAction()));
    action("empty", tr("Empty"), SLOT(onClearPoolAction()));
    action("document-save", tr("Save This List"), SLOT(onSavePoolAction()));
    m_toolBar->addSeparator();
    menuButton("tags", tr("Add Tag"), m_tagMenu);
    menuButton("detag", tr("Remove Tag"), m_deTagMenu);
    action("favorite", tr("Add To Favorite"), SLOT(onAddFavoriteAction()));
    m_toolBar->addSeparator();
    m_actPaste = action("paste", tr("Paste To Current Category"), SLOT(onPasteToCatalogAction()));
    menuButton("move", tr("Move to Category"), m_categoryMenu);
    action("document-link", tr("Link To Note"), SLOT(onLinkToNoteAction()));
    action("export", tr("Export Selected Notes"), SLOT(onExportAction()));
    action("trash", tr("Delete Note"), SLOT(onRemoveAllAction()));
    m_toolBar->addSeparator();
    action("run", tr("Apply Command"), SLOT(onApplayCmdAction()));
    action("scripts", tr("Apply Script"), SLOT(onApplayScriptAction()));
    m_toolBar->addSeparator();
    action("close", tr("Empty & Hide"), SLOT(onHidePoolAction()));
    QLabel* spacer = new QLabel(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);

    QMenu* settings = new QMenu(this);
    m_actAutoClear = settings->addAction(tr("Auto Clear"), this, &ZObjectPool::onAutoClearAction);
    m_actAutoClear->setToolTip(tr("Auto clear list after action"));
    m_actAutoClear->setCheckable(true);
    m_actAutoClose = settings->addAction(tr("Auto Close"), this, &ZObjectPool::onAutoCloseAction);
    m_actAutoClose->setToolTip(tr("Auto close panel after action"));
    m_actAutoClose->setCheckable(true);
    QToolButton* settingsButton = new QToolButton(m_toolBar);
    settingsButton->setObjectName(QStringLiteral("poolSettingsButton"));
    settingsButton->setIcon(QIcon::fromTheme(QStringLiteral("preferences")));
    settingsButton->setAutoRaise(true);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    settingsButton->setMenu(settings);
    m_toolActions.append(m_toolBar->addWidget(settingsButton));

    m_scroll = new QScrollArea(frame);
    m_scroll->setObjectName(QStringLiteral("poolScrollArea"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_row = new QGroupBox;
    m_row->setObjectName(QStringLiteral("poolRow"));
    m_row->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setAlignment(Qt::AlignLeft);
    m_scroll->setWidget(m_row);
    frameLayout->addWidget(m_scroll);
    // More tiles once the row is scrolled near its end.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // Within one viewport width of the end counts as near: with a maximum of 5000 and a
        // viewport 800 wide, tiles are made from a value of 4200 on.
        if (value >= bar->maximum() - m_scroll->viewport()->width())
            makeMoreTiles();
    });

    m_actRemoveSelected->setEnabled(false);
    connect(ZNoteSession::getInstance(), &ZNoteSession::tagSelected, this, &ZObjectPool::onTagSelected);

    QSettings file(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Settings"));
    // setChecked emits toggled but not triggered, and the slots hang on triggered, so loading the
    // stored values does not write them back.
    m_actAutoClear->setChecked(file.value(QStringLiteral("poollist.autoclear"), false).toBool());
    m_actAutoClose->setChecked(file.value(QStringLiteral("poollist.autoclose"), false).toBool());
    file.endGroup();
    hide();
}

// --- Collecting ---------------------------------------------------------------------

bool ZObjectPool::contains(ZNote* note) const
{
    // Members are keyed by address, and the guarded value tells a living note from a dead one. If
    // a new note gets the address of a destroyed one, the old QPointer is null, so the new note
    // counts as not pooled and can be added.
    const auto it = m_members.constFind(note);
    return it != m_members.constEnd() && !it.value().isNull();
}

QList<ZNote*> ZObjectPool::notes() const
{
    // Entries whose note was destroyed stay in m_list and are skipped here, so the result can be
    // shorter than m_list.
    QList<ZNote*> out;
    out.reserve(m_list.size());
    for (const Entry& entry : m_list) {
        if (entry.note)
            out.append(entry.note.data());
    }
    return out;
}

QList<ZThing*> ZObjectPool::getPoolList() const
{
    QList<ZThing*> out;
    for (ZNote* note : notes())
        out.append(note);
    return out;
}

void ZObjectPool::appendNote(ZNote* note)
{
    // Callers make sure the note is not null and not yet pooled. Store and uid are copied now
    // because they cannot be read from the note once it is gone, and followStoreRows needs both to
    // find its successor.
    Entry entry;
    entry.note = note;
    entry.key = note;
    entry.store = note->getStore();
    entry.uid = note->getUid();
    m_list.append(entry);
    m_members.insert(note, note);
}

void ZObjectPool::add2PoolList(ZThing* thing)
{
    ZNote* note = qobject_cast<ZNote*>(thing);
    if (!note || contains(note))
        return;
    appendNote(note);
    // The tile is made at once only when every earlier entry was already shown and the first block
    // is not full. With 5 of 5 shown, the append makes 6 entries and 5 == 6 - 1 holds; with 60
    // shown and a block of 60, the note waits for a scroll.
    if (m_shown == m_list.size() - 1 && m_shown < tileBlock) {
        makeTile(note, true);
        ++m_shown;
    }
    if (!isVisible())
        show();
    // Paste stands for the whole range 1 to 12, which is switched together. Remove Selected at 0
    // stays out because it depends on a selected tile.
    if (!m_actPaste->isEnabled())
        setActionsEnabled(1, 12, true);
    updateMenuView();
}

void ZObjectPool::add2PoolList(QList<ZNote*> list)
{
    for (ZNote* note : list) {
        if (note && !contains(note))
            appendNote(note);
    }
    // Fills the row up to one block and no further: 200 notes added to an empty pool make 60
    // tiles, while a row already scrolled to 120 gets none now. The panel is shown and the menus
    // are refreshed even when the list is empty.
    makeTiles(qMax(m_shown, tileBlock));
    if (!isVisible())
        show();
    if (!m_actPaste->isEnabled())
        setActionsEnabled(1, 12, true);
    updateMenuView();
}

void ZObjectPool::makeTiles(int count)
{
    // m_shown counts entries passed, not widgets: an entry whose note is gone moves it on without
    // a tile. A count beyond the list is cut to its size.
    const int upTo = count < 0 ? m_list.size() : qMin(count, m_list.size());
    for (; m_shown < upTo; ++m_shown) {
        if (ZNote* note = m_list.at(m_shown).note)
            makeTile(note, false);
    }
}

void ZObjectPool::makeMoreTiles()
{
    if (m_shown < m_list.size())
        makeTiles(m_shown + tileBlock);
}

ZNotePreview* ZObjectPool::makeTile(ZNote* note, bool styled)
{
    ZNotePreview* tile = new ZNotePreview(m_row);
    tile->setMinimumHeight(60);
    tile->setMinimumWidth(90);
    // The row's height at this moment sets the widest tile, with 90 as the floor: a height of 120
    // allows 240, a height of 30 still gives 90.
    tile->setMaximumWidth(qMax(90, m_row->height() * 2));
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    tile->setNote(note);
    m_rowLayout->addWidget(tile, 0);
    if (styled) {
        // The mark lets followStoreRows tell which tiles must get their look again when their note
        // is replaced.
        tile->setProperty(kStyledTile, true);
        styleTile(tile, note);
    }
    m_tiles.insert(note, tile);
    ++m_tilesMade;
    connect(tile, &ZNotePreview::noteDoubleClicked, this, &ZObjectPool::onRemoveObject);
    connect(tile, &ZNotePreview::noteSelectChanged, this, &ZObjectPool::onObjectSelectChanged);
    return tile;
}

void ZObjectPool::styleTile(ZNotePreview* tile, ZNote* note)
{
    // The same background as the note's cell in the list.
    const QString style = ZNoteCellDelegate::cellStyle(note);
    // An empty style clears the sheet, so a tile handed to another note does not keep the former
    // note's look.
    if (style.isEmpty()) {
        tile->setStyleSheet(QString());
        return;
    }
    tile->setStyleSheet(QStringLiteral("QFrame{ %1 } QLabel{background-color:transparent;"
                                       "background-image:url(null);} ")
                            .arg(style));
}

QList<ZNotePreview*> ZObjectPool::tiles() const
{
    // The layout is walked because m_tiles is a hash and has no row order.
    QList<ZNotePreview*> out;
    for (int i = 0; i < m_rowLayout->count(); ++i) {
        if (ZNotePreview* tile = qobject_cast<ZNotePreview*>(m_rowLayout->itemAt(i)->widget()))
            out.append(tile);
    }
    return out;
}

ZNotePreview* ZObjectPool::tileOf(ZThing* thing) const
{
    return m_tiles.value(qobject_cast<ZNote*>(thing));
}

void ZObjectPool::setActionsEnabled(int from, int to, bool enabled)
{
    for (int i = from; i <= to && i < m_toolActions.size(); ++i)
        m_toolActions.at(i)->setEnabled(enabled);
}

// --- Removing -----------------------------------------------------------------------

void ZObjectPool::dropTile(ZNote* note)
{
    // The note serves only as a key and is not read, so this works for one already destroyed.
    // Having no tile is normal for entries past m_shown.
    ZNotePreview* tile = m_tiles.take(note);
    if (!tile)
        return;
    m_rowLayout->removeWidget(tile);
    tile->hide();
    // The tile may be the sender of the double click being handled.
    tile->deleteLater();
}

void ZObjectPool::removeNote(ZNote* note)
{
    // The key is compared, not the guarded pointer, and the whole list is searched because a dead
    // entry and a later note can share an address. Going backwards keeps the indexes still to be
    // visited valid.
    for (int i = m_list.size() - 1; i >= 0; --i) {
        if (m_list.at(i).key == note)
            removeAt(i);
    }
    m_members.remove(note);
    dropTile(note);
}

void ZObjectPool::removeAt(int index)
{
    const Entry entry = m_list.takeAt(index);
    m_members.remove(entry.key);
    // Entries after the index move down by one, so m_shown must follow when a shown one goes:
    // removing entry 3 of 60 shown leaves 59. Otherwise the next makeTiles would start one entry
    // too far and leave a note without a tile.
    if (index < m_shown)
        --m_shown;
    dropTile(entry.key);
}

void ZObjectPool::onRemoveObject(ZThing* thing)
{
    ZNote* note = qobject_cast<ZNote*>(thing);
    if (!note || !m_members.contains(note))
        return;
    removeNote(note);
    if (notes().isEmpty())
        setActionsEnabled(0, 12, false);
}

void ZObjectPool::onObjectSelectChanged(ZThing* thing)
{
    Q_UNUSED(thing);
    if (m_actRemoveSelected->isEnabled())
        return;
    for (ZNotePreview* tile : qAsConst(m_tiles)) {
        if (tile->isSelected()) {
            m_actRemoveSelected->setEnabled(true);
            return;
        }
    }
}

void ZObjectPool::onRemoveFromPoolAction()
{
    // The selection is gathered first because removeNote takes tiles out of m_tiles, which must
    // not change while it is iterated.
    QList<ZNote*> selected;
    for (auto it = m_tiles.constBegin(); it != m_tiles.constEnd(); ++it) {
        if (it.value()->isSelected())
            selected.append(it.key());
    }
    for (ZNote* note : selected)
        removeNote(note);
}

void ZObjectPool::onClearPoolAction()
{
    for (ZNote* note : m_tiles.keys())
        dropTile(note);
    m_list.clear();
    m_members.clear();
    m_shown = 0;
    m_actRemoveSelected->setEnabled(false);
}

void ZObjectPool::onHidePoolAction()
{
    onClearPoolAction();
    hide();
}

void ZObjectPool::clearPoolList()
{
    m_list.clear();
    m_members.clear();
    m_tiles.clear();
    m_shown = 0;
    hide();
    // takeAt gives up the layout item but leaves its widget alive, so the two are disposed of
    // separately. m_tiles is already empty, so tileOf cannot return a widget that waits for
    // deletion.
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void ZObjectPool::removeStoreNotes(ZNoteStore* store)
{
    bool left = false;
    for (int i = m_list.size() - 1; i >= 0; --i) {
        const Entry& entry = m_list.at(i);
        // Notes already gone of no open store leave no entries behind either.
        const bool ofStore = entry.store == store || (entry.note && entry.note->getStore() == store);
        if (ofStore || (!entry.note && !entry.store)) {
            // left must be worked out before removeAt, as entry refers into the list and is
            // invalid afterwards.
            left = left || entry.note;
            removeAt(i);
        }
    }
    if (left && notes().isEmpty())
        setActionsEnabled(0, 12, false);
}

void ZObjectPool::followStoreRows(ZNoteStore* store)
{
    // A note that ZCurrentNote::of does not find leaves the pool, so nothing is looked up while
    // the database is closed.
    if (!store || !store->isDatabaseOpen())
        return;
    bool left = false;
    for (int i = m_list.size() - 1; i >= 0; --i) {
        Entry& entry = m_list[i];
        if (entry.store != store)
            continue;
        ZNote* held = entry.note;
        ZNote* stored = ZCurrentNote::of(store, held, entry.uid);
        if (stored == held)
            continue;
        // The entry goes when its uid has no note any more, or when the current object is already
        // pooled under another entry, which would make a duplicate.
        if (!stored || contains(stored)) {
            left = left || held;
            removeAt(i);
            continue;
        }
        // The old key is the only way to the tile, so both maps are cleared of it before the entry
        // takes the new one. The entry keeps its index and the widget its place in the row, so
        // m_shown does not change.
        m_members.remove(entry.key);
        ZNotePreview* tile = m_tiles.take(entry.key);
        entry.note = stored;
        entry.key = stored;
        m_members.insert(stored, stored);
        if (tile) {
            tile->setNote(stored);
            // A tile that has the note's look takes its look of now.
            if (tile->property(kStyledTile).toBool())
                styleTile(tile, stored);
            m_tiles.insert(stored, tile);
        }
    }
    if (left && notes().isEmpty())
        setActionsEnabled(0, 12, false);
}

void ZObjectPool::onTagListDoubleClicked(ZNoteTag* tag)
{
    Q_UNUSED(tag);
}

void ZObjectPool::onTagSelected(ZNoteTag* tag)
{
    // The pool is replaced, not extended. Without a tag or store the list is empty, and
    // add2PoolList still shows the panel that clearPoolList has just hidden.
    clearPoolList();
    ZNoteStore* store = tag ? tag->getStore() : nullptr;
    add2PoolList(store ? store->fetchNoteOfTagList(tag, 0) : QList<ZNote*>());
}

void ZObjectPool::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (m_mainGui)
        emit noteListBrowse(notes());
}

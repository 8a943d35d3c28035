/*
 * Shows the tags of one note as a flowing strip of buttons and lets the user add, remove, view and
 * preview them. A note arrives through onNoteChanged, and refreshTagView rebuilds the strip from
 * the note's store. Changes to tagging go to a store, whose signals, followed for each loaded
 * store, bring the strip up to date. The note's store and uid are kept beside its pointer, so that
 * the note can be found again after the store reloads its rows. An open input line lives in the
 * same layout as the buttons, so a rebuild removes it too.
 */
#include "ztageditor.h"

#include "zcurrentnote.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zextensionmanager.h"
#include "zflowlayout.h"
#include "zhtmlbutton.h"
#include "zhtmllabeldelegate.h"
#include "zitemroles.h"
#include "zlog.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "ztaglineedit.h"
#include "ztaglistmodel.h"
#include "zthingmenuviewmodel.h"
#include "zutils.h"
#include "zwritefailure.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

ZTagEditor::ZTagEditor(QWidget* parent)
    : QGroupBox(parent)
{
    zRegisterGuiMetaTypes();
    setObjectName(QStringLiteral("tagEditor"));
    setFlat(true);
    setTitle(tr("Tags"));
    m_flow = new ZFlowLayout(this, 4, 4, 4);

    // Slots are given by name so that one helper can wire them all. The actions belong to the
    // editor and can therefore appear in several menus.
    const auto make = [this](const QString& text, const char* slot, bool checkable) {
        QAction* action = new QAction(text, this);
        action->setCheckable(checkable);
        connect(action, SIGNAL(triggered()), this, slot);
        return action;
    };
    m_actView = make(tr("View"), SLOT(onTagViewAction()), false);
    m_actRemove = make(tr("Remove"), SLOT(onTagDeleteAction()), false);
    m_actAddTag = make(tr("Add Tag"), SLOT(onAddMoreTagAction()), false);
    m_actIconText = make(tr("Icon and Text"), SLOT(onTagIconTextAction()), true);
    m_actIconText->setChecked(true);
    m_actIconOnly = make(tr("Icon Only"), SLOT(onTagIconOnlyAction()), true);
    m_actTextOnly = make(tr("Text Only"), SLOT(onTagTextOnlyAction()), true);
    m_actNotePreview = make(tr("Enable NotePreview"), SLOT(onTagNotePreviewAction()), true);

    m_menu = new QMenu(this);
    m_tagModel = new ZThingMenuViewModel(this);
    m_tagMenu = new ZMenuView(tr("Add Tag"), this);
    m_tagMenu->setModel(m_tagModel, false);
    connect(m_tagMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZTagEditor::onTagMenuTriggered);
    // The button has no parent and is not placed in the layout; it serves as the owner of the
    // style menu that styleMenu() hands out, and the destructor deletes it.
    m_styleButton = new QToolButton;
    QMenu* styles = new QMenu(m_styleButton);
    styles->addActions({m_actIconText, m_actIconOnly, m_actTextOnly, m_actNotePreview});
    styles->addSeparator();
    m_styleButton->setMenu(styles);
    m_delegate = new ZHtmlLabelDelegate(this);
    m_listModel = new ZTagListModel(this);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZTagEditor::onContextMenuRequested);
    connect(this, &ZTagEditor::onTagChanged, this, &ZTagEditor::refreshTagView);
    ZNoteSession* session = ZNoteSession::getInstance();
    // Stores already open are followed now, later ones when the session reports them.
    for (ZNoteStore* store : session->storeList)
        followStore(store);
    connect(session, &ZNoteSession::storeLoaded, this, &ZTagEditor::followStore);
}

void ZTagEditor::followStore(ZNoteStore* store)
{
    if (!store)
        return;
    // The unique connections keep a store that is reported twice from calling the slots twice.
    connect(store, &ZNoteStore::taggedAdded, this, &ZTagEditor::onTagAdded, Qt::UniqueConnection);
    connect(store, &ZNoteStore::taggedDeleted, this, &ZTagEditor::onTagDeleted, Qt::UniqueConnection);
    connect(store, &ZNoteStore::noteDeleted, this, &ZTagEditor::onNoteDeleted, Qt::UniqueConnection);
    connect(store, &ZNoteStore::categoriesReloaded, this, &ZTagEditor::onStoreRowsReloaded, Qt::UniqueConnection);
}

ZTagEditor::~ZTagEditor()
{
    // Takes the style menu with it, as its child; the actions in that menu belong to the editor.
    delete m_styleButton;
}

QMenu* ZTagEditor::styleMenu() const
{
    return m_styleButton->menu();
}

void ZTagEditor::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
}

void ZTagEditor::clearLayout(QLayout* layout, bool deleteWidgets)
{
    // Deletion is deferred because a rebuild can be set off by a signal of the very button being
    // removed, for example through its context menu.
    ZUtils::clearLayout(layout, deleteWidgets ? ZUtils::DeleteWidgetsLater : ZUtils::KeepWidgets);
}

ZNoteTag* ZTagEditor::tagOf(const QVariant& data)
{
    return zExactPointer<ZNoteTag>(data);
}

// --- The buttons ----------------------------------------------------------------------

void ZTagEditor::onNoteChanged(ZNote* note)
{
    // Null leaves the present note on show; clearNote is the way to empty the strip.
    if (!note)
        return;
    m_note = note;
    m_noteStore = note->getStore();
    m_noteUid = note->getUid();
    refreshTagView();
}

void ZTagEditor::clearNote()
{
    m_note = nullptr;
    m_noteStore = nullptr;
    m_noteUid.clear();
    refreshTagView();
}

void ZTagEditor::onStoreRowsReloaded(ZNoteStore* store)
{
    if (!store || store != m_noteStore)
        return;
    // The work waits for the next turn of the event loop, and the store may be gone by then; the
    // guarded pointer then turns null and followStoreRows returns at once. With the editor as
    // context, the timer call is dropped if the editor dies first.
    QPointer<ZNoteStore> reloaded(store);
    QTimer::singleShot(0, this, [this, reloaded] { followStoreRows(reloaded); });
}

void ZTagEditor::followStoreRows(ZNoteStore* store)
{
    if (!store || store != m_noteStore || m_noteUid.isEmpty() || !store->isDatabaseOpen())
        return;
    ZNote* held = m_note;
    // The reload may have replaced the note's object, so it is looked up again by its uid.
    ZNote* stored = ZCurrentNote::of(store, held, m_noteUid);
    if (!stored) {
        // While a tag is being typed the strip stays, since clearing it would take the input line
        // and its text away.
        if (!m_tagLine)
            clearNote();
        return;
    }
    // The pointer is renewed even if the line is open, so that the commit tags the present object;
    // just the rebuild is skipped.
    m_note = stored;
    if (m_tagLine)
        return;
    QList<ZNoteTag*> shown;
    for (ZHtmlButton* button : qAsConst(m_buttons))
        shown << tagOf(button->userData);
    // Tags are compared by pointer and order. Buttons for a, b against a list a, b leave the strip
    // alone, while b, a or a new object for a rebuilds it. A name changed within the same tag
    // object is not noticed here.
    if (stored != held || shown != store->getNoteTagList(stored))
        refreshTagView();
}

void ZTagEditor::refreshTagView()
{
    // Clearing comes before the store is tested, so without a note or store the strip ends up
    // empty.
    clearLayout(m_flow, true);
    m_buttons.clear();
    ZNoteStore* store = m_note ? m_note->getStore() : nullptr;
    if (!store)
        return;
    for (ZNoteTag* tag : store->getNoteTagList(m_note)) {
        if (!tag)
            continue;
        ZHtmlButton* button = new ZHtmlButton(this);
        button->setHtml(tag->getStyle(QStringLiteral("tag_display_style")).arg(tag->getName().toHtmlEscaped()));
        button->setIconStr(tag->getIcon());
        // The mode is copied into the button, so a later change of m_displayStyle needs a rebuild
        // to show.
        button->showMode = m_displayStyle;
        // The tag travels with the button; the context menu, double click and preview all get it
        // from here.
        button->userData = QVariant::fromValue(tag);
        m_flow->addWidget(button);
        m_buttons.append(button);
        connect(button, &ZHtmlButton::zcontextMenuRequested, this, &ZTagEditor::onTagContextMenuRequested);
        connect(button, &ZHtmlButton::btnDoubleClicked, this, &ZTagEditor::onTagBtnDoubleClicked);
        connect(button, &QPushButton::pressed, this, &ZTagEditor::onTagBtnClicked);
    }
}

// --- Menus ----------------------------------------------------------------------------

QMenu* ZTagEditor::fillMenu(const QVariant& data)
{
    // One menu is refilled for both uses: with valid data it is a tag's menu, without it the
    // strip's own. Clearing deletes the separators, which the menu owns, but not the actions,
    // which the editor owns.
    m_menu->clear();
    if (data.isValid()) {
        // Both actions must carry the tag before the menu opens, because their slots read it from
        // the sending action.
        m_actView->setData(data);
        m_actRemove->setData(data);
        m_menu->addAction(m_actView);
        m_menu->addSeparator();
        m_menu->addAction(m_actRemove);
    } else {
        m_menu->addAction(m_actAddTag);
        m_menu->addSeparator();
        m_menu->addActions({m_actIconText, m_actIconOnly, m_actTextOnly});
        m_menu->addSeparator();
        m_menu->addAction(m_actNotePreview);
    }
    return m_menu;
}

void ZTagEditor::onContextMenuRequested(const QPoint& pos)
{
    Q_UNUSED(pos);
    QWidget* focus = QApplication::focusWidget();
    // No strip menu opens while a tag button has the focus, or when no widget of the application
    // has it.
    if (!focus || qobject_cast<ZHtmlButton*>(focus))
        return;
    ZDialogProvider::instance()->execMenu(fillMenu(), QCursor::pos());
}

void ZTagEditor::onTagContextMenuRequested(const QPoint& pos, const QVariant& data)
{
    Q_UNUSED(pos);
    // Shifted so that the menu opens under the pointer: with the cursor at 200, 150 its corner
    // lies at 190, 140.
    ZDialogProvider::instance()->execMenu(fillMenu(data), QCursor::pos() - QPoint(10, 10));
}

// --- Adding, removing, viewing ------------------------------------------------------

void ZTagEditor::addTag(ZNoteTag* tag)
{
    // Links the tag through the note's store. The strip is not rebuilt here; that is left to
    // onTagAdded when the store reports the link.
    if (!m_note || !tag)
        return;
    ZNoteStore* store = m_note->getStore();
    if (!store) {
        ZLOG_WARN() << "no store for ZNoteTag";
        return;
    }
    if (!store->tagNote(m_note, tag))
        ZWriteFailure::tell(this, tr("Add Tag"),
                            tr("\"%1\" could not be tagged \"%2\".").arg(m_note->getName(), tag->getName()));
}

void ZTagEditor::onTagListDoubleClicked(ZNoteTag* tag)
{
    addTag(tag);
}

void ZTagEditor::onTagMenuTriggered(const QModelIndex& index)
{
    // The menu deals in general things; one that is no tag becomes null in the cast, and addTag
    // ignores it.
    addTag(qobject_cast<ZNoteTag*>(zExactPointer<ZThing>(m_tagModel->data(index, ZItemRole))));
}

void ZTagEditor::addTagLine(int maxWidth)
{
    // One input line at a time; asking again leaves the open one as it is.
    if (m_tagLine)
        return;
    ZTagLineEdit* line = new ZTagLineEdit(this);
    line->setObjectName(QStringLiteral("tagLine"));
    // A width of 0 means no limit.
    if (maxWidth > 0)
        line->setMaximumWidth(maxWidth);
    m_flow->addWidget(line);
    m_tagLine = line;
    connect(line, &ZTagLineEdit::commitTxt, this, &ZTagEditor::onTagEditCommit);
    QWidget* before = QApplication::focusWidget();
    // Read before the line takes the focus. A widget inside the editor is not remembered, since a
    // rebuild may delete it.
    m_keysBeforeLine = before && before != this && !isAncestorOf(before) ? before : nullptr;
    line->setFocus(Qt::OtherFocusReason);
}

void ZTagEditor::onAddMoreTagAction()
{
    addTagLine(90);
}

void ZTagEditor::onAddTagAction()
{
    addTagLine(0);
}

// The tag is found or made in the shown note's own store, so that a note is
// never linked to another store's tag; the current store serves only while
// no note is shown.
void ZTagEditor::onTagEditCommit(const QString& text)
{
    // Blank input does nothing and leaves the line open.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return;
    // Given with Return, the line still has the keyboard; left for
    // somewhere else, the keyboard is there already.
    auto* line = qobject_cast<ZTagLineEdit*>(sender());
    // Has to be asked now: hiding the line below takes its focus, and the answer would then be no.
    const bool byReturn = line && line->hasFocus();
    const QPointer<QWidget> back = m_keysBeforeLine;
    ZNoteStore* store = m_note && m_note->getStore() ? m_note->getStore()
                                                     : ZNoteSession::getInstance()->getCurrStore();
    if (!store)
        return;
    ZNoteTag* tag = nullptr;
    for (ZNoteTag* candidate : store->fetchTagList()) {
        // The match is exact, so "Home" and "home" are two tags; the first match in the store's
        // list is taken.
        if (candidate && candidate->getName() == name) {
            tag = candidate;
            break;
        }
    }
    if (!tag) {
        tag = new ZNoteTag;
        tag->setName(name);
        tag->setFlag(0);
        tag->setStore(store);
        if (!store->saveTag(tag)) {
            // A tag the store refused is still owned here and has to be deleted.
            delete tag;
            ZWriteFailure::tell(this, tr("Add Tag"), tr("The tag \"%1\" could not be made.").arg(name));
            return;
        }
    }
    // The typed name stays in its line until the note carries the tag.
    if (m_note && !store->tagNote(m_note, tag)) {
        ZWriteFailure::tell(this, tr("Add Tag"),
                            tr("\"%1\" could not be tagged \"%2\".").arg(m_note->getName(), name));
        return;
    }
    // Reached when the note was tagged, or when no note is shown and finding or making the tag was
    // enough. The line is hidden at once but deleted later, as this slot runs inside its own
    // signal.
    if (line) {
        m_flow->removeWidget(line);
        line->hide();
        line->deleteLater();
    }
    // The keyboard goes back to the text the user was writing, so that the
    // words typed next reach the note.
    if (byReturn && back && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
}

void ZTagEditor::onTagDeleteAction()
{
    QAction* action = qobject_cast<QAction*>(sender());
    // Without a sending action the variant is invalid, the tag is null and nothing happens.
    ZNoteTag* tag = tagOf(action ? action->data() : QVariant());
    if (!tag || !m_note || !tag->getStore())
        return;
    if (!tag->getStore()->detagNote(m_note, tag)) {
        ZWriteFailure::tell(this, tr("Remove Tag"),
                            tr("The tag \"%1\" could not be taken off \"%2\".").arg(tag->getName(), m_note->getName()));
        return;
    }
    // Connected to refreshTagView in the constructor, so the button disappears at once.
    emit onTagChanged();
}

void ZTagEditor::onTagViewAction()
{
    QAction* action = qobject_cast<QAction*>(sender());
    // Viewing from the menu takes the same path as a double click; invalid data is turned away
    // there.
    onTagBtnDoubleClicked(action ? action->data() : QVariant());
}

void ZTagEditor::onTagBtnDoubleClicked(const QVariant& data)
{
    if (!tagOf(data))
        return;
    QMap<QString, QVariant> params;
    // The variant is passed on as it came, still holding the tag pointer.
    params.insert(QStringLiteral("thing"), data);
    ZExtensionManager::getInstance()->sendMessage2Main(QStringLiteral("zthingSelected"), params);
}

void ZTagEditor::onTagBtnClicked()
{
    // A press does nothing unless note preview is switched on.
    if (!m_notePreview)
        return;
    ZHtmlButton* button = qobject_cast<ZHtmlButton*>(sender());
    if (ZNoteTag* tag = tagOf(button ? button->userData : QVariant()))
        ZNoteSession::getInstance()->notifyTagSelected(tag);
}

// --- Display modes ----------------------------------------------------------------------

void ZTagEditor::setDisplay(int style, QAction* checked)
{
    // Set before the rebuild, because the new buttons copy it.
    m_displayStyle = style;
    refreshTagView();
    for (QAction* action : {m_actIconText, m_actIconOnly, m_actTextOnly})
        action->setChecked(action == checked);
}

void ZTagEditor::onTagIconTextAction()
{
    setDisplay(ZHtmlButton::IconAndText, m_actIconText);
}

void ZTagEditor::onTagIconOnlyAction()
{
    setDisplay(ZHtmlButton::IconOnly, m_actIconOnly);
}

void ZTagEditor::onTagTextOnlyAction()
{
    setDisplay(ZHtmlButton::TextOnly, m_actTextOnly);
}

void ZTagEditor::onTagNotePreviewAction()
{
    // A checkable action has already toggled when triggered arrives, so this is the new state.
    m_notePreview = m_actNotePreview->isChecked();
    refreshTagView();
}

// --- Following the stores ---------------------------------------------------------------

void ZTagEditor::onTagAdded(const QString& tagUid, const QString& noteUid)
{
    Q_UNUSED(noteUid);
    ZNoteStore* store = m_note ? m_note->getStore() : nullptr;
    if (!store)
        return;
    // The shown note's list decides, not the note uid: if another note gets a tag that the shown
    // one also has, the strip is rebuilt with the same tags, which costs a little but changes
    // nothing.
    for (ZNoteTag* tag : store->getNoteTagList(m_note)) {
        if (tag && tag->getUid() == tagUid) {
            refreshTagView();
            return;
        }
    }
}

void ZTagEditor::onNoteDeleted(ZNoteStore* store, const QString& noteUid)
{
    // A note object already released shows nothing either.
    if (m_note && (m_note->getStore() != store || m_note->getUid() != noteUid))
        return;
    // Reached for the shown note, or with no note object left; in the second case leftover buttons
    // are the sign that the strip still needs clearing.
    if (m_note || !m_buttons.isEmpty())
        clearNote();
}

void ZTagEditor::onTagDeleted(const QString& tagUid, const QString& noteUid)
{
    Q_UNUSED(noteUid);
    if (!m_note || !m_note->getStore())
        return;
    // Looks through the buttons, not the store's list, from which a removed tag may already be
    // missing. With buttons a and b, removing b finds it here and the rebuild then shows what the
    // store still lists.
    for (ZHtmlButton* button : qAsConst(m_buttons)) {
        ZNoteTag* tag = tagOf(button->userData);
        if (tag && tag->getUid() == tagUid) {
            refreshTagView();
            return;
        }
    }
}

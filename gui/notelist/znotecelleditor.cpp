#include "znotecelleditor.h"

#include "tolvareditorabs.h"
#include "tolvarhtmleditor.h"
#include "tolvartexteditor.h"
#include "zappsettings.h"
#include "zcurrentnote.h"
#include "zcolormenuviewmodel.h"
#include "zeditoricon.h"
#include "zexactvariant.h"
#include "zlog.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "znotestore.h"
#include "ztabmetadata.h"
#include "ztabtitle.h"
#include "ztabwidget.h"
#include "zthingmenuviewmodel.h"
#include "zuid.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const int kAutosaveMs = 60000;
const int kTitleDigestLength = 30;
const char kTransparentSheet[] =
    "QTextEdit{ background-color : transparent; };ZWebView{ background-color : transparent; }";
}

ZNoteCellEditor::ZNoteCellEditor(ZNoteEditorType_t type, QWidget* parent)
    : QWidget(parent)
{
    initGui(type);
}

// A frame without a parent (the shared grid frames) writes its note when it
// goes; only while the note's store is still open.
// A note whose row went meanwhile is not put back by it: that takes an
// edit, which a save from the editor brings.
ZNoteCellEditor::~ZNoteCellEditor()
{
    if (!parentWidget() && m_note && storeOpen() && !rowGone(m_note.data()) && !m_note->saveNote(true))
        ZLOG_WARN() << "note not saved as its editor went:" << m_note->getUid();
    holdArchiveOf(nullptr);
}

TolvarEditorAbs* ZNoteCellEditor::createEditor(ZNoteEditorType_t type, QWidget* parent)
{
    if (type == ZNOTE_EDITOR_TEXT)
        return new TolvarTextEditor(parent);
    return new TolvarHtmlEditor(parent);
}

ZNoteEditorType_t ZNoteCellEditor::editorTypeFor(ZNote* note)
{
    return note && (note->getContentType() & ZNOTE_TYPE_TEXT) ? ZNOTE_EDITOR_TEXT : ZNOTE_EDITOR_HTML;
}

void ZNoteCellEditor::initGui(ZNoteEditorType_t type)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_editor = createEditor(type, this);
    layout->addWidget(m_editor);
    // The keyboard focus given to the frame (a tab opened or chosen) goes
    // to the editing area: what the user types next lands in the note.
    m_editor->setFocusProxy(m_editor->getEditor());
    setFocusProxy(m_editor);
    connect(m_editor, &TolvarEditorAbs::onSaveReq, this, &ZNoteCellEditor::onEditorSaveReq);
    connect(m_editor, &TolvarEditorAbs::onThumbnailReq, this, &ZNoteCellEditor::onThumbnailReq);
    connect(m_editor, &TolvarEditorAbs::dirtyChanged, this, &ZNoteCellEditor::onEditorDirtyChanged);
    connect(m_editor, &TolvarEditorAbs::statusChanged, this, &ZNoteCellEditor::statusChanged);
    // Kept, so that the window can show it again when the frame comes to the front.
    connect(this, &ZNoteCellEditor::statusChanged, this, [this](const QString& text) { m_statusText = text; });

    m_styleButton = new QToolButton(this);
    m_styleButton->setMaximumWidth(22);
    m_styleButton->setIcon(QIcon::fromTheme(QStringLiteral("stylesetting"), ZEditorIcon::icon(QStringLiteral("editor_stylesetting"))));
    m_styleButton->setToolTip(tr("Set Note Style"));
    m_styleButton->setAutoRaise(true);
    m_styleButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_editor->addToolbarWidget(m_styleButton, 1);
    connect(m_styleButton, &QToolButton::clicked, this, &ZNoteCellEditor::onStyleBtn);

    m_colorButton = new QToolButton(this);
    m_colorButton->setMaximumWidth(22);
    m_colorButton->setIcon(QIcon::fromTheme(QStringLiteral("colors"), ZEditorIcon::icon(QStringLiteral("editor_colors"))));
    m_colorButton->setToolTip(tr("Set Note Background Color"));
    m_colorButton->setAutoRaise(true);
    m_colorButton->setPopupMode(QToolButton::InstantPopup);
    m_colorButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // 22 px leave no room for the menu arrow: the icon alone says it all.
    m_colorButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{ image: none; }"));
    m_colorModel = new ZColorMenuViewModel(this);
    m_colorMenu = new ZMenuView(tr("Background Color"), this);
    m_colorMenu->setModel(m_colorModel, false);
    m_colorButton->setMenu(m_colorMenu);
    connect(m_colorMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteCellEditor::onColorMenuTriggered);
    m_editor->addToolbarWidget(m_colorButton, 1);

    m_editorMenu = new QMenu(this);
    m_editor->setContextMenu(m_editorMenu);

    m_categoryModel = new ZThingMenuViewModel(this);
    m_categoryMenu = new ZMenuView(tr("Choose category"), this);
    m_categoryMenu->setModel(m_categoryModel, false);
    connect(m_categoryMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteCellEditor::onCatalogMenuTriggered);
    m_tagModel = new ZThingMenuViewModel(this);
    m_tagMenu = new ZMenuView(tr("Add Tag"), this);
    m_tagMenu->setModel(m_tagModel, false);
    connect(m_tagMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteCellEditor::onTagMenuTriggered);
    m_editorMenu->addMenu(m_categoryMenu);
    m_editorMenu->addMenu(m_tagMenu);

    m_deleteAction = new QAction(tr("Delete"), this);
    connect(m_deleteAction, &QAction::triggered, this, &ZNoteCellEditor::onDeleteAction);
    m_setAsTagAction = new QAction(tr("Set As Tag"), this);
    connect(m_setAsTagAction, &QAction::triggered, this, &ZNoteCellEditor::onTagAction);
    m_setAsTitleAction = new QAction(tr("Set As Title"), this);
    connect(m_setAsTitleAction, &QAction::triggered, this, &ZNoteCellEditor::onSetTitleThisAction);
    m_editorMenu->addAction(m_setAsTagAction);
    m_editorMenu->addAction(m_setAsTitleAction);

    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setInterval(kAutosaveMs);
    connect(m_autosaveTimer, &QTimer::timeout, this, &ZNoteCellEditor::saveData);
    m_autosaveTimer->start();
}

void ZNoteCellEditor::setNote(ZNote* note)
{
    m_note = note;
    m_letGoNote = note && !note->getStore() && !(note->getContentType() & ZNOTE_TYPE_SINGLE)
                  && ZUid::isAssigned(note->getUid());
    if (!note) {
        // Its owner took the note away, its edits written: the archive is
        // no longer this frame's to keep.
        holdArchiveOf(nullptr);
        return;
    }
    // A note opened from the trash is edited there; only a trash made while
    // the frame holds it is a trash its saves undo. Loading the same note
    // again (reload) keeps what the frame knows of it.
    if (note != m_editorNote.data())
        m_openedInTrash = rowTrashed(note, nullptr);
    m_editor->setFontStyle(note->getStyle(QStringLiteral("znote_fontstyle")));
    m_loadedBody = note->getContent(true);
    m_editor->loadHtml(m_loadedBody, QUrl::fromUserInput(note->getContentResPath()));
    m_editor->setUserData(note);
    m_editorNote = note;
    m_heldTitle = titleText();
    holdArchiveOf(note);

    applyPreviewStyle(m_editor, note);

    ZNoteStore* store = note->getStore();
    if (store && store != m_menuStore)
        fillMenus(store);
    // A tab showing the note never names it after it went (its store
    // closed under the frame).
    connect(note, &QObject::destroyed, this, &ZNoteCellEditor::onNoteDestroyed, Qt::UniqueConnection);
    // Other editors of the same note save through the same store.
    if (store) {
        connect(store, &ZNoteStore::noteBodyWritten, this, &ZNoteCellEditor::onNoteBodyWritten, Qt::UniqueConnection);
        connect(store, &ZNoteStore::noteDeleted, this, &ZNoteCellEditor::onNoteTrashed, Qt::UniqueConnection);
        connect(store, &ZNoteStore::dbSwapped, this, &ZNoteCellEditor::onStoreSwapped, Qt::UniqueConnection);
        connect(store, &ZNoteStore::categoriesReloaded, this, &ZNoteCellEditor::onStoreRowsReloaded,
                Qt::UniqueConnection);
    }
}

void ZNoteCellEditor::takeStoredNote(ZNote* note)
{
    ZNote* before = m_note.data();
    m_note = note;
    m_letGoNote = false;
    m_editorNote = note;
    m_editor->setUserData(note);
    connect(note, &QObject::destroyed, this, &ZNoteCellEditor::onNoteDestroyed, Qt::UniqueConnection);
    if (ZTabMetaData* meta = ZTabMetaData::fromWidget(this))
        meta->setMetaData(QVariant::fromValue<ZNote*>(note));
    emit noteReplaced(note);
    // A title or colour given while the note waited for its row is written
    // now that it is back, once the store is done reading its rows.
    if (carryWaitingFields(before, note)) {
        QPointer<ZNote> back(note);
        QMetaObject::invokeMethod(
            this,
            [this, back]() {
                if (back && m_note == back)
                    saveOrRender();
            },
            Qt::QueuedConnection);
    }
}

void ZNoteCellEditor::onStoreRowsReloaded(ZNoteStore* store)
{
    // A note whose row went keeps the object it had: a save brings the note
    // back with what the editor holds.
    if (!store || store != m_heldStore.data() || m_heldUid.isEmpty() || !m_note)
        return;
    ZNote* note = store->loadNote(m_heldUid);
    if (!note || note == m_editorNote.data())
        return;
    takeStoredNote(note);
    // Edits stay in the editor: the save that writes them keeps a version
    // stored meanwhile beside the note. Without edits, the editor shows what
    // is stored now, its caret where it was.
    if (!m_editor->isDirty() && note->getContent(true) != m_loadedBody)
        reload();
    onEditorDirtyChanged(m_editor->isDirty());
}

void ZNoteCellEditor::onStoreSwapped(ZNoteStore* store)
{
    // Only edits nothing could write before the swap; an editor without
    // any is closed or reloaded by its owner.
    if (!store || store != m_heldStore.data() || m_heldUid.isEmpty() || !m_editor->isDirty())
        return;
    ZNote* note = store->loadNote(m_heldUid);
    if (!note || note == m_editorNote.data())
        return;
    // The editor keeps what it loaded: a save over a version that differs
    // from it keeps that version beside the note.
    takeStoredNote(note);
    ZLOG_INFO() << "unsaved edits go on with the note in the database put in place:" << m_heldUid;
}

void ZNoteCellEditor::onNoteDestroyed(QObject* note)
{
    ZTabMetaData* meta = ZTabMetaData::fromWidget(this);
    if (meta && zExactPointer<ZNote>(meta->getMetaData()) == note)
        meta->setMetaData(QVariant::fromValue<ZNote*>(nullptr));
}

void ZNoteCellEditor::reload()
{
    // The body loaded again has no caret of its own: the editor's is put
    // back by the words it stood by, in a frame in front or behind (a tab
    // behind gets the keyboard with it when it comes to the front). An
    // editor that had the keyboard of its window keeps it.
    QWidget* inner = m_editor->getEditor();
    const bool hadKeys = inner && inner->window()->focusWidget() == inner;
    const QVariant caret = m_editor->caretState();
    setNote(m_note.data());
    if (!m_note)
        return;
    m_editor->restoreCaret(caret);
    if (hadKeys)
        setFocus();
}

void ZNoteCellEditor::applyDisplayStyle(const QString& style)
{
    m_editor->setDisplayStyle(ZNoteCellDelegate::resolvedStyle(style));
}

void ZNoteCellEditor::applyPreviewStyle(TolvarEditorAbs* editor, ZNote* note)
{
    if (!editor || !note)
        return;
    QString style = note->getStyle(QStringLiteral("znote_preview_style"));
    if (style.isEmpty())
        style = ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString();
    if (style.isEmpty()) {
        // No ground of the note's own: the place the editor stands in shows
        // through, and the text takes a colour that reads on that.
        editor->getEditor()->setStyleSheet(QString::fromLatin1(kTransparentSheet));
        editor->setDisplayStyle(QString());
        return;
    }
    editor->setDisplayStyle(ZNoteCellDelegate::resolvedStyle(style));
}

void ZNoteCellEditor::onLoadNote(ZNote* note)
{
    m_note = note;
}

QString ZNoteCellEditor::titleText() const
{
    const QString name = m_note ? m_note->getName() : QString();
    if (!name.isEmpty())
        return name;
    // The page standing in for a body that cannot be shown is no title: the
    // note goes by its stored words, as the list shows it.
    ZNoteStore* store = m_note ? m_note->getStore() : nullptr;
    if (store && store->isBodyUnreadable(m_note->getUid()))
        return m_note->getDigest().left(kTitleDigestLength);
    return m_editor->htmlDigestString().left(kTitleDigestLength);
}

QString ZNoteCellEditor::tabTitle() const
{
    if (!m_note && !m_heldTitle.isEmpty() && editsCutOff())
        return ZTabTitle::fromText(m_heldTitle);
    return ZTabTitle::fromText(titleText());
}

void ZNoteCellEditor::onEditorDirtyChanged(bool dirty)
{
    if (m_note)
        m_heldTitle = titleText();
    emit editorChanged(QVariant::fromValue<ZNote*>(m_note.data()), dirty, m_note ? titleText() : tabTitle());
}

void ZNoteCellEditor::setMaxEnable(bool enable)
{
    m_maximized = !enable;
    if (m_maxMinButton)
        m_maxMinButton->setIcon(QIcon::fromTheme(enable ? QStringLiteral("fullscreen") : QStringLiteral("normalscreen")));
}

void ZNoteCellEditor::setShowMaxMinTool(bool show)
{
    if (!show || m_closeButton)
        return;
    m_closeButton = new QToolButton(this);
    m_closeButton->setMaximumWidth(22);
    m_closeButton->setIcon(QIcon::fromTheme(QStringLiteral("close")));
    m_closeButton->setToolTip(tr("Close"));
    m_closeButton->setAutoRaise(true);
    m_maxMinButton = new QToolButton(this);
    m_maxMinButton->setMaximumWidth(22);
    m_maxMinButton->setIcon(QIcon::fromTheme(QStringLiteral("fullscreen")));
    m_maxMinButton->setToolTip(tr("Maximize of Minilize window"));
    m_maxMinButton->setAutoRaise(true);
    m_editor->addToolbarWidget(m_closeButton, 2);
    m_editor->addToolbarWidget(m_maxMinButton, 2);
    connect(m_closeButton, &QToolButton::clicked, this, &ZNoteCellEditor::onCloseBtn);
    connect(m_maxMinButton, &QToolButton::clicked, this, &ZNoteCellEditor::onMaxMinBtn);
    setMaxEnable(true);
}

void ZNoteCellEditor::setNormalView()
{
    if (!m_maximized)
        return;
    emit minEditorReq(m_note.data());
    m_maximized = false;
}

void ZNoteCellEditor::onCloseBtn()
{
    emit closeEditorReq();
}

void ZNoteCellEditor::onMaxMinBtn()
{
    if (m_maximized)
        emit minEditorReq(m_note.data());
    else
        emit maxEditorReq(m_note.data());
    m_maximized = !m_maximized;
}

void ZNoteCellEditor::setParentTab(ZTabWidget* tab)
{
    m_parentTab = tab;
}

void ZNoteCellEditor::setSaveThumbnail(bool save)
{
    m_saveThumbnail = save;
}

void ZNoteCellEditor::setContextMenu(QMenu* menu)
{
    m_editor->setContextMenu(menu);
}

void ZNoteCellEditor::pasteText(const QString& text)
{
    m_editor->QWidget::setFocus(Qt::OtherFocusReason);
    m_editor->getEditor()->setFocus(Qt::OtherFocusReason);
    m_editor->pasteText(text);
}

void ZNoteCellEditor::setFocus()
{
    QWidget* inner = m_editor->getEditor();
    m_editor->QWidget::setFocus(Qt::OtherFocusReason);
    inner->setFocus(Qt::OtherFocusReason);
    // A page just loaded gets a caret; a caret already there stays where
    // the user left it.
    m_editor->placeCaret();
}

void ZNoteCellEditor::setEnableCompat()
{
    m_compat = true;
    m_styleButton->setEnabled(false);
    m_colorButton->setEnabled(false);
    m_categoryMenu->setEnabled(false);
    m_tagMenu->setEnabled(false);
    m_setAsTagAction->setEnabled(false);
    m_setAsTitleAction->setEnabled(false);
}

QMenu* ZNoteCellEditor::buildFrameMenu()
{
    QMenu* menu = new QMenu(this);
    menu->addAction(m_deleteAction);
    menu->addSeparator();
    menu->addMenu(m_categoryMenu);
    menu->addMenu(m_tagMenu);
    return menu;
}

void ZNoteCellEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildFrameMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

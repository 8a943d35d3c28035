/*
 * Builds the widgets for one store's settings and keeps two ways of saving apart. Six text keys
 * are loaded by setNoteStore(), collected by shownValues() and written by settingSave(), with
 * m_shown as the snapshot that tells edits from untouched values. The storage buttons bypass this:
 * each carries a ZCloudStorage pointer, which showStorageMenu() copies into the menu's actions and
 * storageOf() takes out again in their slots. Those slots and onAddCloudStorage() change the
 * store's companion directly and then rebuild the buttons. Until setNoteStore() has supplied a
 * store, saving and storage changes do nothing.
 */
#include "zsettingstorepanel.h"

#include "zappsettings.h"
#include "zcategoryicon.h"
#include "zcloudstorage.h"
#include "zclouddialogs.h"
#include "zcloudstoragedesc.h"
#include "zcsaddwidget.h"
#include "zcsmanager.h"
#include "zdialogprovider.h"
#include "zflowlayout.h"
#include "zhtmlbutton.h"
#include "zhtmllabeleditor.h"
#include "ziconeditordialog.h"
#include "zlog.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zpreviewbackgroundbox.h"
#include "ztimer.h"
#include "zwritefailure.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QVariant storageVariant(ZCloudStorage* storage)
{
    // The pointer type is registered before it is wrapped, because storageOf() later compares the
    // variant's type id with the one for ZCloudStorage*.
    ZCloudStorage::registerMetaTypes();
    return QVariant::fromValue(storage);
}

// Hands the new layout back through grid and the box as the result; the layout belongs to the box.
QGroupBox* gridGroup(const QString& title, QWidget* parent, QGridLayout** grid)
{
    auto* group = new QGroupBox(title, parent);
    *grid = new QGridLayout(group);
    (*grid)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return group;
}

} // namespace

ZSettingStorePanel::ZSettingStorePanel(QWidget* parent, bool embedded) : ZSettingPanel(parent)
{
    setObjectName(QStringLiteral("settingStorePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    const int margin = embedded ? 0 : 4;
    layout->setContentsMargins(margin, margin, margin, margin);

    auto* cloudGroup = new QGroupBox(tr("Cloud Storage"), this);
    m_storageFlow = new ZFlowLayout(-1, -1, -1);
    cloudGroup->setLayout(m_storageFlow);
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("addCloudStorage"));
    m_addButton->setText(tr("Add Cloud Storage"));
    m_addButton->setIcon(QIcon::fromTheme(QStringLiteral("addchild")));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Whether a storage dialog exists is read once, when the panel is built; onAddCloudStorage()
    // tests it again before using it.
    m_addButton->setEnabled(ZCloudDialogs::hasStorageDialog());
    m_storageFlow->addWidget(m_addButton);
    connect(m_addButton, &QToolButton::clicked, this, &ZSettingStorePanel::onAddCloudStorage);
    layout->addWidget(cloudGroup);

    // One pointer serves all the groups below: each gridGroup() call aims it at the new group's
    // layout, so a row must be added before the next group is made.
    QGridLayout* grid = nullptr;
    QGroupBox* rootGroup = gridGroup(tr("Notestore Root"), this, &grid);
    m_rootName = new QLineEdit(rootGroup);
    m_rootName->setObjectName(QStringLiteral("rootName"));
    m_rootName->setMinimumWidth(220);
    grid->addWidget(new QLabel(tr("Root Name:"), rootGroup), 0, 0);
    grid->addWidget(m_rootName, 0, 1);
    layout->addWidget(rootGroup);

    const auto iconButton = [](QWidget* parent) {
        auto* button = new QToolButton(parent);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(22, 22));
        return button;
    };
    QGroupBox* categoryGroup = gridGroup(tr("catalogview setting"), this, &grid);
    m_categoryIconButton = iconButton(categoryGroup);
    m_categoryStyle = new ZHtmlLabelEditor(categoryGroup);
    m_categoryStyle->setMinimumWidth(220);
    m_categoryStyle->setTextEx(tr("sample"));
    grid->addWidget(new QLabel(tr("Default category Icon:"), categoryGroup), 0, 0);
    grid->addWidget(m_categoryIconButton, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("Default category Style:"), categoryGroup), 1, 0);
    grid->addWidget(m_categoryStyle, 1, 1);
    connect(m_categoryIconButton, &QToolButton::clicked, this, &ZSettingStorePanel::onSetCatalogIcon);
    layout->addWidget(categoryGroup);

    QGroupBox* tagGroup = gridGroup(tr("Tagview Setting"), this, &grid);
    m_tagIconButton = iconButton(tagGroup);
    m_tagStyle = new ZHtmlLabelEditor(tagGroup);
    m_tagStyle->setMinimumWidth(220);
    m_tagStyle->setToolTip(tr("set default Style for tag"));
    m_tagStyle->setTextEx(tr("sample"));
    grid->addWidget(new QLabel(tr("Default Tag Icon:"), tagGroup), 0, 0);
    grid->addWidget(m_tagIconButton, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("Default Tag Style:"), tagGroup), 1, 0);
    grid->addWidget(m_tagStyle, 1, 1);
    connect(m_tagIconButton, &QToolButton::clicked, this, &ZSettingStorePanel::onSetTagIcon);
    layout->addWidget(tagGroup);

    QGroupBox* noteGroup = gridGroup(tr("Noteview Setting"), this, &grid);
    m_background = new ZPreviewBackgroundBox(tr("Default BackGround Color:"), tr("Default BackGround Image:"),
                                             QStringLiteral("background-image: url(%1);"), noteGroup);
    grid->addWidget(m_background, 0, 0);
    layout->addWidget(noteGroup);

    // A single menu serves every storage button. Its actions hold no storage until
    // showStorageMenu() sets one.
    m_storageMenu = new QMenu(this);
    m_defaultAct = m_storageMenu->addAction(QIcon::fromTheme(QStringLiteral("addchild")), tr("Make Default"));
    m_storageMenu->addSeparator();
    m_deleteAct = m_storageMenu->addAction(QIcon::fromTheme(QStringLiteral("addchild")), tr("Delete Storage"));
    connect(m_defaultAct, &QAction::triggered, this, &ZSettingStorePanel::onStorageDefaltAction);
    connect(m_deleteAct, &QAction::triggered, this, &ZSettingStorePanel::onStorageDeleteAction);
}

ZSettingStorePanel::~ZSettingStorePanel() = default;

void ZSettingStorePanel::setNoteStore(ZNoteStore* store)
{
    // A null store is ignored, and the panel keeps the store and values it already had.
    if (!store)
        return;
    m_store = store;
    m_rootName->setText(store->getSetting(QStringLiteral("root_name")));
    refreshCloudStorageList();
    // The path is kept beside the button because the button holds only the picture. The
    // ":/category.png" argument below never enters the path, so a save writes back the store's own
    // text.
    m_categoryIconPath = store->getSetting(QStringLiteral("category_icon"));
    m_categoryIconButton->setIcon(QIcon(zIconFilePath(m_categoryIconPath, QStringLiteral(":/category.png"))));
    m_categoryStyle->setStyle(store->getSetting(QStringLiteral("category_display_style")));
    m_tagIconPath = store->getSetting(QStringLiteral("tag_icon"));
    m_tagIconButton->setIcon(QIcon(zIconFilePath(m_tagIconPath, QStringLiteral(":/tag.png"))));
    m_tagStyle->setStyle(store->getSetting(QStringLiteral("tag_display_style")));
    m_background->setStyleText(store->getSetting(QStringLiteral("znote_preview_style")));
    // Taken last, once the widgets are filled, and read from the widgets rather than the store, so
    // any change of form a widget makes while loading does not count as an edit.
    m_shown = shownValues();
}

// Both the snapshot and the save read the widgets through here, so they compare like with like. A
// new key has to be added here and loaded in setNoteStore().
QList<QPair<QString, QString>> ZSettingStorePanel::shownValues() const
{
    // A style editor writes its template in a form of its own (with the
    // font family, say): its form is what tells an edit.
    return {{QStringLiteral("root_name"), m_rootName->text()},
            {QStringLiteral("category_icon"), m_categoryIconPath},
            {QStringLiteral("category_display_style"), m_categoryStyle->getStyle()},
            {QStringLiteral("tag_icon"), m_tagIconPath},
            {QStringLiteral("tag_display_style"), m_tagStyle->getStyle()},
            {QStringLiteral("znote_preview_style"), m_background->previewStyle()}};
}

QString ZSettingStorePanel::previewStyle() const
{
    return m_background->previewStyle();
}

void ZSettingStorePanel::settingSave(bool apply)
{
    // m_store is a QPointer and turns null when the store is destroyed, so a panel that outlives
    // its store saves nothing.
    if (!apply || !m_store)
        return;
    bool saved = true;
    // Collected once, so that the values written are exactly those that become the new snapshot.
    const QList<QPair<QString, QString>> values = shownValues();
    for (const auto& entry : values) {
        // The snapshot is searched for key and value together. If root_name was shown as "Work"
        // and now reads "Home", the pair is not found and the store is asked; it is written unless
        // the store already has "Home".
        if (m_shown.contains(entry) || m_store->getSetting(entry.first) == entry.second)
            continue;
        // A failed key does not stop the loop, so the remaining keys still get their turn and the
        // user sees one message for them all.
        if (!m_store->setSetting(entry.first, entry.second))
            saved = false;
    }
    if (!saved) {
        // The panel keeps what the user chose, so that Apply can try again.
        ZWriteFailure::tell(this, tr("Note Store"),
                            tr("Some settings of the note store \"%1\" could not be saved.")
                                .arg(m_store->getStoreName()));
        // m_shown stays as it was, so a failed key still counts as edited at the next save. Keys
        // that were written are then passed over because the store already returns their value.
        return;
    }
    m_shown = values;
}

void ZSettingStorePanel::restoreDefault() {}

QString ZSettingStorePanel::pickIcon()
{
    // The first two entries name single files, the last two folders; the slash is appended to give
    // the custom icon folder the same form as ":/custom/".
    return ZIconEditorDialog::OpenGetIconFile(
        {QStringLiteral(":/category.png"), QStringLiteral(":/tags.png"), QStringLiteral(":/custom/"),
         ZAppSettings::folderPath(ZAppSettings::CustomIcons) + QLatin1Char('/')},
        this);
}

void ZSettingStorePanel::onSetCatalogIcon()
{
    const QString path = pickIcon();
    // An empty path means nothing was picked, and the present icon stays.
    if (path.isEmpty())
        return;
    // Only the panel changes here; the path reaches the store in settingSave().
    m_categoryIconPath = path;
    m_categoryIconButton->setIcon(QIcon(zIconFilePath(path, QStringLiteral(":/category.png"))));
}

void ZSettingStorePanel::onSetTagIcon()
{
    const QString path = pickIcon();
    if (path.isEmpty())
        return;
    m_tagIconPath = path;
    m_tagIconButton->setIcon(QIcon(zIconFilePath(path, QStringLiteral(":/tag.png"))));
}

void ZSettingStorePanel::onCustomColorBtn()
{
    // The box keeps the chosen style itself, and shownValues() reads it from there when saving.
    m_background->onCustomColorBtn();
}

void ZSettingStorePanel::onCustomImageBtn()
{
    m_background->onCustomImageBtn();
}

QStringList ZSettingStorePanel::storageButtonTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_storageFlow->count(); ++i) {
        // The add button is a plain QToolButton, so the cast gives null for it and it is left out.
        if (auto* button = qobject_cast<ZHtmlButton*>(m_storageFlow->itemAt(i)->widget()))
            texts << button->text();
    }
    return texts;
}

void ZSettingStorePanel::refreshCloudStorageList()
{
    // The add button leaves the layout first, or the loop below would delete it with the storage
    // buttons. It goes back in at the end and so stays last.
    m_storageFlow->removeWidget(m_addButton);
    while (QLayoutItem* item = m_storageFlow->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Deletion is deferred because a button may still be emitting the signal whose menu
            // led to this refresh; hiding it takes it off the screen at once.
            widget->deleteLater();
        }
        delete item;
    }
    ZNoteStoreCStorage* companion = m_store ? m_store->cloudStorage() : nullptr;
    // Without a store or companion the list is empty, and only the add button is shown.
    const QList<ZCloudStorage*> storages = companion ? companion->storages : QList<ZCloudStorage*>();
    for (ZCloudStorage* storage : storages) {
        if (!storage)
            continue;
        auto* button = new ZHtmlButton(this);
        // The display name is plain text while the button takes HTML, so a name such as "A<B" is
        // escaped to show as typed.
        button->setHtml(storage->getDisplayName().toHtmlEscaped());
        if (ZCloudStorageDesc* desc = ZcsManager::getInstance()->getCloudStorageDesc(storage->getProvider()))
            button->setIconStr(desc->icon);
        button->userData = storageVariant(storage);
        connect(button, &ZHtmlButton::zcontextMenuRequested, this, &ZSettingStorePanel::onCloudStorageMenuRequested);
        connect(button, &ZHtmlButton::pressed, this, &ZSettingStorePanel::onCloudStorageClicked);
        m_storageFlow->addWidget(button);
    }
    m_storageFlow->addWidget(m_addButton);
}

ZCloudStorage* ZSettingStorePanel::storageOf(QObject* source) const
{
    auto* action = qobject_cast<QAction*>(source);
    if (!action)
        return nullptr;
    const QVariant data = action->data();
    ZCloudStorage::registerMetaTypes();
    // An action whose data was never set has an invalid variant, which fails this test and gives
    // null like any foreign type.
    if (data.userType() != qMetaTypeId<ZCloudStorage*>())
        return nullptr;
    return data.value<ZCloudStorage*>();
}

void ZSettingStorePanel::showStorageMenu(const QVariant& storage)
{
    // Turns away both an empty variant and one that holds a null storage pointer.
    if (!storage.isValid() || !storage.value<ZCloudStorage*>())
        return;
    // Both actions get the storage before the menu opens, since their slots learn which button was
    // meant only from this data.
    m_defaultAct->setData(storage);
    m_deleteAct->setData(storage);
    ZDialogProvider::instance()->execMenu(m_storageMenu, QCursor::pos() - QPoint(10, 10));
}

void ZSettingStorePanel::onCloudStorageClicked()
{
    // The button is known only through sender(); called outside a signal, this finds none and
    // opens nothing.
    if (auto* button = qobject_cast<ZHtmlButton*>(sender()))
        showStorageMenu(button->userData);
}

void ZSettingStorePanel::onCloudStorageMenuRequested(const QPoint&, QVariant userData)
{
    showStorageMenu(userData);
}

void ZSettingStorePanel::onStorageDefaltAction()
{
    ZCloudStorage* storage = storageOf(sender());
    // The companion is looked up again instead of being remembered from when the menu opened, as
    // the store may have gone meanwhile.
    ZNoteStoreCStorage* companion = m_store ? m_store->cloudStorage() : nullptr;
    if (!storage || !companion)
        return;
    ZLOG_DEBUG() << "Defalt storage:" << storage->getProvider();
    companion->makeDefaultCloudStorage(storage);
    refreshCloudStorageList();
}

void ZSettingStorePanel::onStorageDeleteAction()
{
    ZCloudStorage* storage = storageOf(sender());
    ZNoteStoreCStorage* companion = m_store ? m_store->cloudStorage() : nullptr;
    if (!storage || !companion)
        return;
    // Logged before the removal, after which the pointer is not used again in this slot.
    ZLOG_DEBUG() << "Delete storage:" << storage->getProvider();
    companion->removeCloudStorage(storage);
    // Rebuilding also drops the button that carried the removed storage's pointer.
    refreshCloudStorageList();
}

void ZSettingStorePanel::onAddCloudStorage()
{
    ZNoteStoreCStorage* companion = m_store ? m_store->cloudStorage() : nullptr;
    // The order matters: ensureSignedIn() runs only when there is a companion to add to and a
    // dialog to show.
    if (!companion || !ZCloudDialogs::hasStorageDialog() || !ZCloudDialogs::ensureSignedIn())
        return;
    ZCloudStorage* storage = ZCloudDialogs::runStorageDialog(this);
    if (!storage)
        return;
    // A storage without a name gets one from its provider and user id: "drive" and "42" give
    // "drive(42)". Passing both to one arg() call keeps a "%2" inside the provider from being
    // replaced.
    if (storage->getDisplayName().isEmpty())
        storage->setDisplayName(QStringLiteral("%1(%2)").arg(storage->getProvider(), storage->getUserUid()));
    if (!companion->addCloudStorage(storage)) {
        ZLOG_DEBUG() << "add storage failed:" << storage->getProvider();
        // The storage is ours: one that nothing holds goes.
        if (!ZCSAddWidget::isHeldByManager(storage))
            storage->deleteLater();
        return;
    }
    ZLOG_INFO() << "add storage:" << storage->getProvider();
    refreshCloudStorageList();
    // The target is given as text, which the compiler cannot check, so renaming it means changing
    // this string too.
    ZTimer::singleShotP(1, companion, "initStoreCloudPath", storageVariant(storage));
}

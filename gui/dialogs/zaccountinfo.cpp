/*
 * Compares two lists, the profile entries held by ZcsManager and the stores open in ZNoteSession,
 * and shows the result as a table of open stores and a list of the rest. The menu actions and the
 * double click work on the list's current item. A store opened from a file leaves the list through
 * storeOpened, which adds its table row and starts a sync; a download leaves its item where it is.
 * The constructor fills both views once, so stores opened or closed elsewhere later do not show up
 * here.
 */
#include "zaccountinfo.h"

#include "zappsettings.h"
#include "zconfigstore.h"
#include "zcsmanager.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zlog.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztabwidget.h"
#include "ztipswidget.h"
#include "zuid.h"
#include "zutils.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keys live below the "Settings/" prefix, so "app.lastUser" is read as "Settings/app.lastUser". A
// missing key gives an empty string, which callers have to expect.
QString settingText(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + key).toString();
}

} // namespace

// "/Work" gives "Work", while "Work" without the slash gives "". The result becomes one path
// component in localStoreFile, so ZUid::isFileName has to accept it first.
QString ZAccountInfo::storeNameOf(const QString& folder)
{
    if (!folder.startsWith(QLatin1Char('/')))
        return QString();
    const QString name = folder.mid(1);
    return ZUid::isFileName(name) ? name : QString();
}

ZAccountInfo::ZAccountInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);

    auto* summary = new QGroupBox(tr("Notestore Sumary"), this);
    auto* grid = new QGridLayout(summary);
    grid->setAlignment(Qt::AlignLeft);
    m_account = new QLineEdit(summary);
    m_account->setObjectName(QStringLiteral("accountName"));
    m_account->setReadOnly(true);
    m_account->setMaximumWidth(180);
    grid->addWidget(new QLabel(tr("Account Name:"), summary), 0, 0);
    grid->addWidget(m_account, 0, 1, Qt::AlignLeft);
    m_state = new QLabel(summary);
    m_state->setObjectName(QStringLiteral("accountState"));
    grid->addWidget(m_state, 1, 0, 1, 2);
    layout->addWidget(summary);

    auto* loadedGroup = new QGroupBox(tr("Store Loaded"), this);
    auto* loadedLayout = new QVBoxLayout(loadedGroup);
    // The three columns match the indexes 0 to 2 that addLoadedRow writes.
    m_loaded = new QTableWidget(0, 3, loadedGroup);
    m_loaded->setObjectName(QStringLiteral("loadedStores"));
    m_loaded->setHorizontalHeaderLabels({tr("Name"), tr("Categories"), tr("Notes")});
    m_loaded->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_loaded->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_loaded->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_loaded->verticalHeader()->hide();
    loadedLayout->addWidget(m_loaded);
    layout->addWidget(loadedGroup);

    m_downloadAct = new QAction(QIcon::fromTheme(QStringLiteral("fromcloud")), tr("Download From Cloud"), this);
    m_loadAct = new QAction(QIcon::fromTheme(QStringLiteral("loadstore")), tr("Load NoteStore From Local"), this);

    auto* unloadedGroup = new QGroupBox(tr("Store UnLoaded"), this);
    auto* unloadedLayout = new QVBoxLayout(unloadedGroup);
    m_unloaded = new QListWidget(unloadedGroup);
    m_unloaded->setObjectName(QStringLiteral("unloadedStores"));
    m_unloaded->setToolTip(tr("Right Click to popup Context Menu."));
    // Without this policy the list would not emit customContextMenuRequested, and
    // showStoreContextMenu would never run.
    m_unloaded->setContextMenuPolicy(Qt::CustomContextMenu);
    unloadedLayout->addWidget(m_unloaded);
    layout->addWidget(unloadedGroup);

    auto* buttons = new QFrame(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignRight);
    QToolButton* save = ZUtils::textButton(tr("save"), QStringLiteral("document-save"), buttons);
    save->setObjectName(QStringLiteral("saveButton"));
    QToolButton* close = ZUtils::textButton(tr("Close"), QStringLiteral("close"), buttons);
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(save);
    row->addWidget(close);
    layout->addWidget(buttons);

    m_menu = new QMenu(this);
    m_menu->addAction(m_downloadAct);
    m_menu->addAction(m_loadAct);

    connect(save, &QToolButton::clicked, this, &ZAccountInfo::onSaveSetting);
    connect(close, &QToolButton::clicked, this, &ZAccountInfo::onCloseClicked);
    connect(m_unloaded, &QListWidget::doubleClicked, this, &ZAccountInfo::onLoadListDblClicked);
    connect(m_unloaded, &QListWidget::customContextMenuRequested, this, &ZAccountInfo::showStoreContextMenu);
    connect(m_downloadAct, &QAction::triggered, this, &ZAccountInfo::onDownoadStore);
    connect(m_loadAct, &QAction::triggered, this, &ZAccountInfo::onLoadStore);

    // The order matters: showState decides by the row and item counts that fillLists has just
    // produced.
    fillLists();
    showState();
    m_account->setText(settingText(QStringLiteral("app.lastUser")));
    ZDialogTheme::apply(this, true);
}

ZAccountInfo::~ZAccountInfo() = default;

void ZAccountInfo::fillLists()
{
    const QVariantList profile = ZcsManager::getInstance()->storeList;
    const QList<ZNoteStore*> open = ZNoteSession::getInstance()->storeList;
    for (const QVariant& entry : profile) {
        const QVariantMap map = entry.toMap();
        // An entry that is not a map converts to an empty one and is skipped here.
        if (map.isEmpty())
            continue;
        const QString name = storeNameOf(map.value(QStringLiteral("folder")).toString());
        const QString uid = map.value(QStringLiteral("uid")).toString();
        if (name.isEmpty())
            continue;
        ZNoteStore* found = nullptr;
        for (ZNoteStore* store : open) {
            // Stores are matched by id and not by name; the row still shows the name from the
            // profile. Null pointers in the session's list are passed over, and the first match
            // wins.
            if (store && store->getSetting(QStringLiteral("root_id")) == uid) {
                found = store;
                break;
            }
        }
        if (found)
            addLoadedRow(name, found);
        else
            m_unloaded->addItem(name);
    }
}

// One call after filling is enough: storeOpened only moves an entry from one view to the other, so
// their total never drops back to zero.
void ZAccountInfo::showState()
{
    if (m_loaded->rowCount() > 0 || m_unloaded->count() > 0) {
        m_state->hide();
        return;
    }
    m_state->setText(ZNoteSession::getInstance()->isUserLogined()
                         ? tr("No store of this account is kept in the cloud yet.")
                         : tr("Not signed in: the stores of your account are listed after signing in."));
    m_state->show();
}

void ZAccountInfo::addLoadedRow(const QString& name, ZNoteStore* store)
{
    // The row count before the insertion is the index of the new last row: with two rows present,
    // the new one is row 2.
    const int row = m_loaded->rowCount();
    m_loaded->insertRow(row);
    m_loaded->setItem(row, 0, new QTableWidgetItem(name));
    m_loaded->setItem(row, 1, new QTableWidgetItem(QString::number(ZConfigStore::categoryCount(store))));
    m_loaded->setItem(row, 2, new QTableWidgetItem(QString::number(ZConfigStore::noteCount(store))));
}

// Takes the name from the current item, so it must run while the entry the store was opened for is
// still current. Does nothing without a current item or a store.
void ZAccountInfo::storeOpened(ZNoteStore* store)
{
    QListWidgetItem* item = m_unloaded->currentItem();
    if (!item || !store)
        return;
    addLoadedRow(item->text(), store);
    // takeItem hands ownership to the caller, hence the delete. The row is added first because it
    // needs the item's text.
    delete m_unloaded->takeItem(m_unloaded->row(item));
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), 1);
    store->syncAll();
}

QString ZAccountInfo::localStoreFile(const QString& name)
{
    return ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/') + name + QStringLiteral("/index.zns");
}

// The signal's point is relative to the list, so it is ignored in favour of the cursor's screen
// position.
void ZAccountInfo::showStoreContextMenu(QPoint)
{
    ZDialogProvider::instance()->execMenu(m_menu, QCursor::pos());
}

// Tries the store's own local file first. If that is absent or does not load, the user picks a
// file; cancelling leaves both views unchanged.
void ZAccountInfo::onLoadStore()
{
    QListWidgetItem* item = m_unloaded->currentItem();
    if (!item)
        return;
    const QString file = localStoreFile(item->text());
    ZNoteGuiBroker* broker = ZNoteGuiBroker::getInstance();
    if (QFile::exists(file)) {
        if (ZNoteStore* store = broker->loadNoteStore(file)) {
            storeOpened(store);
            return;
        }
    }
    const QString chosen = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Load NoteStore From Local..."), QString(), tr("TolvarNote Store File(*.zns);;All Files (*)"));
    if (chosen.isEmpty())
        return;
    if (ZNoteStore* store = broker->loadNoteStore(chosen))
        storeOpened(store);
}

// Starts like onLoadStore, but falls back to the download instead of a file dialog. The index is
// not needed, since the double click has already made its item current.
void ZAccountInfo::onLoadListDblClicked(QModelIndex)
{
    QListWidgetItem* item = m_unloaded->currentItem();
    if (!item)
        return;
    const QString file = localStoreFile(item->text());
    if (QFile::exists(file)) {
        ZTipsWidget::showTips(tr("Load Store from local file system"), 3);
        if (ZNoteStore* store = ZNoteGuiBroker::getInstance()->loadNoteStore(file)) {
            storeOpened(store);
            return;
        }
    }
    onDownoadStore();
}

void ZAccountInfo::onDownoadStore()
{
    QListWidgetItem* item = m_unloaded->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    ZcsManager* manager = ZcsManager::getInstance();
    // The list items carry only a name, so the profile is read again to find the entry; if it has
    // gone since the page was built, nothing is downloaded.
    const QVariantList profile = manager->storeList;
    for (const QVariant& entry : profile) {
        const QVariantMap map = entry.toMap();
        // Folders pass through the same conversion as in fillLists, so "/Work" matches the item
        // "Work".
        if (map.isEmpty() || storeNameOf(map.value(QStringLiteral("folder")).toString()) != name)
            continue;
        // May be empty; the warning below then names the user data folder as the parent.
        const QString parent = settingText(QStringLiteral("app.defaultDataPath"));
        const int started = manager->downloadStoreFromCloud(name, parent);
        // A positive result shows the tip and -1 the warning; any other value ends without a
        // message.
        if (started > 0)
            ZTipsWidget::showTips(tr("Download Store From Cloud,please wait until done sync"), 5);
        if (started == -1) {
            // Another store in the folder that is open (or cannot be read)
            // is never replaced underneath.
            const QString folder = (parent.isEmpty() ? ZAppSettings::folderPath(ZAppSettings::UserData) : parent)
                                   + QLatin1Char('/') + name;
            // The two-argument arg() fills both places in one pass, so a "%2" inside a store name
            // is not replaced by the folder.
            ZDialogProvider::instance()->warning(
                this, tr("Download From Cloud"),
                tr("The store %1 was not downloaded: the folder %2 holds another note store, which is open, "
                   "cannot be read or cannot be moved aside; it was left as it is. Close it or free the folder, "
                   "then download again: it is set aside whole beside the download.")
                    .arg(name, QDir::toNativeSeparators(folder)),
                QMessageBox::Ok, QMessageBox::Ok);
        }
        // One store of a name is fetched once.
        break;
    }
}

void ZAccountInfo::onSaveSetting()
{
    ZLOG_DEBUG() << "onSaveSetting";
}

// QWidget::close() would by default only hide the page, so closing goes through the tab widget.
void ZAccountInfo::onCloseClicked()
{
    ZTabWidget::closeTabOf(this);
}

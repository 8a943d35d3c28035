/*
 * Builds the property page of a note store and registers a maker for it when the program loads.
 * The maker creates an empty page and then calls setNoteStore(), which copies the store's data
 * into the labels and hands the store to the settings panel. The labels are not updated after
 * that. Apply goes to the panel, and Close goes to the tab widget that holds the page.
 */
#include "zconfigstore.h"

#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsettingstorepanel.h"
#include "zstoredialogs.h"
#include "ztabwidget.h"
#include "zutils.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The category tree offers a store's property page once this is loaded.
const bool gRegistered = [] {
    // Runs during static initialisation, before a QApplication can be counted on, so it only
    // stores the maker; widgets are made when the maker is called. The bool exists to give the
    // constant an initialiser that runs this code.
    ZStoreDialogs::setPropertyPageMaker([](ZNoteStore* store) -> QWidget* {
        // The page is returned without a parent, so the caller has to give it one or delete it.
        auto* page = new ZConfigStore(nullptr);
        page->setNoteStore(store);
        return page;
    });
    return true;
}();

} // namespace

ZConfigStore::ZConfigStore(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("configStore"));
    // A page in a tab of the main window: the theme's ground is its own.
    setAttribute(Qt::WA_StyledBackground);
    // The page scrolls inside its tab; Apply and Close stay in sight.
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    // Keeps the groups together at the top when the tab is taller than they need.
    layout->setAlignment(Qt::AlignTop);

    auto* summary = new QGroupBox(tr("Notestore Sumary"), content);
    auto* grid = new QGridLayout(summary);
    grid->setAlignment(Qt::AlignLeft);
    // Adds one caption and value pair and returns the value label, so that setNoteStore() can fill
    // it. The value can be selected with the mouse for copying.
    const auto row = [&](int at, const QString& caption) {
        auto* value = new QLabel(summary);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(new QLabel(caption, summary), at, 0);
        grid->addWidget(value, at, 1);
        return value;
    };
    m_storeName = row(0, tr("Store Name:"));
    m_categoryCount = row(1, tr("Categories:"));
    m_noteCount = row(2, tr("Notes:"));
    m_lastVersion = row(3, tr("Last Version:"));
    m_versionList = row(4, tr("Version List:"));
    // Shown for a store without a cloud companion, since setNoteStore() then leaves both version
    // lines alone. It matches what versionListOf() gives for an empty history.
    m_versionList->setText(QStringLiteral("[]"));
    m_versionList->setWordWrap(true);
    layout->addWidget(summary);

    auto* local = new QGroupBox(tr("Local Storage"), content);
    auto* localGrid = new QGridLayout(local);
    localGrid->setAlignment(Qt::AlignLeft);
    m_storagePath = new QLineEdit(local);
    m_storagePath->setReadOnly(true);
    m_storagePath->setMinimumWidth(360);
    localGrid->addWidget(new QLabel(tr("Storage Path:"), local), 0, 0);
    localGrid->addWidget(m_storagePath, 0, 1);
    layout->addWidget(local);

    m_panel = new ZSettingStorePanel(content, true);
    layout->addWidget(m_panel);

    // Belongs to the outer layout and not to the scrolled content, which is what keeps the buttons
    // from scrolling away.
    auto* buttons = new QFrame(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    buttonRow->setAlignment(Qt::AlignRight);
    QToolButton* apply = ZUtils::textButton(tr("Apply"), QStringLiteral("document-save"), buttons);
    apply->setObjectName(QStringLiteral("applyButton"));
    QToolButton* close = ZUtils::textButton(tr("Close"), QStringLiteral("close"), buttons);
    close->setObjectName(QStringLiteral("closeButton"));
    buttonRow->addWidget(apply);
    buttonRow->addWidget(close);
    outer->addWidget(buttons);
    connect(apply, &QToolButton::clicked, this, &ZConfigStore::onOK);
    connect(close, &QToolButton::clicked, this, &ZConfigStore::onClose);
}

ZConfigStore::~ZConfigStore() = default;

// Fetches the whole list only to take its size, so the cost grows with the store. A null store
// counts as 0.
int ZConfigStore::categoryCount(ZNoteStore* store)
{
    return store ? store->fetchCategoryByType(0).size() : 0;
}

int ZConfigStore::noteCount(ZNoteStore* store)
{
    return store ? store->fetchNoteList(nullptr).size() : 0;
}

// Joining puts commas only between entries: 3, 5 and 8 give "[3,5,8]", and a single 7 gives "[7]".
QString ZConfigStore::versionListOf(const QList<uint>& versions)
{
    QStringList texts;
    for (uint version : versions)
        texts << QString::number(version);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Meant for one call per page: the version lines are written only when the store has a companion,
// so a second store without one would still show the versions of the first.
void ZConfigStore::setNoteStore(ZNoteStore* store)
{
    if (!store)
        return;
    m_store = store;
    m_storeName->setText(store->getStoreName());
    m_categoryCount->setText(QString::number(categoryCount(store)));
    m_noteCount->setText(QString::number(noteCount(store)));
    if (ZNoteStoreCStorage* companion = store->cloudStorage()) {
        m_lastVersion->setText(QString::number(companion->lastVer));
        m_versionList->setText(versionListOf(companion->verHistory));
    }
    m_storagePath->setText(QDir::toNativeSeparators(store->getStoreRootPath()));
    m_panel->setNoteStore(store);
}

// These getters return the text on display, not the present state of the store; the storage path
// comes back with native separators.
QString ZConfigStore::storeNameText() const { return m_storeName->text(); }
QString ZConfigStore::categoryCountText() const { return m_categoryCount->text(); }
QString ZConfigStore::noteCountText() const { return m_noteCount->text(); }
QString ZConfigStore::lastVersionText() const { return m_lastVersion->text(); }
QString ZConfigStore::versionListText() const { return m_versionList->text(); }
QString ZConfigStore::storagePathText() const { return m_storagePath->text(); }

void ZConfigStore::onOK()
{
    // The guarded pointer is null before setNoteStore() and again once the store is deleted while
    // the page is open; Apply then does nothing.
    if (m_store)
        m_panel->settingSave(true);
}

// Does not call settingSave(); this page asks the panel to save only through Apply.
void ZConfigStore::onClose()
{
    // The centre tab that shows the page closes as its close action would.
    ZTabWidget::closeTabOf(this);
}

/*
 * Shows on/off options as checkboxes built from a table and saves them through ZSettingSaver. The
 * constructor turns each row of kOptions into a box stored with its key in m_boxes; loading,
 * saving and lookup then walk that list and name no option themselves. m_shown holds the states
 * last loaded or saved and lets the saver skip boxes the user left alone.
 */
#include "zsettingtreepanel.h"

#include "zappsettings.h"
#include "zsettingsaver.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The texts are kept untranslated, since the table is built before any panel; QT_TRANSLATE_NOOP
// only marks them for the translation tools, and the constructor passes them to tr().
struct TreeOption {
    const char* group;
    const char* text;
    const char* tip;
    const char* key;
};

// Rows of one group must stand next to each other, as the constructor starts a new box whenever
// the title changes. These six rows give three groups of two.
const TreeOption kOptions[] = {
    {QT_TRANSLATE_NOOP("ZSettingTreePanel", "CatalogView setting"), QT_TRANSLATE_NOOP("ZSettingTreePanel", "Show Note Num"),
     QT_TRANSLATE_NOOP("ZSettingTreePanel", "Show NoteNum of the catagory"), "treeview.showNoteNum"},
    {QT_TRANSLATE_NOOP("ZSettingTreePanel", "CatalogView setting"), QT_TRANSLATE_NOOP("ZSettingTreePanel", "Lock Tree"),
     QT_TRANSLATE_NOOP("ZSettingTreePanel", "lock catagory treeview or enable drag and drop"), "treeview.lockTree"},
    {QT_TRANSLATE_NOOP("ZSettingTreePanel", "TagView Setting"), QT_TRANSLATE_NOOP("ZSettingTreePanel", "Show Note Num"),
     QT_TRANSLATE_NOOP("ZSettingTreePanel", "Show NoteNum of the tag"), "treeview.showTagNoteNum"},
    {QT_TRANSLATE_NOOP("ZSettingTreePanel", "TagView Setting"), QT_TRANSLATE_NOOP("ZSettingTreePanel", "Lock Tag"),
     QT_TRANSLATE_NOOP("ZSettingTreePanel", "lock tag listview or enable drag and drop"), "treeview.lockTag"},
    {QT_TRANSLATE_NOOP("ZSettingTreePanel", "DateView Setting"), QT_TRANSLATE_NOOP("ZSettingTreePanel", "Show Note Num"),
     QT_TRANSLATE_NOOP("ZSettingTreePanel", "Show NoteNum of the date"), "treeview.showDateNoteNum"},
    {QT_TRANSLATE_NOOP("ZSettingTreePanel", "DateView Setting"), QT_TRANSLATE_NOOP("ZSettingTreePanel", "Refresh DateView"),
     QT_TRANSLATE_NOOP("ZSettingTreePanel", "Auto Refresh DateView"), "treeview.autorefreshdate"},
};

} // namespace

ZSettingTreePanel::ZSettingTreePanel(QWidget* parent) : ZSettingPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);

    QGroupBox* group = nullptr;
    QHBoxLayout* row = nullptr;
    for (const TreeOption& option : kOptions) {
        const QString title = tr(option.group);
        if (!group || group->title() != title) {
            group = new QGroupBox(title, this);
            row = new QHBoxLayout(group);
            row->setAlignment(Qt::AlignLeft);
            layout->addWidget(group);
        }
        auto* box = new QCheckBox(tr(option.text), group);
        box->setToolTip(tr(option.tip));
        row->addWidget(box);
        m_boxes.append({QLatin1String(option.key), box});
    }

    auto* fontGroup = new QGroupBox(tr("Font Setting"), this);
    auto* fontRow = new QHBoxLayout(fontGroup);
    fontRow->setAlignment(Qt::AlignLeft);
    fontRow->addWidget(new QLabel(tr("Default Font:"), fontGroup));
    auto* fontBox = new QFontComboBox(fontGroup);
    fontRow->addWidget(fontBox);
    layout->addWidget(fontGroup);

    // Loads the boxes from the file and takes the first snapshot, so it must come after m_boxes is
    // filled.
    restoreDefault();
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    fontBox->setCurrentFont(QFont(settings.value(QStringLiteral("Settings/app.replacefont")).toString()));
}

ZSettingTreePanel::~ZSettingTreePanel() = default;

// Gives null for a key that is not in the table.
QCheckBox* ZSettingTreePanel::checkBox(const QString& key) const
{
    for (const auto& entry : m_boxes) {
        if (entry.first == key)
            return entry.second;
    }
    return nullptr;
}

void ZSettingTreePanel::restoreDefault()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    // A key missing from the file reads as false and leaves its box unticked.
    for (const auto& entry : m_boxes)
        entry.second->setChecked(settings.value(entry.first).toBool());
    settings.endGroup();
    m_shown = shownValues();
}

QVariantHash ZSettingTreePanel::shownValues() const
{
    QVariantHash shown;
    // Stored as bools, the same type saveBool() passes to untouched() for comparison.
    for (const auto& entry : m_boxes)
        shown.insert(entry.first, entry.second->isChecked());
    return shown;
}

void ZSettingTreePanel::settingSave(bool save)
{
    if (!save)
        return;
    {
        // The saver points at m_shown, so the block ends its life before the snapshot is replaced
        // below.
        ZSettingSaver saver(&m_shown);
        for (const auto& entry : m_boxes)
            saver.saveBool(entry.first, entry.second->isChecked());
    }
    // From here on the saved states count as shown, so a second save without edits announces and
    // writes nothing.
    m_shown = shownValues();
}

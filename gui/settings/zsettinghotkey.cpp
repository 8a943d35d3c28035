#include "zsettinghotkey.h"

#include "zappsettings.h"
#include "zlineedit.h"
#include "ztablewidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const char kGroup[] = "ActionHotKey";
const int kWidestKeyColumn = 320;
// The hot keys the program uses, offered for translation as descriptions,
// with the keys they have until the user sets others.
const char* const kKnownKeys[][2] = {{QT_TRANSLATE_NOOP("ZSettingHotKey", "newNoteShortcut"), "Meta+N"},
                                     {QT_TRANSLATE_NOOP("ZSettingHotKey", "hideShowWinShortcut"), "Alt+Z"}};

} // namespace

QStringList ZSettingHotKey::knownKeys()
{
    QStringList names;
    for (const auto& known : kKnownKeys)
        names << QLatin1String(known[0]);
    return names;
}

QString ZSettingHotKey::defaultKey(const QString& name)
{
    for (const auto& known : kKnownKeys) {
        if (name == QLatin1String(known[0]))
            return QLatin1String(known[1]);
    }
    return QString();
}

ZSettingHotKey::ZSettingHotKey(QWidget* parent) : ZSettingPanel(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    keyTable = new ZTableWidget(this);
    keyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keyTable->setColumnCount(4);
    keyTable->setHorizontalHeaderLabels({tr("Name"), tr("Desc"), tr("Hotkey"), tr("Default")});
    const int widths[] = {100, 150, 100, 100};
    for (int column = 0; column < 4; ++column)
        keyTable->setColumnWidth(column, widths[column]);
    keyTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(keyTable);

    auto* side = new QFrame(this);
    side->setMaximumWidth(120);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setAlignment(Qt::AlignTop);
    keyEdit = new ZLineEdit(side);
    keyEdit->setMaximumWidth(100);
    resetBtn = new QPushButton(tr("Reset"), side);
    exportBtn = new QPushButton(tr("Export"), side);
    importBtn = new QPushButton(tr("Import"), side);
    sideLayout->addWidget(new QLabel(tr("Hotkey:"), side));
    sideLayout->addWidget(keyEdit);
    sideLayout->addWidget(resetBtn);
    sideLayout->addWidget(exportBtn);
    sideLayout->addWidget(importBtn);
    layout->addWidget(side);

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    // The keys in effect: those the program uses, as the main window reads
    // them, then the group's others.
    QStringList keys = knownKeys();
    for (const QString& key : settings.childKeys()) {
        if (!keys.contains(key))
            keys << key;
    }
    keyTable->setRowCount(keys.size());
    for (int row = 0; row < keys.size(); ++row) {
        QString value = settings.value(keys.at(row), defaultKey(keys.at(row))).toString();
        // A stored text that names no key is not offered again: the key's
        // default stands in its place.
        if (!value.isEmpty() && !isKeyText(value))
            value = defaultKey(keys.at(row));
        keyTable->setItem(row, 0, new QTableWidgetItem(keys.at(row)));
        keyTable->setItem(row, 1, new QTableWidgetItem(tr(keys.at(row).toUtf8().constData())));
        keyTable->setItem(row, 2, new QTableWidgetItem(value));
        keyTable->setItem(row, 3, new QTableWidgetItem(value));
    }
    settings.endGroup();
    // Names and descriptions read whole in whatever font the theme gives;
    // a name made up in the file stays within bounds.
    QHeaderView* header = keyTable->horizontalHeader();
    header->setMaximumSectionSize(kWidestKeyColumn);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    // A combination that is also a shortcut of the program (Alt+N makes a
    // note) is captured here, not run.
    keyEdit->installEventFilter(this);
    keyTable->installEventFilter(this);
    connect(keyEdit, &ZLineEdit::keyPressed, this, &ZSettingHotKey::onEditorKeyPressEvent);
    connect(keyTable, &ZTableWidget::keyPressed, this, &ZSettingHotKey::onEditorKeyPressEvent);
    connect(keyTable, &ZTableWidget::currentCellChanged, this, &ZSettingHotKey::onTableCellChanged);
}

ZSettingHotKey::~ZSettingHotKey() = default;

QString ZSettingHotKey::keyText(const QKeyEvent* event)
{
    const QString text = QKeySequence(event->key() | int(event->modifiers())).toString(QKeySequence::PortableText);
    return isKeyText(text) ? text : QString();
}

bool ZSettingHotKey::isKeyText(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (text.isEmpty() || sequence.count() != 1)
        return false;
    const int key = sequence[0] & ~int(Qt::KeyboardModifierMask);
    switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return false;
    default:
        break;
    }
    // A code Qt has no name for comes out as characters that read back as
    // another key (or none): only a text that reads back as itself names a key.
    return sequence.toString(QKeySequence::PortableText) == text;
}

bool ZSettingHotKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && (watched == keyEdit || watched == keyTable)) {
        event->accept();
        return true;
    }
    return ZSettingPanel::eventFilter(watched, event);
}

void ZSettingHotKey::onEditorKeyPressEvent(QKeyEvent* event)
{
    // A modifier pressed alone (the start of a combination) records nothing.
    const QString text = keyText(event);
    event->accept();
    if (text.isEmpty())
        return;
    keyEdit->setText(text);
    if (QTableWidgetItem* item = keyTable->item(keyTable->currentRow(), 2))
        item->setText(text);
}

void ZSettingHotKey::onTableCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn)
{
    Q_UNUSED(currentColumn);
    Q_UNUSED(previousColumn);
    if (QTableWidgetItem* previous = keyTable->item(previousRow, 2))
        previous->setText(keyEdit->text());
    if (QTableWidgetItem* current = keyTable->item(currentRow, 2))
        keyEdit->setText(current->text());
}

void ZSettingHotKey::settingSave(bool save)
{
    if (!save)
        return;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    // Only a key that differs from the one in effect is written.
    for (int row = 0; row < keyTable->rowCount(); ++row) {
        const QTableWidgetItem* name = keyTable->item(row, 0);
        const QTableWidgetItem* key = keyTable->item(row, 2);
        if (!name || name->text().isEmpty())
            continue;
        const QString text = key ? key->text() : QString();
        // Only a key is ever written.
        if (!isKeyText(text))
            continue;
        if (settings.value(name->text(), defaultKey(name->text())).toString() != text)
            settings.setValue(name->text(), text);
    }
    settings.endGroup();
}

void ZSettingHotKey::restoreDefault()
{
}

/*
 * Builds a tool bar from stored entries, lets the user edit its buttons through menus and writes
 * the result back. Buttons come from createTool(), which asks the configuration dialog for the
 * registered tool, so without a dialog the bar can create, load and save nothing. The dialog also
 * drives edit mode: its aboutToShow signal turns dragging on, and its finished signal saves if
 * accepted and turns dragging off. m_editMode decides which of the two menus a right click opens
 * and whether new buttons can be dragged.
 */
#include "zdndtoolbar.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zdndtoolbarconfigdialog.h"
#include "zdndtoolbutton.h"
#include "zdndtoolbuttonpreview.h"
#include "ziconpreviewdialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QTextStream>

namespace {

// A menu icon of the application's icons folder, else the theme's.
QIcon menuIcon(const QString& file, const QString& themeName)
{
    const QString path = ZAppSettings::folderPath(ZAppSettings::Icons) + QLatin1Char('/') + file;
    if (QFile::exists(path))
        return QIcon(path);
    return QIcon::fromTheme(themeName);
}

QAction* addMenuAction(QMenu* menu, const QString& text, const QIcon& icon, const char* name)
{
    QAction* action = menu->addAction(icon, text);
    action->setObjectName(QLatin1String(name));
    return action;
}

void printLoaded(int count)
{
    QTextStream(stdout) << QStringLiteral("%1 tools loaded.\n").arg(count);
}

} // namespace

ZDNDToolBar::ZDNDToolBar(ZDNDToolbarConfigDialog* dialog, QWidget* parent, QSettings* settings,
                         QStringList* defaultNames)
    : ZDNDToolBar(QStringLiteral("DNDToolBar"), dialog, parent, settings, defaultNames)
{
}

ZDNDToolBar::ZDNDToolBar(const QString& title, ZDNDToolbarConfigDialog* dialog, QWidget* parent,
                         QSettings* settings, QStringList* defaultNames)
    : QToolBar(title, parent)
    , m_dialog(dialog)
    , m_settings(settings)
{
    // Copied before init(), because loadConfig() falls back on these names when nothing is stored.
    // The caller's list need not outlive the constructor.
    if (defaultNames)
        m_defaultNames = *defaultNames;
    init();
}

void ZDNDToolBar::init()
{
    setObjectName(QStringLiteral("DNDToolBar"));
    setAcceptDrops(true);
    setupContextMenu();
    setContextMenuPolicy(Qt::DefaultContextMenu);
    loadConfig(m_settings);
    enableDragging(false);
    if (m_dialog) {
        connect(m_dialog, &ZDNDToolbarConfigDialog::aboutToShow, this, &ZDNDToolBar::dialogExecuted);
        connect(m_dialog, &QDialog::finished, this, &ZDNDToolBar::dialogClosed);
    }
}

void ZDNDToolBar::setupContextMenu()
{
    m_barMenu = new QMenu(this);
    m_configAction = addMenuAction(m_barMenu, tr("Configure this toolbar..."),
                                   menuIcon(QStringLiteral("restart.png"), QStringLiteral("configure")),
                                   "actionConfig");

    // Each row holds the address of the member that receives its action, so one loop builds the
    // menu and fills the members. applyButtonAction() later recognises the chosen entry by
    // comparing it with these members.
    struct Entry
    {
        QAction** action;
        QString text;
        const char* file;
        const char* theme;
        const char* name;
    };
    const Entry entries[] = {
        {&m_deleteAction, tr("delete"), "delete", "edit-delete", "actionDeleteTool"},
        {&m_nameAction, tr("Set tool name"), "edit", "edit-rename", "actionToolName"},
        {&m_iconAction, tr("Select symbol"), "edit_picture", "insert-image", "actionToolIcon"},
        {&m_tipAction, tr("Set tooltip"), "edit", "edit-rename", "actionToolTip"},
        {&m_lockAction, tr("Lock this button"), "edit", "object-locked", "actionLock"},
    };
    m_buttonMenu = new QMenu(this);
    for (const Entry& e : entries) {
        *e.action = addMenuAction(m_buttonMenu, e.text,
                                  menuIcon(QLatin1String(e.file), QLatin1String(e.theme)), e.name);
    }
    // The tick shows the lock state of the button the menu is opened for; buttonMenu() sets it
    // each time because all buttons share this menu.
    m_lockAction->setCheckable(true);
}

void ZDNDToolBar::addWidget(ZDNDToolButton* button)
{
    if (!button)
        return;
    // QToolBar wraps the button in an action and returns it. The button must remember it, since
    // deleting and moving work on the action, not on the widget.
    button->setAction(QToolBar::addWidget(button));
}

// Creates a button without placing it: the caller has to add or insert it. Gives null when there
// is no dialog, the name is unknown or the tool makes no button.
ZDNDToolButton* ZDNDToolBar::createTool(const QString& name)
{
    ZDNDToolButtonPreview* tool = m_dialog ? m_dialog->getTool(name) : nullptr;
    if (!tool)
        return nullptr;
    ZDNDToolButton* button = tool->createToolButton(this);
    if (!button)
        return nullptr;
    // saveConfig() stores this name and loadConfig() looks the tool up by it, so a button without
    // one could not be restored.
    if (button->getName().isEmpty())
        button->setName(name);
    button->setToolButtonStyle(toolButtonStyle());
    // A button added while the dialog is open must be draggable at once, as enableDragging() has
    // already run by then.
    button->setDraggingEnabled(m_editMode);
    return button;
}

void ZDNDToolBar::addDefaultActions()
{
    for (const QString& name : qAsConst(m_defaultNames)) {
        if (ZDNDToolButton* button = createTool(name))
            addWidget(button);
    }
}

bool ZDNDToolBar::isDraggableToolButton(QObject* object)
{
    return qobject_cast<ZDNDToolButton*>(object) != nullptr;
}

void ZDNDToolBar::enableDragging(bool enabled)
{
    for (QObject* child : children()) {
        if (isDraggableToolButton(child))
            static_cast<ZDNDToolButton*>(child)->setDraggingEnabled(enabled);
    }
    // Remembered for buttons that are created or moved here later.
    m_editMode = enabled;
}

void ZDNDToolBar::dialogExecuted()
{
    enableDragging(true);
}

void ZDNDToolBar::dialogClosed(int result)
{
    // Only a positive result such as QDialog::Accepted writes the arrangement. With any other the
    // stored one stays as it was, and the bar keeps what it shows.
    if (result > 0)
        saveConfig(m_settings);
    enableDragging(false);
}

QList<ZDNDToolButton*> ZDNDToolBar::toolButtons() const
{
    QList<ZDNDToolButton*> buttons;
    // Goes by the actions because they follow the bar's order, while children() does not reflect a
    // move. The cast leaves out separators and foreign widgets.
    for (QAction* action : actions()) {
        if (auto* button = qobject_cast<ZDNDToolButton*>(widgetForAction(action)))
            buttons.append(button);
    }
    return buttons;
}

// Adds the stored buttons behind those already on the bar; it does not clear the bar first. Every
// way out after beginGroup() has to close the array and the group, or later reads of the same
// QSettings would land in the wrong place.
void ZDNDToolBar::loadConfig(QSettings* settings)
{
    if (!settings)
        settings = m_settings;
    if (!settings || !m_dialog)
        return;
    settings->beginGroup(windowTitle());
    // A tool bar holds a few dozen buttons; a longer list is a damaged or
    // hostile file.
    const int count = ZAppSettings::beginReadArray(*settings, QStringLiteral("bt"), 256);
    // With no stored entries the bar gets its default tools.
    if (count == 0) {
        settings->endArray();
        settings->endGroup();
        printLoaded(0);
        addDefaultActions();
        return;
    }
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const QString icon = settings->value(QStringLiteral("icon")).toString();
        const QString name = settings->value(QStringLiteral("name")).toString();
        const QString text = settings->value(QStringLiteral("text")).toString();
        const QString toolTip = settings->value(QStringLiteral("toolTip"), QString()).toString();
        const bool locked = settings->value(QStringLiteral("isLocked"), false).toBool();
        ZDNDToolButton* button = createTool(name);
        // A tool that is no longer registered is left out, and the remaining entries still load.
        if (!button)
            continue;
        button->setText(text);
        button->setToolTip(toolTip);
        // Without a stored icon the button keeps the one its tool gave it.
        if (!icon.isEmpty()) {
            button->setIcon(QIcon(icon));
            button->setIconName(icon);
        }
        button->setLocked(locked);
        addWidget(button);
        // The button's own values live in a subgroup of its array entry, so their keys cannot
        // clash with the five read above. saveConfig() must use the same group name.
        settings->beginGroup(QStringLiteral("custom"));
        button->loadConfig(settings);
        settings->endGroup();
    }
    settings->endArray();
    settings->endGroup();
    printLoaded(count);
}

void ZDNDToolBar::saveConfig(QSettings* settings)
{
    if (!settings)
        settings = m_settings;
    if (!settings || !m_dialog)
        return;
    settings->beginGroup(windowTitle());
    // Empties the bar's group before writing. Otherwise the entries of removed buttons, and custom
    // values a button no longer writes, would stay in the file.
    settings->remove(QString());
    // The order the bar shows, which is the order along the bar.
    const QList<ZDNDToolButton*> buttons = toolButtons();
    settings->beginWriteArray(QStringLiteral("bt"), buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        ZDNDToolButton* button = buttons.at(i);
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("icon"), button->getIconName());
        settings->setValue(QStringLiteral("name"), button->getName());
        settings->setValue(QStringLiteral("text"), button->text());
        settings->setValue(QStringLiteral("toolTip"), button->toolTip());
        settings->setValue(QStringLiteral("isLocked"), button->isLocked());
        settings->beginGroup(QStringLiteral("custom"));
        button->saveConfig(settings);
        settings->endGroup();
    }
    settings->endArray();
    settings->endGroup();
    // Writes the changes out now instead of waiting for QSettings to do it from the event loop.
    settings->sync();
}

// Adds the button's own entries to the shared menu for one showing. The caller must take
// everything in extra out again afterwards, or the entries would turn up in the next button's
// menu.
QMenu* ZDNDToolBar::buttonMenu(ZDNDToolButton* button, QList<QAction*>* extra)
{
    m_lockAction->setChecked(button->isLocked());
    extra->clear();
    if (button->getContextMenuActions(*extra) && !extra->isEmpty()) {
        // The separator goes to the front of extra so that the caller can find it for removal. It
        // is already in the menu, hence the loop starts at 1.
        extra->prepend(m_buttonMenu->addSeparator());
        for (int i = 1; i < extra->size(); ++i)
            m_buttonMenu->addAction(extra->at(i));
    }
    return m_buttonMenu;
}

void ZDNDToolBar::applyButtonAction(ZDNDToolButton* button, QAction* chosen)
{
    // A null action means the menu was closed without a choice.
    if (!button || !chosen)
        return;
    ZDialogProvider* provider = ZDialogProvider::instance();
    if (chosen == m_deleteAction) {
        QAction* action = button->action();
        if (action) {
            // The button leaves the bar at once, but is destroyed only later from the event loop,
            // since the event being handled may have come through it.
            removeAction(action);
            // The action owns the button as its default widget.
            action->deleteLater();
        }
    } else if (chosen == m_nameAction) {
        QInputDialog input(this);
        input.setWindowTitle(tr("Give a toolbutton name"));
        input.setLabelText(tr("name:"));
        input.setTextValue(button->text());
        // An empty name is refused and the old text stays.
        if (provider->execDialog(&input) == QDialog::Accepted && !input.textValue().isEmpty())
            button->setText(input.textValue());
    } else if (chosen == m_iconAction) {
        ZIconPreviewDialog* picker = m_dialog ? m_dialog->getIconPreview() : nullptr;
        if (picker && provider->execDialog(picker) == QDialog::Accepted
            && !picker->getSelectedIcon().isEmpty()) {
            // The name and the icon are set together: the bar shows the icon, while saveConfig()
            // stores only the name, from which loadConfig() builds the icon again.
            button->setIconName(picker->getSelectedIcon());
            button->setIcon(QIcon(picker->getSelectedIcon()));
        }
    } else if (chosen == m_tipAction) {
        QInputDialog input(this);
        input.setWindowTitle(tr("New tooltip text"));
        input.setLabelText(tr("text:"));
        input.setTextValue(button->toolTip());
        // Unlike the name, an empty text is accepted, so a tooltip can be cleared.
        if (provider->execDialog(&input) == QDialog::Accepted)
            button->setToolTip(input.textValue());
    } else if (chosen == m_lockAction) {
        // Choosing a checkable entry has already toggled it, so the tick now holds the wanted
        // state, the opposite of what buttonMenu() set.
        button->setLocked(m_lockAction->isChecked());
    } else {
        // What matches none of the bar's own actions came from the button through buttonMenu().
        button->processContextMenuAction(chosen);
    }
}

void ZDNDToolBar::contextMenuEvent(QContextMenuEvent* event)
{
    ZDialogProvider* provider = ZDialogProvider::instance();
    if (!m_editMode) {
        QAction* chosen = provider->execMenu(m_barMenu, event->globalPos());
        // Showing the dialog is enough to enter edit mode, through its aboutToShow signal.
        if (chosen == m_configAction && m_dialog)
            m_dialog->show();
        event->accept();
        return;
    }
    ZDNDToolButton* button = nullptr;
    // childAt() gives the innermost widget, which may be a part inside a button, so the search
    // climbs until it meets a button or the bar itself.
    for (QWidget* w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        if ((button = qobject_cast<ZDNDToolButton*>(w)))
            break;
    }
    if (!button) {
        event->ignore();
        return;
    }
    QList<QAction*> extra;
    QMenu* menu = buttonMenu(button, &extra);
    QAction* chosen = provider->execMenu(menu, event->globalPos());
    // The button's entries are only detached, not deleted, because applyButtonAction() may still
    // hand the chosen one back to the button. The separator was made for this showing and is
    // destroyed.
    for (QAction* action : qAsConst(extra))
        menu->removeAction(action);
    if (!extra.isEmpty())
        delete extra.first(); // the separator
    applyButtonAction(button, chosen);
    event->accept();
}

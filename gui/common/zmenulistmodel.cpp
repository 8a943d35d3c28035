/*
 * Supplies a command's name and icon to the base model's data(), which calls these methods only
 * for elements that are not null.
 */
#include "zmenulistmodel.h"

ZMenuListModel::ZMenuListModel()
    : ZPointerListModel<ZCommandParam>(nullptr)
{
}

QString ZMenuListModel::elementText(ZCommandParam* command) const
{
    return command->getDisplayName();
}

QIcon ZMenuListModel::elementIcon(ZCommandParam* command) const
{
    const QString icon = command->getIcon();
    return icon.isEmpty() ? zMenuFallbackIcon() : QIcon(icon);
}

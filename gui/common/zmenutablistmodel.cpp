/*
 * Gives the base model a tab's own name and icon; data() there has already dealt with null tabs.
 */
#include "zmenutablistmodel.h"

ZMenuTabListModel::ZMenuTabListModel(QObject* parent)
    : ZPointerListModel<ZTabMetaData>(parent)
{
}

QString ZMenuTabListModel::elementText(ZTabMetaData* tab) const
{
    return tab->getName();
}

QIcon ZMenuTabListModel::elementIcon(ZTabMetaData* tab) const
{
    return tab->getIcon();
}

/*
 * Hands a thing's name and icon to the base model, which answers for null elements itself.
 */
#include "zthingmenuviewmodel.h"

ZThingMenuViewModel::ZThingMenuViewModel(QObject* parent)
    : ZPointerListModel<ZThing>(parent)
{
}

QString ZThingMenuViewModel::elementText(ZThing* thing) const
{
    return thing->getName();
}

QIcon ZThingMenuViewModel::elementIcon(ZThing* thing) const
{
    return QIcon(thing->getIcon());
}

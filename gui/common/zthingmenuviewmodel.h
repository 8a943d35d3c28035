#ifndef ZTHINGMENUVIEWMODEL_H
#define ZTHINGMENUVIEWMODEL_H

#include "tolvarnotegui_global.h"
#include "zpointerlistmodel.h"
#include "zthing.h"

// Categories, tags or notes listed in a model-driven menu: name, icon and,
// in role 132, the thing as a "ZThing*".
class TOLVARNOTEGUI_EXPORT ZThingMenuViewModel : public ZPointerListModel<ZThing>
{
    Q_OBJECT
public:
    explicit ZThingMenuViewModel(QObject* parent = nullptr);

protected:
    QString elementText(ZThing* thing) const override;
    QIcon elementIcon(ZThing* thing) const override;
};

#endif

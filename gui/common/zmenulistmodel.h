#ifndef ZMENULISTMODEL_H
#define ZMENULISTMODEL_H

#include "tolvarnotegui_global.h"
#include "zpointerlistmodel.h"
#include "zcommandparam.h"

// Extension commands listed in a model-driven menu: display name, icon and,
// in role 132, the command as a "ZCommandParam*".
class TOLVARNOTEGUI_EXPORT ZMenuListModel : public ZPointerListModel<ZCommandParam>
{
    Q_OBJECT
public:
    ZMenuListModel();

protected:
    QString elementText(ZCommandParam* command) const override;
    QIcon elementIcon(ZCommandParam* command) const override;
};

#endif

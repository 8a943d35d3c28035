#ifndef ZMENUTABLISTMODEL_H
#define ZMENUTABLISTMODEL_H

#include "tolvarnotegui_global.h"
#include "zpointerlistmodel.h"
#include "ztabmetadata.h"

// Open tabs listed in a model-driven menu: name, icon and, in role 132, the
// tab's descriptor as a "ZTabMetaData*".
class TOLVARNOTEGUI_EXPORT ZMenuTabListModel : public ZPointerListModel<ZTabMetaData>
{
    Q_OBJECT
public:
    explicit ZMenuTabListModel(QObject* parent = nullptr);

protected:
    QString elementText(ZTabMetaData* tab) const override;
    QIcon elementIcon(ZTabMetaData* tab) const override;
};

#endif

#ifndef TOOLBUTTONITEMMODEL_H
#define TOOLBUTTONITEMMODEL_H

#include "tolvarnotewidget_global.h"

#include <QAbstractItemModel>
#include <QMap>

class ZDNDToolButtonPreview;

// The registered tools of a tool bar configuration dialog, one row each in
// registration order.
class TOLVARNOTEWIDGET_EXPORT toolButtonItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit toolButtonItemModel(QObject* parent = nullptr);

    // False for a null tool or a name already taken.
    bool addTool(const QString& name, ZDNDToolButtonPreview* tool);
    ZDNDToolButtonPreview* tool(const QString& name) const;
    ZDNDToolButtonPreview* tool(int row) const;
    int toolRow(const QString& name) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QMap<QString, ZDNDToolButtonPreview*> m_tools;
    QMap<int, QString> m_names;
};

#endif

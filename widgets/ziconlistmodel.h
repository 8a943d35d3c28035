#ifndef ZICONLISTMODEL_H
#define ZICONLISTMODEL_H

#include "tolvarnotewidget_global.h"

#include <QAbstractListModel>
#include <QStringList>

// One row per picture for list views in icon mode: the picture as decoration,
// the parallel entry of nameList as display text and the path under
// Qt::UserRole. Like the grid model, setting the list emits no model signal.
class TOLVARNOTEWIDGET_EXPORT ZIconListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZIconListModel(QObject* parent = nullptr);

    void setIconList(QStringList& list);
    QStringList iconList() const { return m_icons; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Display names, one per row; the owner assigns them directly.
    QStringList nameList;

private:
    QStringList m_icons;
};

#endif

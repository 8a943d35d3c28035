/*
 * Serves the global colour list as a one-column model. One string per row both paints the swatch
 * and is returned as the row's value, so the two cannot differ.
 */
#include "zcolormenuviewmodel.h"

#include "zcolorlist.h"
#include "zitemroles.h"
#include "zmenumodelrow.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

ZColorMenuViewModel::ZColorMenuViewModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ZColorMenuViewModel::rowCount(const QModelIndex&) const
{
    return gColorListSize;
}

int ZColorMenuViewModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZColorMenuViewModel::data(const QModelIndex& index, int role) const
{
    // This check has to precede the array access below, which uses the row as it is.
    if (!zMenuModelRow(index, gColorListSize))
        return QVariant();
    const QString& text = gColorList[index.row()];
    switch (role) {
    case Qt::DecorationRole: {
        QColor colour;
        colour.setNamedColor(text);
        // The swatch is painted anew for each decoration request; nothing is cached.
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        return QIcon(swatch);
    }
    case ZItemRole:
        return text;
    default:
        return QVariant();
    }
}

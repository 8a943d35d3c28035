/*
 * Turns snapshot names into rows for a view. setList() filters, sorts and stores them between the
 * reset calls that make views read again, and data() answers from that stored list with a local
 * date or the raw name.
 */
#include "zsnapshotlistmodel.h"

#include "zitemroles.h"
#include "zstoresnapshot.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

ZSnapshotListModel::ZSnapshotListModel(int kind) : QAbstractListModel(nullptr), m_kind(kind) {}

void ZSnapshotListModel::setList(QStringList given)
{
    beginResetModel();
    names.clear();
    // Names come from a cloud listing: only all-digit times are kept, and
    // they are ordered by their value, newest first.
    for (const QString& name : qAsConst(given)) {
        if (ZStoreSnapshot::isSnapshotName(name) && !names.contains(name))
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Compared as numbers because text order would put "999" before "1000" in a newest-first
        // list.
        return a.toULongLong() > b.toULongLong();
    });
    endResetModel();
}

int ZSnapshotListModel::rowCount(const QModelIndex&) const
{
    return names.size();
}

int ZSnapshotListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZSnapshotListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= names.size())
        return QVariant();
    const QString& name = names.at(index.row());
    if (role == Qt::DisplayRole) {
        // For example, "86400000" is one day after the epoch, 2 January 1970 in UTC, converted
        // here to local time.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(name.toULongLong()));
        return QLocale::system().toString(when, QLocale::LongFormat);
    }
    if (role == ZItemRole)
        return name;
    return QVariant();
}

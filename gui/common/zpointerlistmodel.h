#ifndef ZPOINTERLISTMODEL_H
#define ZPOINTERLISTMODEL_H

#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenumodelrow.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>

// The shape the menu list models share: one row per element of their own
// copy of a list, the element's text and icon, and in role 132 the element
// as a T* variant. A null element has no text and the application icon.
template <class T>
class ZPointerListModel : public QAbstractListModel
{
public:
    explicit ZPointerListModel(QObject* parent)
        : QAbstractListModel(parent)
    {
        zRegisterGuiMetaTypes();
    }

    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_list.size(); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!zMenuModelRow(index, m_list.size()))
            return QVariant();
        T* element = m_list.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return element ? QVariant(elementText(element)) : QVariant();
        case Qt::DecorationRole:
            return element ? elementIcon(element) : zMenuFallbackIcon();
        case ZItemRole:
            return QVariant::fromValue<T*>(element);
        default:
            return QVariant();
        }
    }

    // Keeps its own copy; the menu reads it at its next opening.
    void setList(QList<T*>& list) { m_list = list; }

protected:
    virtual QString elementText(T* element) const = 0;
    virtual QIcon elementIcon(T* element) const = 0;

private:
    QList<T*> m_list;
};

#endif

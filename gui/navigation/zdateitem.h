#ifndef ZDATEITEM_H
#define ZDATEITEM_H

#include "tolvarnotegui_global.h"
#include "zthing.h"

#include <QList>
#include <QMetaType>
#include <QPointer>

class ZNoteStore;

// One node of the creation-date tree: a store, a year (uid "2012"), a month
// ("2012-03", named "03") or a day ("2012-03-05", named "03-05"), with the
// number of notes created in it. A node owns its children.
class TOLVARNOTEGUI_EXPORT ZDateItem : public ZThing
{
    Q_OBJECT
public:
    explicit ZDateItem(ZDateItem* parent = nullptr);
    ~ZDateItem() override;

    QString getUid() override { return m_uid; }
    void setUid(const QString& value) override { m_uid = value; }
    QString getName() override { return m_name; }
    void setName(const QString& value) override { m_name = value; }
    QString getIcon() override { return QString(); }
    void setIcon(const QString&) override {}
    QVariant getUserData(const QString&) override { return QVariant(QString()); }
    void setUserData(const QString&, const QVariant&) override {}

    ZDateItem* parentItem() const { return m_parent; }
    ZDateItem* child(int index) const { return m_children.value(index); }
    int childCount() const { return m_children.size(); }
    QList<ZDateItem*> children() const { return m_children; }
    // The row among the parent's children: 0 without parent, -1 when not there.
    int row() const;
    // Appends the child and becomes its parent.
    void addChild(ZDateItem* child);
    // Takes every child out without releasing it.
    QList<ZDateItem*> takeChildren();

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    ZNoteStore* store() const { return m_store.data(); }
    void setStore(ZNoteStore* store) { m_store = store; }

private:
    ZDateItem* m_parent = nullptr;
    QList<ZDateItem*> m_children;
    QString m_uid;
    QString m_name;
    int m_count = 0;
    QPointer<ZNoteStore> m_store;
};

Q_DECLARE_METATYPE(ZDateItem*)

#endif

#ifndef PROPERTYFIXTURE_H
#define PROPERTYFIXTURE_H

#include "../../gui/navigation/catalogfixture.h"
#include "zextdata.h"
#include "znotegui.h"
#include "znoteguibroker.h"
#include "ztabmetadata.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>

// Stores in a temporary application folder, a main window stand-in that
// records what the panels ask of it, and drops and pastes made by hand.
namespace PropertyFixture {

class Gui : public ZNoteGui
{
public:
    Gui() { ZNoteGuiBroker::getInstance()->target = this; }
    ~Gui() override { ZNoteGuiBroker::getInstance()->target = nullptr; }

    int openCenterTab(ZThing* thing, const QString& para) override
    {
        calls << QStringLiteral("openCenterTab ") + thing->getUid() + QLatin1Char(' ') + para;
        return 0;
    }
    int addWidget2Right(ZTabMetaData* meta) override
    {
        rightWidgets << meta;
        calls << QStringLiteral("addWidget2Right ") + meta->getId();
        return 0;
    }
    int removeWidget2Right(const QString& id) override
    {
        calls << QStringLiteral("removeWidget2Right ") + id;
        return 0;
    }
    void registZThingSelectedListener(const QString& id, const QString& typeName) override
    {
        calls << QStringLiteral("listener ") + id + QLatin1Char(' ') + typeName;
    }

    QStringList calls;
    QList<ZTabMetaData*> rightWidgets;
};

// The records of a uid in a store as "type name dest", sorted (records made
// in the same second have no order of their own).
inline QStringList recordsOf(ZNoteStore* store, const QString& uid, int type = 0)
{
    QStringList out;
    const QList<ZExtData*> records = store->queryExtDataBySrc(uid, type);
    for (ZExtData* record : records)
        out << QStringLiteral("%1 %2 %3").arg(record->getType()).arg(record->getName(), record->getDest());
    qDeleteAll(records);
    out.sort();
    return out;
}

// Drops data on the widget as a drag would end. The application delivers
// drop events only during a drag of its own, so the widget gets it directly.
inline void drop(QWidget* widget, QMimeData* data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(widget)->event(&event);
    delete data;
}

inline QMimeData* urlData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

inline QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// A new record stored directly, as one that arrived from elsewhere.
inline QString addRecord(ZNoteStore* store, const QString& src, uint type, const QString& name, const QString& dest)
{
    ZExtData record;
    record.setSrc(src);
    record.setType(type);
    record.setName(name);
    record.setDest(dest);
    return store->insertExtData(&record) ? record.getUid() : QString();
}

} // namespace PropertyFixture

#endif

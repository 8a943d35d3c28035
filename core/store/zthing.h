#ifndef ZTHING_H
#define ZTHING_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Base of every entity a store hands out (notes, categories, tags, extension
// data) and of the extension host's commands and extensions: an identifier,
// a name, an icon and named user data behind virtual operations, so that
// views, scripts and statistics can treat any of them alike.
// An entity is owned by whoever created it, never by a Qt parent.
class TOLVARNOTECORE_EXPORT ZThing : public QObject
{
    Q_OBJECT
public:
    ZThing();
    ~ZThing() override;

    Q_INVOKABLE virtual QString getUid();
    Q_INVOKABLE virtual void setUid(const QString& value);
    Q_INVOKABLE virtual QString getName();
    Q_INVOKABLE virtual void setName(const QString& value);
    Q_INVOKABLE virtual QString getIcon();
    Q_INVOKABLE virtual void setIcon(const QString& value);
    // A text variant holding empty text, whatever the key.
    Q_INVOKABLE virtual QVariant getUserData(const QString& key);
    Q_INVOKABLE virtual void setUserData(const QString& key, const QVariant& value);
};

#endif

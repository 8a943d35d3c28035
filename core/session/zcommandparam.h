#ifndef ZCOMMANDPARAM_H
#define ZCOMMANDPARAM_H

#include "tolvarnotecore_global.h"
#include "zthing.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// A command an extension (or the main window) puts in a menu, a context menu
// or on a tool button. Choosing it sends the command name with the parameter
// map as a message to the extension that handles it.
class TOLVARNOTECORE_EXPORT ZCommandParam : public ZThing
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ getUid WRITE setUid)
    Q_PROPERTY(QString commandName READ getName WRITE setName)
    Q_PROPERTY(QString displayName READ getDisplayName WRITE setDisplayName)
    Q_PROPERTY(QString extensionId READ getExtensionId WRITE setExtensionId)
public:
    ZCommandParam();
    ~ZCommandParam() override;

    QString getUid() override { return m_uid; }
    void setUid(const QString& value) override { m_uid = value; }
    // The command name, which is the message sent when the command is chosen.
    QString getName() override { return m_commandName; }
    void setName(const QString& value) override { m_commandName = value; }

    Q_INVOKABLE QString getDisplayName() const { return m_displayName; }
    Q_INVOKABLE void setDisplayName(const QString& value) { m_displayName = value; }
    Q_INVOKABLE QString getExtensionId() const { return m_extensionId; }
    Q_INVOKABLE void setExtensionId(const QString& value) { m_extensionId = value; }
    // The map itself, so callers can fill it in place (a reference, which
    // the meta-object system cannot hand to scripts).
    QMap<QString, QVariant>& getParams() { return m_params; }
    Q_INVOKABLE void setParams(const QMap<QString, QVariant>& value) { m_params = value; }
    Q_INVOKABLE void addParam(const QString& key, const QVariant& value) { m_params.insert(key, value); }

private:
    QString m_uid;
    QString m_extensionId;
    QString m_commandName;
    QString m_displayName;
    QMap<QString, QVariant> m_params;
};
Q_DECLARE_METATYPE(ZCommandParam*)

#endif

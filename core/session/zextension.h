/*
 * Holds what is known about one extension between loading and shutdown. ZExtensionManager creates
 * the record once the plug-in library has loaded, stores the plug-in pointer and the folder, and
 * then passes the parsed descriptor map to parseFromFile(). From then on the descriptor texts
 * serve lookups and the choice of launch type, while the status decides whether the plug-in gets
 * started, stopped or sent messages. The properties make the same values readable by name through
 * Qt's meta-object system, with status also writable.
 */
#ifndef ZEXTENSION_H
#define ZEXTENSION_H

#include "tolvarnotecore_global.h"
#include "zthing.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

class TolvarNotePluginInterface;

// One loaded extension: the texts of its descriptor file, its folder, its
// run status and its plug-in.
class TOLVARNOTECORE_EXPORT ZExtension : public ZThing
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ getUid)
    Q_PROPERTY(QString name READ getName)
    Q_PROPERTY(QString desc READ getDesc)
    Q_PROPERTY(QString version READ getVer)
    Q_PROPERTY(QString providerName READ getProviderName)
    Q_PROPERTY(QString providerDesc READ getProviderDesc)
    Q_PROPERTY(QString launchType READ getLaunchType)
    Q_PROPERTY(QString launchFile READ getLaunchFile)
    Q_PROPERTY(QString extensionDir READ getExtensionDir)
    Q_PROPERTY(int status READ getStatus WRITE setStatus)
public:
    // The manager compares these values with the plain int from getStatus(), and setStatus()
    // stores an int without a range check.
    enum Status {
        Disabled = 0,
        Ready = 1,
        Running = 2
    };

    ZExtension();
    ~ZExtension() override;

    QString getUid() override { return m_uid; }
    QString getName() override { return m_name; }
    Q_INVOKABLE QString getDesc() const { return m_desc; }
    Q_INVOKABLE QString getVer() const { return m_version; }
    Q_INVOKABLE QString getProviderName() const { return m_providerName; }
    Q_INVOKABLE QString getProviderDesc() const { return m_providerDesc; }
    Q_INVOKABLE QString getLaunchType() const { return m_launchType; }
    Q_INVOKABLE QString getLaunchFile() const { return m_launchFile; }
    Q_INVOKABLE QString getExtensionDir() const { return m_extensionDir; }
    Q_INVOKABLE int getStatus() const { return m_status; }
    Q_INVOKABLE void setStatus(int value) { m_status = value; }
    Q_INVOKABLE void setExtensionDir(const QString& str) { m_extensionDir = str; }

    TolvarNotePluginInterface* getPluginHandle() const { return m_plugin; }
    // Stores the pointer only; the record neither creates nor deletes the plug-in object.
    void setPluginInterface(TolvarNotePluginInterface* plugin) { m_plugin = plugin; }

    // Replaces the nine descriptor texts with the map's values ("uid",
    // "name", "desc", "version", "providerName", "providerDesc",
    // "launchType", "launchFile", "formartVer"; missing keys give empty
    // text). Folder, status and plug-in stay. Answers 0.
    int parseFromFile(QMap<QString, QVariant>& map);

protected:
    void setUid(const QString& value) override { m_uid = value; }
    void setName(const QString& value) override { m_name = value; }

private:
    QString m_uid;
    QString m_name;
    QString m_desc;
    QString m_version;
    QString m_providerName;
    QString m_providerDesc;
    QString m_launchType;
    QString m_launchFile;
    // Filled from the key spelled "formartVer"; descriptors must use that spelling.
    QString m_formatVersion;
    // Handed to the plug-in's startup() as its folder.
    QString m_extensionDir;
    TolvarNotePluginInterface* m_plugin = nullptr;
    // loadAllExtensions() replaces this start value with Disabled or Ready; startupExtension()
    // calls a plug-in only while the status is not Running.
    int m_status = Running;
};
Q_DECLARE_METATYPE(ZExtension*)

#endif

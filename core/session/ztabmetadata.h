#ifndef ZTABMETADATA_H
#define ZTABMETADATA_H

#include "tolvarnotecore_global.h"

#include <QIcon>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

class QAction;
class QWidget;

// The kind of page a tab descriptor stands for.
enum ZTabMetaType_t : qint32 {
    // Property pages of a category or tag opened in the centre.
    ZTabMeta_PropertyPage = 0,
    // A thing opened in a centre tab: a note editor page, saved on close.
    ZTabMeta_ThingEditor = 3,
    // Help, wiki and feedback web pages.
    ZTabMeta_WebPage = 5,
    // Tool pages: network details, store configuration, cloud storages,
    // account information.
    ZTabMeta_ToolPage = 6,
    // Pages and side-panel widgets contributed by plug-ins.
    ZTabMeta_Extension = 256
};
Q_DECLARE_METATYPE(ZTabMetaType_t)

// Describes a tab, panel or widget added to the main window. It does not own
// its widget or its configuration action.
class TOLVARNOTECORE_EXPORT ZTabMetaData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ZTabMetaType_t type READ getType WRITE setType)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(QIcon icon READ getIcon WRITE setIcon)
    Q_PROPERTY(QWidget* widget READ getWidget WRITE setWidget)
    Q_PROPERTY(QVariant metaData READ getMetaData WRITE setMetaData)
public:
    explicit ZTabMetaData(QObject* parent = nullptr);
    ~ZTabMetaData() override;

    Q_INVOKABLE ZTabMetaType_t getType() const { return m_type; }
    Q_INVOKABLE void setType(ZTabMetaType_t value) { m_type = value; }
    Q_INVOKABLE QString getName() const { return m_name; }
    Q_INVOKABLE void setName(const QString& value) { m_name = value; }
    Q_INVOKABLE QString getId() const { return m_id; }
    Q_INVOKABLE void setId(const QString& value) { m_id = value; }
    Q_INVOKABLE QIcon getIcon() const { return m_icon; }
    Q_INVOKABLE void setIcon(const QIcon& value) { m_icon = value; }
    Q_INVOKABLE QWidget* getWidget() const { return m_widget; }
    // Also records this descriptor on the widget as its dynamic property
    // "ZTabMetaData", so the owner of a tab can find the descriptor again.
    Q_INVOKABLE void setWidget(QWidget* wg);
    Q_INVOKABLE QVariant getMetaData() const { return m_metaData; }
    Q_INVOKABLE void setMetaData(const QVariant& value) { m_metaData = value; }
    Q_INVOKABLE QAction* getConfigAction() const { return m_configAction; }
    Q_INVOKABLE void setConfigAction(QAction* value) { m_configAction = value; }

    // The descriptor recorded on a widget by setWidget, or null.
    static ZTabMetaData* fromWidget(const QWidget* wg);

private:
    ZTabMetaType_t m_type = ZTabMeta_PropertyPage;
    QString m_name;
    QString m_id;
    QIcon m_icon;
    QWidget* m_widget = nullptr;
    QVariant m_metaData;
    QAction* m_configAction = nullptr;
};
Q_DECLARE_METATYPE(ZTabMetaData*)

#endif

/*
 * Exposes a tag to Qt's property system and to calls by name, its fields held as plain members
 * until save() passes the object to its store. Most accessors touch just those members, while icon
 * and style lookups also involve the store given to setStore.
 */
#ifndef ZNOTETAG_H
#define ZNOTETAG_H

#include "tolvarnotecore_global.h"
#include "zthing.h"

#include <QMap>
#include <QString>
#include <QVariant>

class ZNoteStore;

// A tag of a store. Its style map doubles as its user-data text.
class TOLVARNOTECORE_EXPORT ZNoteTag : public ZThing
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ getUid WRITE setUid)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(QString icon READ getIcon WRITE setIcon)
    Q_PROPERTY(QString desc READ getDesc WRITE setDesc)
    Q_PROPERTY(int flag READ getFlag WRITE setFlag)
    Q_PROPERTY(uint noteNum READ getNoteNumU WRITE setNoteNumU)

public:
    ZNoteTag();

    Q_INVOKABLE QString getUid() override;
    Q_INVOKABLE void setUid(const QString& value) override;
    Q_INVOKABLE QString getName() override;
    Q_INVOKABLE void setName(const QString& value) override;
    Q_INVOKABLE QString getIcon() override;
    Q_INVOKABLE void setIcon(const QString& value) override;

    // Gives the tag's own icon with no fallback, so empty means none is set.
    Q_INVOKABLE QString getIconDirect();
    Q_INVOKABLE QString getDesc();
    Q_INVOKABLE void setDesc(const QString& value);
    Q_INVOKABLE int getFlag();
    Q_INVOKABLE void setFlag(int value);
    Q_INVOKABLE int getSeq();
    Q_INVOKABLE void setSeq(int value);
    Q_INVOKABLE int getNoteNum();
    Q_INVOKABLE void setNoteNum(int num);
    Q_INVOKABLE QString getScript();
    Q_INVOKABLE void setScript(const QString& value);

    Q_INVOKABLE QString getStyleValues();
    Q_INVOKABLE void setStyleValues(const QString& text);
    Q_INVOKABLE QString getStyle(const QString& key);
    Q_INVOKABLE void setStyle(const QString& key, const QString& value);
    Q_INVOKABLE QString getUserDatas();
    Q_INVOKABLE void setUserDatas(const QString& text);

    [[nodiscard]] Q_INVOKABLE bool save();

    ZNoteStore* getStore() const { return m_store; }
    void setStore(ZNoteStore* store) { m_store = store; }

private:
    // The casts carry a negative count through the unsigned property: -1 reads as 4294967295, and
    // writing that back gives -1.
    uint getNoteNumU() { return uint(m_noteNum); }
    void setNoteNumU(uint num) { m_noteNum = int(num); }

    QString m_uid;
    QString m_name;
    QString m_icon;
    QString m_desc;
    int m_flag = 0;
    int m_seq = 0;
    int m_noteNum = 0;
    QString m_script;
    // Shared by the style and user-data calls: a change through one shows in the other.
    QMap<QString, QVariant> m_style;
    // Null until setStore; not deleted here, so the store must outlive its use by the tag.
    ZNoteStore* m_store = nullptr;
};

Q_DECLARE_METATYPE(ZNoteTag*)

#endif

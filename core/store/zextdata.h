#ifndef ZEXTDATA_H
#define ZEXTDATA_H

#include "zthing.h"

class ZNoteStore;

// Kinds of extension data records; the store treats the type only as a filter.
enum ZExtDataType {
    ZEXTDATA_NOTELINK = 1,   // link to another note
    ZEXTDATA_FILELINK = 4,   // link to a local file (note property panel)
    ZEXTDATA_WEBLINK = 5,    // web link (note property panel)
    ZEXTDATA_ATTACHMENT = 6  // attachment file of the store
};

// One extension data record: a typed link from a note (src) to something
// else (dest), one row of the "extdata" table.
class TOLVARNOTECORE_EXPORT ZExtData : public ZThing
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ getUid WRITE setUid)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(QString srcUid READ getSrc WRITE setSrc)
    Q_PROPERTY(QString dest READ getDest WRITE setDest)
    Q_PROPERTY(QString style READ getStyle WRITE setStyle)
    Q_PROPERTY(uint type READ getType WRITE setType)
public:
    ZExtData();

    QString getUid() override;
    void setUid(const QString& value) override;
    QString getName() override;
    void setName(const QString& value) override;

    Q_INVOKABLE QString getSrc() const;
    Q_INVOKABLE void setSrc(const QString& value);
    Q_INVOKABLE QString getDest() const;
    Q_INVOKABLE void setDest(const QString& value);
    Q_INVOKABLE uint getType() const;
    Q_INVOKABLE void setType(uint value);
    // The record's style, or the process-wide default when it has none.
    Q_INVOKABLE QString getStyle() const;
    Q_INVOKABLE QString getStyleDirect() const;
    // Takes "note_title_style" out of a JSON object text; anything else
    // leaves the style unchanged.
    Q_INVOKABLE void setStyle(const QString& value);
    Q_INVOKABLE static void setDefaultStyle(const QString& value);

    // The store that loaded the record (not owned); null for a new record.
    ZNoteStore* getStore() const;
    void setStore(ZNoteStore* store);

private:
    QString m_uid;
    QString m_name;
    QString m_src;
    QString m_dest;
    uint m_type = 0;
    QString m_style;
    ZNoteStore* m_store = nullptr;
};

#endif

#ifndef ZNOTE_H
#define ZNOTE_H

#include "tolvarnotecore_global.h"
#include "znotefields.h"
#include "zthing.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class ZNoteStore;
class ZNoteTemplate;

// Content type bits of a note.
enum ZNoteType_t {
    ZNOTE_TYPE_ZNF = 1,      // body is index.htm of <root>/notes/<uid>.znf
    ZNOTE_TYPE_TEXT = 2,     // plain text note, opened in the text editor
    ZNOTE_TYPE_SINGLE = 8    // body is index.htm of the single-note archive at filePath
};

// One note of one store. The store owns the notes it loaded or inserted.
class TOLVARNOTECORE_EXPORT ZNote : public ZThing
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ getUid WRITE setUid)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(QString icon READ getIcon WRITE setIcon)
    Q_PROPERTY(QString digest READ getDigest WRITE setDigest)
    Q_PROPERTY(QString content READ getContent WRITE setContent)
    Q_PROPERTY(QString categoryId READ getCategoryId WRITE setCategoryId)
    Q_PROPERTY(QString md5sum READ getMd5sum WRITE setMd5sum)
    Q_PROPERTY(int seq READ getSeq WRITE setSeq)
    Q_PROPERTY(int noteflag READ getNoteflag WRITE setNoteflag)

public:
    ZNote();
    // Copy construction gives an empty note; values are copied with operator=.
    ZNote(const ZNote& other);
    ~ZNote() override;

    ZNote& operator=(ZNote& other);

    Q_INVOKABLE QString getUid() override;
    Q_INVOKABLE void setUid(const QString& value) override;
    Q_INVOKABLE QString getName() override;
    Q_INVOKABLE void setName(const QString& value) override;
    Q_INVOKABLE QString getIcon() override;
    Q_INVOKABLE void setIcon(const QString& value) override;

    Q_INVOKABLE QString getIconDirect();
    Q_INVOKABLE QString getDigest();
    Q_INVOKABLE void setDigest(const QString& value);
    Q_INVOKABLE QString getCategoryId();
    Q_INVOKABLE void setCategoryId(const QString& value);
    Q_INVOKABLE uint getContentType();
    Q_INVOKABLE void setContentType(uint value);
    Q_INVOKABLE int getSeq();
    Q_INVOKABLE void setSeq(int value);
    Q_INVOKABLE int getNoteflag();
    Q_INVOKABLE void setNoteflag(int value);
    Q_INVOKABLE QString getCreatetime();
    Q_INVOKABLE void setCreatetime(const QString& value);
    Q_INVOKABLE QString getModifytime();
    Q_INVOKABLE void setModifytime(const QString& value);
    Q_INVOKABLE QString getMd5sum();
    Q_INVOKABLE void setMd5sum(const QString& value);

    Q_INVOKABLE QString getStyleValues();
    Q_INVOKABLE void setStyleValues(const QString& text);
    Q_INVOKABLE QString getStyle(const QString& key);
    Q_INVOKABLE void setStyle(const QString& key, const QString& value);

    Q_INVOKABLE QString getIconFile();
    Q_INVOKABLE QString getContent(bool noCache = true);
    QString loadContent(bool noCache = true);
    Q_INVOKABLE void setContent(const QString& text);
    [[nodiscard]] Q_INVOKABLE bool saveNote(bool saveContent = true);
    Q_INVOKABLE QString getContentResPath();
    bool fromTemplate(ZNoteTemplate* temple);

    // The body a note without an archive yet shows, and that a new archive holds.
    static QString emptyNotePage();
    // The page shown for a note whose archive is there but whose body
    // cannot be read.
    static QString unreadableNotePage();
    // The page shown for a note whose body is larger than an archive entry
    // may be to be read (kavlo::Archive::maxEntrySize()).
    static QString tooLargeNotePage();
    // Host part of the note: URLs this program writes; ignored when resolving.
    static QString noteResourceHost();

    ZNoteStore* getStore() const;
    void setStore(ZNoteStore* store);

    // The in-memory body of a note kept in the content column.
    QString getContentDirect() const { return m_content; }
    // Gives up the first page held before an archive-backed note had its
    // archive; the store calls it once the archive holds that page.
    void releaseWrittenBody();

    // The fields as the note's row held them when this object last read or
    // wrote it. A save writes only the fields that differ from them (what
    // was changed through this object) and leaves the others as the row
    // holds them now. False for an object that never had a row.
    bool hasStoredFields() const { return m_hasStored; }
    ZNoteFields storedFields() const { return m_stored; }
    // The fields the object holds now.
    ZNoteFields fields() const;
    // The object's fields are what its row holds.
    void markStored();
    // The row holds stored now. exact (after this object's own save): the
    // object takes it as it is. Otherwise only the fields not changed
    // through this object take the row's values; a change not saved yet
    // stays for the next save.
    void takeStored(const ZNoteFields& stored, bool exact);

    // Path of the single-note archive of a note with content type 8.
    QString filePath;

private:
    QString m_uid;
    QString m_name;
    QString m_icon;
    uint m_contentType = 0;
    QString m_content;
    QString m_digest;
    QString m_categoryId;
    QString m_createtime;
    QString m_modifytime;
    QString m_md5sum;
    int m_seq = 0;
    int m_noteflag = 0;
    QMap<QString, QVariant> m_style;
    QPointer<ZNoteStore> m_store;
    ZNoteFields m_stored;
    bool m_hasStored = false;
};

Q_DECLARE_METATYPE(ZNote*)

#endif

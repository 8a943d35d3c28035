#ifndef ZCSFILEINFO_H
#define ZCSFILEINFO_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>

// The metadata of one cloud file or folder. Providers fill the fields
// directly; readers use the accessors. A record never has a Qt parent: its
// receiver deletes it.
class TOLVARNOTECORE_EXPORT ZcsFileInfo : public QObject
{
    Q_OBJECT
public:
    explicit ZcsFileInfo(QObject* parent = nullptr);

    QString id() const { return m_id; }
    qint64 bytes() const { return m_bytes; }
    QString modified() const { return m_modified; }
    QString path() const { return m_path; }
    bool isDir() const { return m_isDir; }
    bool isDeleted() const { return m_isDeleted; }
    QString etag() const { return m_etag; }
    QString revisionHash() const { return m_revisionHash; }
    QString downloadUrl() const { return m_downloadUrl; }

    QString m_id;
    qint64 m_bytes = 0;
    QString m_modified;
    QString m_path;           // full cloud path
    bool m_isDir = false;
    bool m_isDeleted = false;
    QString m_etag;
    QString m_revisionHash;
    QString m_downloadUrl;
};


#endif

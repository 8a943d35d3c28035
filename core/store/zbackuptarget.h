#ifndef ZBACKUPTARGET_H
#define ZBACKUPTARGET_H

#include "tolvarnotecore_global.h"

#include <QString>

// Where the backup of a store really writes, and whether it may. The copy
// goes to <chosen folder>/<store folder's name>, worked out with links and
// ".." resolved. It may not be the store's own folder, lie inside it or
// hold it; nor be an open store's folder (of this process or another), lie
// inside one or hold one; nor be a folder whose database file is not an
// earlier copy of this store (another store's, or any other file): the
// copy would be put in place over it.
class TOLVARNOTECORE_EXPORT ZBackupTarget
{
public:
    // storeRoot is the store's folder, databaseName its database file's name
    // and rootId the store's root id.
    ZBackupTarget(const QString& chosen, const QString& storeRoot, const QString& databaseName,
                  const QString& rootId);

    // The folder the copy goes to.
    QString path() const { return m_path; }
    // Why the copy may not go there, told to the user; empty when it may.
    QString refusal() const { return m_refusal; }

    // path as the file system knows it: links and ".." resolved as far as
    // the path exists, the rest appended.
    static QString resolved(const QString& path);

private:
    QString check(const QString& storeRoot, const QString& databaseName, const QString& rootId) const;

    QString m_path;
    QString m_refusal;
};

#endif

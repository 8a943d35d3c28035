#ifndef ZCATEGORYLOOPWATCH_H
#define ZCATEGORYLOOPWATCH_H

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Loops of categories that another copy's rows close and open again as
// they go in, row by row. This copy moved a category under another while
// the other copy, not synced since, moved that one under the first; the
// other copy met both moves first, broke the loop by moving one of them
// home, and sent that move after its own. Where the category it moved out
// had its place in the loop from this copy (its parent was not set by the
// rows taken in), this copy's move was undone, and its user is told.
class ZCategoryLoopWatch
{
public:
    // Reads the category rows of db as they are before the rows go in.
    bool start(const QSqlDatabase& db);
    // After a row of the category table about uid went in.
    void rowReplayed(const QString& uid);

    // The categories whose place in a loop the rows closed was this copy's
    // and that the rows moved out of it again, uid to name; *home the name
    // of where the first of them went (rootName for the root rootId).
    QMap<QString, QString> movedOut(const QString& rootId, const QString& rootName, QString* home) const;
    // The categories whose parent the rows set.
    QStringList moved() const { return QStringList(m_setByRows.cbegin(), m_setByRows.cend()); }

private:
    struct Loop
    {
        QHash<QString, QString> parents; // each member's parent while the loop stood
        QSet<QString> ownPlaces;         // members whose parent was this copy's then
    };
    QString nameOf(const QString& uid) const;

    QSqlDatabase m_db;
    QHash<QString, QString> m_parentOf;
    QSet<QString> m_setByRows;
    QList<Loop> m_loops;
};

#endif

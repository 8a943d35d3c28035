#ifndef ZSTOREFOLDERCLASH_H
#define ZSTOREFOLDERCLASH_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QPointer>

class QWidget;
class ZCloudStorage;
class ZNoteStore;

// Asks the user what to do with an open store whose cloud folder (the one
// of its name) holds another store: take the cloud's store (this one is set
// aside beside it and the cloud's comes down into its folder), bind this
// one under another folder name, or leave it unbound for now. Also tells
// the user of a download of the cloud's store that failed half way.
class TOLVARNOTEGUI_EXPORT ZStoreFolderClash : public QObject
{
    Q_OBJECT
public:
    // Answers the cloud manager's storeFolderTaken with the question over
    // the window it was asked from (window when that is none of ours).
    explicit ZStoreFolderClash(QWidget* window, QObject* parent = nullptr);

public slots:
    void ask(ZNoteStore* store, ZCloudStorage* storage);
    void tell(const QString& text);

private:
    // The window a question or a warning comes up over.
    QWidget* window() const;
    void takeCloudStore(ZNoteStore* store);
    void bindUnderOtherName(ZNoteStore* store, ZCloudStorage* storage, const QString& folder);

    QPointer<QWidget> m_window;
    // A question is on the screen, about that store.
    bool m_asking = false;
    QPointer<ZNoteStore> m_askedStore;
};

#endif

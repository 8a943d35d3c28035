#ifndef ZTHUMBNAILDIALOG_H
#define ZTHUMBNAILDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>
#include <QPointer>

class ZNoteStore;

// Makes the note previews of a store: all of them when regenerate is set,
// else only the missing ones. Run modally.
class TOLVARNOTEGUI_EXPORT ZThumbnailDialog : public QDialog
{
    Q_OBJECT
public:
    ZThumbnailDialog(ZNoteStore* store, bool regenerate, QWidget* parent = nullptr);
    ~ZThumbnailDialog() override;

    ZNoteStore* store() const;
    bool regenerate() const { return m_regenerate; }

private:
    QPointer<ZNoteStore> m_store;
    bool m_regenerate = false;
};

#endif

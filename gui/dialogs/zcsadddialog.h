#ifndef ZCSADDDIALOG_H
#define ZCSADDDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>

class ZCloudStorage;
class ZCSAddWidget;

// The cloud storage configuration in a modal dialog: Apply or a double click
// on an account accepts it, Close rejects it.
class TOLVARNOTEGUI_EXPORT ZCSAddDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZCSAddDialog(QWidget* parent = nullptr);
    ~ZCSAddDialog() override;

    // The storage chosen (the widget's current one); null when none.
    ZCloudStorage* getCloudStorage() const;
    // The storage chosen, handed over: the caller owns it from now on
    // (attaches it, or deletes it when the cloud manager does not hold it);
    // the dialog no longer discards it when it goes. Null when none.
    ZCloudStorage* takeCloudStorage();
    ZCSAddWidget* addWidget() const { return m_addWidget; }

private:
    ZCSAddWidget* m_addWidget = nullptr;
};

#endif

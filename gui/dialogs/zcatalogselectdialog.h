#ifndef ZCATALOGSELECTDIALOG_H
#define ZCATALOGSELECTDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>

class QMouseEvent;
class ZNoteCatalogViewModel;
class ZNoteCategory;
class ZTreeView;

// Picks a destination category: the categories of every loaded store in a
// tree, with OK and Close. OK or a double click announces the current
// category (if any) and closes; Close only closes.
class TOLVARNOTEGUI_EXPORT ZCatalogSelectDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZCatalogSelectDialog(QWidget* parent = nullptr);

    ZTreeView* treeView() const { return m_tree; }
    ZNoteCatalogViewModel* model() const { return m_model; }

signals:
    void catalogSelected(ZNoteCategory* category);

public slots:
    void onSelectOK();
    void onClose();
    void onTreeDoubleClicked(QMouseEvent* event);

private:
    void initGui();

    ZTreeView* m_tree = nullptr;
    ZNoteCatalogViewModel* m_model = nullptr;
};

#endif

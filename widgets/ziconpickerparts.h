#ifndef ZICONPICKERPARTS_H
#define ZICONPICKERPARTS_H

#include "tolvarnotewidget_global.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class ZTableView;
class ZThumbnailDelegate;
class ZThumbnailModel;

// What the icon picker dialog and the icon chooser dock share: the grid of
// 34-pixel picture tiles above a bottom box with the preview and the browse,
// OK and Cancel buttons, and the chosen path.
class TOLVARNOTEWIDGET_EXPORT ZIconPickerParts
{
public:
    ZIconPickerParts() = default;
    ~ZIconPickerParts();
    ZIconPickerParts(const ZIconPickerParts&) = delete;
    ZIconPickerParts& operator=(const ZIconPickerParts&) = delete;

    // Builds the boxes as children of `owner` and adds them to `layout`.
    void build(QWidget* owner, QBoxLayout* layout);
    // Shows the list in the grid.
    void setItems(QStringList& items);

    // The chosen path becomes the picture at the cell (empty for a blank
    // cell), or the grid's current cell; the preview shows it.
    void chooseCell(const QModelIndex& index);
    void chooseCurrentCell();
    // Asks for any picture file; false when the user cancelled.
    bool browse(QWidget* parent);
    void showChoice(const QString& path);

    QGroupBox* gridBox = nullptr;
    QGroupBox* bottomBox = nullptr;
    QGroupBox* previewBox = nullptr;
    QLabel* previewLabel = nullptr;
    ZTableView* gridView = nullptr;
    ZThumbnailModel* gridModel = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QString iconFile;

private:
    ZThumbnailDelegate* m_delegate = nullptr;
};

#endif

#ifndef ZICONEDITOR_H
#define ZICONEDITOR_H

#include "tolvarnotewidget_global.h"
#include "ziconpickerparts.h"

#include <QDockWidget>
#include <QStringList>

class QLabel;
class QMouseEvent;
class QPushButton;
class ZTableView;
class ZThumbnailModel;

// A floating tool window for picking a small picture from the built-in tag,
// category and custom icons and the application's CustomIcons folder. It
// reports each choice with saveEvent and stays open until closed.
class TOLVARNOTEWIDGET_EXPORT ZIconEditor : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZIconEditor(QWidget* parent = nullptr);

    // The pictures under the folder (.png, .jpg, .jpeg, .gif), with every
    // occurrence of `prefix` removed from their paths when it is not empty.
    QStringList listAllResource(const QString& path, const QString& prefix);
    QString iconFile() const { return m_parts.iconFile; }

    ZTableView* gridView() const { return m_parts.gridView; }
    ZThumbnailModel* gridModel() const { return m_parts.gridModel; }
    QLabel* previewLabel() const { return m_parts.previewLabel; }
    QPushButton* browseButton() const { return m_parts.browseButton; }
    QPushButton* okButton() const { return m_parts.okButton; }
    QPushButton* cancelButton() const { return m_parts.cancelButton; }

signals:
    void saveEvent(QString path);

public slots:
    void onBrowseClicked();
    void onOkClicked();
    void onCloseClicked();
    void getFocus();
    void onIconPressed(const QModelIndex& index);
    void onIconDoubleClicked(QMouseEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void initGui();

    ZIconPickerParts m_parts;
};

#endif

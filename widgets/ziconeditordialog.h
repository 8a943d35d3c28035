#ifndef ZICONEDITORDIALOG_H
#define ZICONEDITORDIALOG_H

#include "tolvarnotewidget_global.h"
#include "ziconpickerparts.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QMouseEvent;
class QPushButton;
class QVBoxLayout;
class ZTableView;
class ZThumbnailModel;

// The modal icon picker: a grid of every picture under a list of folders, a
// preview, and a button to browse for any picture file. It only chooses a
// path; the caller decides what to do with it.
class TOLVARNOTEWIDGET_EXPORT ZIconEditorDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZIconEditorDialog(QWidget* parent = nullptr);
    ~ZIconEditorDialog() override;

    // Shows the pictures under `folders` (folders or single picture files) and
    // answers the chosen path: a resource path, a path relative to the
    // application folder or an absolute path; "" when the user cancels.
    static QString OpenGetIconFile(const QStringList& folders, QWidget* parent);

    void setResList(const QStringList& folders);
    QStringList listAllResource(const QString& path);
    QString getIconFile() const { return m_parts.iconFile; }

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

    QVBoxLayout* m_mainLayout = nullptr;
    ZIconPickerParts m_parts;
};

#endif

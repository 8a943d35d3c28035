#ifndef ZSTYLEEDITOR_H
#define ZSTYLEEDITOR_H

#include "tolvarnotewidget_global.h"

#include <QDialog>
#include <QModelIndex>
#include <QStringList>

class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ZColorDelegate;
class ZTableView;
class ZThumbnailDelegate;
class ZThumbnailModel;

// The note style dialog: the note's title with its title style, and its
// display style, a background colour or picture picked from tables or
// chosen freely. It only collects the values; the owner reads titleEdit,
// titleStyle and viewStyle after exec() returns, whichever way it closed.
class TOLVARNOTEWIDGET_EXPORT ZStyleEditor : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZStyleEditor(QWidget* parent = nullptr);
    ~ZStyleEditor() override;

    void initStyle(const QString& title, const QString& titleStyle, const QString& viewStyle);
    // The pictures under a folder and its sub-folders (.png, .jpg, .jpeg).
    QStringList listAllResource2(const QString& folder);

    // The title's style sheet fragment.
    QString titleStyle;
    // "background-color : <colour>;" or "background-image: url(<path>);".
    QString viewStyle;
    QLineEdit* titleEdit = nullptr;

    ZTableView* colorTable() const { return m_colorTable; }
    ZTableView* imageTable() const { return m_imageTable; }
    QLabel* colorSample() const { return m_colorSample; }
    QLabel* imageSample() const { return m_imageSample; }
    QToolButton* titleStyleButton() const { return m_titleStyleBtn; }
    QPushButton* colorButton() const { return m_colorBtn; }
    QPushButton* imageButton() const { return m_imageBtn; }
    QPushButton* applyButton() const { return m_applyBtn; }
    QPushButton* closeButton() const { return m_closeBtn; }

public slots:
    void onTitleStyleClicked();
    void onOkClicked();
    void onCloseClicked();
    void getFocus();
    void onColorBtn();
    void onImageBtn();
    void onColorTableCurChanged(const QModelIndex& current, const QModelIndex& previous);
    void onColorTableDoubleClicked(QMouseEvent* event);
    void onImgTableCurChanged(const QModelIndex& current, const QModelIndex& previous);
    void onImageTableDoubleClicked(QMouseEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void initGui();
    void setColor(const QString& colour, bool showSample);
    // A picture listed in the table from the application's thumbnail folder
    // is stored under the placeholder word for the background folder.
    void setImage(const QString& path, bool listed);
    QString currentText(ZTableView* table) const;

    QVBoxLayout* m_mainLayout = nullptr;
    QGroupBox* m_backgroundBox = nullptr;
    ZTableView* m_colorTable = nullptr;
    ZTableView* m_imageTable = nullptr;
    QLabel* m_colorSample = nullptr;
    QLabel* m_imageSample = nullptr;
    QFrame* m_buttonFrame = nullptr;
    QHBoxLayout* m_buttonLayout = nullptr;
    QPushButton* m_applyBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QToolButton* m_titleStyleBtn = nullptr;
    QPushButton* m_colorBtn = nullptr;
    QPushButton* m_imageBtn = nullptr;
    ZThumbnailModel* m_colorModel = nullptr;
    ZThumbnailModel* m_imageModel = nullptr;
    ZColorDelegate* m_colorDelegate = nullptr;
    ZThumbnailDelegate* m_imageDelegate = nullptr;
};

#endif

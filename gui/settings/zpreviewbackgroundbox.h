#ifndef ZPREVIEWBACKGROUNDBOX_H
#define ZPREVIEWBACKGROUNDBOX_H

#include "tolvarnotegui_global.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

// The background that note previews are shown on, as a style sheet
// fragment: "background-color: <colour>;" or a picture form
// "background-image: url(<path>);" in which a picture of the application's
// background folder is written with the word "tolvarnote_backgroundpath" in
// place of that folder. Two exclusive choices (colour, picture), each with a
// sample and a "Custom" button that picks a colour or a picture. Only the
// buttons change the style; checking a choice by hand only says which form
// is meant.
class TOLVARNOTEGUI_EXPORT ZPreviewBackgroundBox : public QWidget
{
    Q_OBJECT
public:
    // `imageFormat` is the picture form with %1 for the path.
    ZPreviewBackgroundBox(const QString& colorText, const QString& imageText, const QString& imageFormat,
                          QWidget* parent = nullptr);

    // Shows a stored style: the picture choice for a picture form, else the
    // colour choice. Colour and picture forms both start as that style.
    void setStyleText(const QString& style);
    // The style last chosen with a button (or set).
    QString previewStyle() const { return m_previewStyle; }
    QString colorStyle() const { return m_colorStyle; }
    QString imageStyle() const { return m_imageStyle; }
    // The style of the choice that is checked.
    QString checkedStyle() const;

    QRadioButton* colorChoice() const { return m_colorRadio; }
    QRadioButton* imageChoice() const { return m_imageRadio; }
    QLabel* colorSample() const { return m_colorSample; }
    QLabel* imageSample() const { return m_imageSample; }
    QPushButton* colorButton() const { return m_colorButton; }
    QPushButton* imageButton() const { return m_imageButton; }

    // The folder of the background pictures, without a trailing slash.
    static QString backgroundFolder();
    // The picture file a picture form names, the folder word resolved.
    static QString imagePathOf(const QString& style);

signals:
    void styleChosen(const QString& style);

public slots:
    void onCustomColorBtn();
    void onCustomImageBtn();

private:
    void showColorSample(const QString& color);
    void showImageSample(const QString& path);

    QString m_imageFormat;
    QString m_previewStyle;
    QString m_colorStyle;
    QString m_imageStyle;
    QRadioButton* m_colorRadio = nullptr;
    QRadioButton* m_imageRadio = nullptr;
    QLabel* m_colorSample = nullptr;
    QLabel* m_imageSample = nullptr;
    QPushButton* m_colorButton = nullptr;
    QPushButton* m_imageButton = nullptr;
};

#endif

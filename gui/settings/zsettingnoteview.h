#ifndef ZSETTINGNOTEVIEW_H
#define ZSETTINGNOTEVIEW_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QVariantHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// The note list's options (keys "notelist.*"): close buttons, locking, list
// mode, columns, fish-eye heights, autosave and the default background of
// note previews. The general page shows it as a tab and saves it with
// itself; nothing takes effect before the save.
class TOLVARNOTEGUI_EXPORT ZSettingNoteView : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingNoteView(QWidget* parent = nullptr);
    ~ZSettingNoteView() override;

    void settingSave(bool save) override;
    void restoreDefault() override;

    // A picture path as a preview style: inside the application's
    // background folder the folder becomes "tolvarnote_backgroundpath".
    static QString imageStyleFor(const QString& path);
    // The picture path a picture-form preview style names, with the
    // background folder filled in.
    static QString imagePathOf(const QString& style);

    QCheckBox* closeTabBox = nullptr;
    QCheckBox* lockTableBox = nullptr;
    QComboBox* listModeBox = nullptr;
    QComboBox* columnNumBox = nullptr;
    QSpinBox* columnWidthBox = nullptr;
    QCheckBox* fishEyeBox = nullptr;
    QSpinBox* focusHeightBox = nullptr;
    QSpinBox* normalHeightBox = nullptr;
    QCheckBox* autoSaveBox = nullptr;
    QSpinBox* saveIntervalBox = nullptr;
    QRadioButton* randomRadio = nullptr;
    QRadioButton* colorRadio = nullptr;
    QRadioButton* imageRadio = nullptr;
    QLabel* colorSample = nullptr;
    QLabel* imageSample = nullptr;
    QString previewStyle;
    QString colorStyle;
    QString imageStyle;

public slots:
    void onRandomColorBtn();
    void onCustomColorBtn();
    void onCustomImageBtn();

private:
    void showColorSample(const QString& color);
    void showImageSample(const QString& path);
    void load();
    // What a save would write for each key, as the widgets stand.
    QVariantHash shownValues() const;

    QVariantHash m_shown;
};

#endif

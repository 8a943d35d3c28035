#ifndef ZSETTINGMAINSTYLE_H
#define ZSETTINGMAINSTYLE_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QStringList>
#include <QVariantHash>

class QComboBox;
class QFontComboBox;
class QLabel;
class QListView;
class QModelIndex;
class QSlider;
class QSpinBox;
class ZIconListModel;
class ZTableView;

// The appearance page: theme, background colour, window opacity, widget
// style, icon theme and font. A clicked theme is stored at once, a picked
// widget style applies at once, and every theme, colour or opacity change
// previews on the main window and the settings window before the save.
class TOLVARNOTEGUI_EXPORT ZSettingMainStyle : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingMainStyle(QWidget* parent = nullptr);
    ~ZSettingMainStyle() override;

    void settingSave(bool save) override;
    void restoreDefault() override;

    // The style sheet the help and feedback tabs carry: none.
    static QString backgroundStyleSheet(const QString& image, const QString& color);
    // The slider position for a stored app.Opacity and back.
    static int sliderValue(int storedOpacity);
    static float opacityOf(int sliderValue);
    // Makes the theme the chosen one: in the settings file and for this run.
    static void storeTheme(const QString& theme);

    QListView* themeView = nullptr;
    ZIconListModel* themeModel = nullptr;
    QStringList themeIcons;
    QStringList themeNames;
    QString currTheme;
    QSlider* opacitySlider = nullptr;
    float opacity = 1.0f;
    QComboBox* uiStyleBox = nullptr;
    QFontComboBox* fontBox = nullptr;
    QSpinBox* fontSizeBox = nullptr;
    QComboBox* iconThemeBox = nullptr;
    QLabel* colorSample = nullptr;
    QString bgColor;
    ZTableView* colorTable = nullptr;
    QString bgImage;

signals:
    // A new look for the main window: theme folder name, background colour
    // and picture, window opacity (0.5 to 1.0).
    void setStyleStr(const QString& theme, const QString& color, const QString& image, float opacity);

public slots:
    void onThemeListClicked(const QModelIndex& index);
    void onOpacityChanged(int value);
    void onColorTableCurChanged(const QModelIndex& current, const QModelIndex& previous);
    void onBgColorBtn();
    void onStleTextChanged(const QString& text);

private:
    void applyPreview();
    void showColorSample();
    void listThemes();
    // What a save would write for each key, as the widgets stand.
    QVariantHash shownValues() const;

    QVariantHash m_shown;
};

#endif

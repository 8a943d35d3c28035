#ifndef ZHTMLLABELEDITOR_H
#define ZHTMLLABELEDITOR_H

#include "tolvarnotegui_global.h"

#include <QColor>
#include <QFrame>

class QFontComboBox;
class QGridLayout;
class QSpinBox;
class QToolButton;
class ZLineEditor;

// Editor of a rich name: a one-line field under background colour, text
// colour, font family and size controls. Builds the display style
//   <font style='FONT-SIZE:..pt;FONT-FAMILY:..;BACKGROUND-COLOR:..;COLOR:..;'>%1</font>
// from the controls and reads such a style back into them.
class TOLVARNOTEGUI_EXPORT ZHtmlLabelEditor : public QFrame
{
    Q_OBJECT

public:
    explicit ZHtmlLabelEditor(QWidget* parent = nullptr);

    void setupUi();
    void setTextEx(const QString& text);
    void setStyle(const QString& style);
    // The stored form of the controls; empty while no style control was used.
    QString getStyle() const;
    QString getPlainText() const;
    QString getHtml() const;
    void updateFromStyle(const QString& style);

    bool isStyleTouched() const { return m_touched; }
    // Whether getStyle() differs from what it gave right after the last
    // setStyle (a style control was used and left at another value).
    bool isStyleChanged() const { return getStyle() != m_givenStyle; }
    int fontSize() const { return m_fontSize; }
    QString fontFamily() const { return m_fontFamily; }
    QString backgroundName() const { return m_backgroundName; }
    QColor textColor() const { return m_color; }
    ZLineEditor* lineEditor() const { return m_line; }
    QToolButton* backgroundButton() const { return m_bgButton; }
    QToolButton* colorButton() const { return m_fgButton; }
    QSpinBox* sizeBox() const { return m_sizeBox; }
    QFontComboBox* fontBox() const { return m_fontBox; }

    // The display-style template and the name marker's form in a stored style.
    static QString styleTemplate();

signals:
    void textChanged(QString html);

public slots:
    void onCurrentFontChanged(const QFont& font);
    void onSizeValueChanged(int value);
    void onBackgroundColorClicked();
    void onColorClicked();
    void onTextChanged();
    void selectAll();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString filled(const QString& name) const;
    void render();
    void focusLineAtEnd();
    // Runs a colour dialog, opened at `initial`, through the dialog seam;
    // invalid when cancelled.
    QColor pickColor(const QColor& initial);
    static QString backgroundNameOf(const QColor& color);

    QGridLayout* m_layout = nullptr;
    ZLineEditor* m_line = nullptr;
    QFontComboBox* m_fontBox = nullptr;
    QSpinBox* m_sizeBox = nullptr;
    QToolButton* m_bgButton = nullptr;
    QToolButton* m_fgButton = nullptr;
    bool m_touched = false;
    bool m_parsing = false;
    QString m_template;
    QString m_givenStyle;
    int m_fontSize = 10;
    QString m_fontFamily;
    QColor m_background;
    QString m_backgroundName = QStringLiteral("transparent");
    QColor m_color = Qt::black;
};

#endif

#ifndef ZSTYLESHEETEDITOR_H
#define ZSTYLESHEETEDITOR_H

#include "tolvarnotewidget_global.h"

#include <QFrame>
#include <QPointer>
#include <QDialogButtonBox>
#include <QLabel>

class QAction;
class QMenu;
class QToolBar;
class ZGradientManager;
class ZStyleTextEdit;

// An editor for style sheet fragments: a text edit under a tool bar whose
// actions insert a picture, a gradient, a colour or a font, either as a whole
// property line (from the actions' menus) or as a bare value at the cursor
// (from the actions themselves).
class TOLVARNOTEWIDGET_EXPORT ZStyleSheetEditor : public QFrame
{
    Q_OBJECT
public:
    // Whether the Add Resource action is enabled.
    enum Mode {
        NoResourceMode = 0,
        ResourceMode = 1
    };

    explicit ZStyleSheetEditor(QWidget* parent = nullptr, Mode mode = ResourceMode);
    ~ZStyleSheetEditor() override;

    QString text() const;
    void setText(const QString& text);
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    bool isStyleSheetValid(const QString& styleSheet) const;
    void setOkButtonEnabled(bool enabled);
    // Inserts "name: value;" on a new line after the cursor's line (indented
    // with a tab inside an open selector), or only the value at the cursor
    // when the name is empty. An empty value inserts nothing.
    void insertCssProperty(const QString& name, const QString& value);

    ZStyleTextEdit* textEdit() const { return m_textEdit; }
    QLabel* validityLabel() const { return m_validityLabel; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* addResourceAction() const { return m_addResourceAction; }
    QAction* addGradientAction() const { return m_addGradientAction; }
    QAction* addColorAction() const { return m_addColorAction; }
    QAction* addFontAction() const { return m_addFontAction; }
    ZGradientManager* gradientManager() const { return m_gradientManager; }
    // The context menu the editor shows at the position (the caller owns it).
    QMenu* createContextMenu();

    // The property names the colour and gradient menus offer, and those of
    // the resource menu.
    static QStringList colorProperties();
    static QStringList resourceProperties();
    // The value of the "font" property for the font.
    static QString fontValue(const QFont& font);
    // The value of "text-decoration" for the font; empty for none.
    static QString fontDecoration(const QFont& font);

signals:
    void styleSheetStr(QString styleSheet);
    void styleSheetChanged();

public slots:
    void validateStyleSheet();
    void slotContextMenuRequested(const QPoint& pos);
    void slotAddResource(const QString& property);
    void slotAddGradient(const QString& property);
    void slotAddColor(const QString& property);
    void slotAddFont();
    void onAccept();
    void onReject();
    void onSetImgStr(const QString& text);

private:
    QMenu* makePropertyMenu(QAction* action, const QStringList& properties,
                            void (ZStyleSheetEditor::*slot)(const QString&));

    QPointer<QDialogButtonBox> m_buttonBox;
    ZStyleTextEdit* m_textEdit = nullptr;
    QPointer<QLabel> m_validityLabel;
    ZGradientManager* m_gradientManager = nullptr;
    QAction* m_addResourceAction = nullptr;
    QAction* m_addGradientAction = nullptr;
    QAction* m_addColorAction = nullptr;
    QAction* m_addFontAction = nullptr;
    QToolBar* m_toolBar = nullptr;
};

#endif

#ifndef ZSCRIPTEDITOR_H
#define ZSCRIPTEDITOR_H

#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#if defined(ZSCRIPTEDITOR_LIBRARY)
#define ZSCRIPTEDITOR_EXPORT Q_DECL_EXPORT
#else
#define ZSCRIPTEDITOR_EXPORT Q_DECL_IMPORT
#endif

class QTextEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class ZMenuView;

// One script editor tab: a text edit under a tool bar that runs the whole
// text, the selection or a script file, and inserts the name of a script
// global or a style text. It keeps no file; running is the owner's job,
// asked for through runScript and loadScript.
class ZSCRIPTEDITOR_EXPORT ZScriptEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ZScriptEditor(QWidget* parent = nullptr);

    QStringList globalNames() const { return m_globalNames; }
    QTextEdit* textEdit() const { return m_textEdit; }
    QToolBar* toolBar() const { return m_toolBar; }
    QToolButton* runButton() const { return m_runBtn; }
    QToolButton* runSelectedButton() const { return m_runSelectedBtn; }
    QToolButton* loadButton() const { return m_loadBtn; }
    QToolButton* varButton() const { return m_varBtn; }
    QToolButton* styleButton() const { return m_styleBtn; }
    ZMenuView* varMenu() const { return m_varMenu; }

signals:
    void runScript(const QString& script);
    void loadScript(const QString& scriptFileName);

public slots:
    void onRunBtn();
    void onRunSelectedBtn();
    void onLoadBtn();
    void onInsertStyle();
    void onVarMenuTriggered(const QModelIndex& index);

private:
    void iniGui();

    QStringList m_globalNames;
    QVBoxLayout* m_layout = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_runBtn = nullptr;
    QToolButton* m_runSelectedBtn = nullptr;
    QToolButton* m_loadBtn = nullptr;
    QToolButton* m_varBtn = nullptr;
    QToolButton* m_styleBtn = nullptr;
    ZMenuView* m_varMenu = nullptr;
    QTextEdit* m_textEdit = nullptr;
};

#endif

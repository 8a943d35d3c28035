#ifndef ZITEMPROPERTYPAGE_H
#define ZITEMPROPERTYPAGE_H

#include "tolvarnotegui_global.h"

#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QTextEdit;
class QToolBar;
class QToolButton;
class ZHtmlLabelEditor;
class ZMenuView;
class ZNoteGui;
class ZNoteStore;

// What the category and tag property pages share: a centre-tab page that
// shows one item's icon, styled name, note count and note script, and writes
// all of them back on Apply. The item's script is stored wrapped as a
// function of the item; the page shows and edits only its body.
//
// Scripts that came with the store from elsewhere (a synchronised or copied
// store) run only once approved on this machine; the page says when the
// shown script is not approved yet. Apply approves what it stores only when
// the user changed the script on the page or ticked the approval box.
class TOLVARNOTEGUI_EXPORT ZItemPropertyPage : public QWidget
{
    Q_OBJECT
public:
    // Adds the page as a new centre tab of the window (the broker's window
    // when gui is null), titled with the item's name and carrying the item.
    static int openInCenter(ZItemPropertyPage* page, const QString& name, const QVariant& item, ZNoteGui* gui);
    // The names of the script globals, in the order the menu offers them.
    static QStringList scriptGlobals();
    // The body of a stored script: trimmed, every occurrence of prefix
    // removed, trimmed again when asked, and a final "})" dropped.
    static QString unwrapScript(const QString& stored, const QString& prefix, bool trimBody);
    // The stored form of a body: prefix, body, "})".
    static QString wrapScript(const QString& body, const QString& prefix);

    QString iconPath() const { return m_iconPath; }
    QToolButton* iconButton() const { return m_iconButton; }
    ZHtmlLabelEditor* nameEditor() const { return m_nameEditor; }
    QLabel* noteNumLabel() const { return m_noteNumLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* approvalLabel() const { return m_approvalLabel; }
    QCheckBox* approvalBox() const { return m_approveBox; }
    QTextEdit* scriptEditor() const { return m_scriptEditor; }
    QToolBar* scriptToolBar() const { return m_scriptToolBar; }
    ZMenuView* varMenu() const { return m_varMenu; }
    QToolButton* varButton() const { return m_varButton; }
    QToolButton* styleButton() const { return m_styleButton; }
    QToolButton* applyButton() const { return m_okButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    // Whether anything the page writes on Apply (icon, name, its style,
    // script, the approval tick) differs from what the page showed when it
    // was filled or last applied.
    bool hasUnappliedChanges() const;

public slots:
    void onIconClicked();
    void onOkClicked();
    void onCloseClicked();
    void onInsertStyle();
    void onVarMenuTriggered(const QModelIndex& index);

protected:
    // The page of a kind of item: the title over the script, the style key
    // of its display style, its script prefix, and whether the shown body
    // loses its outer white space.
    ZItemPropertyPage(const QString& scriptTitle, const QString& styleKey, const QString& prefix,
                      bool trimBody, QWidget* parent);

    // Keeps the item (a category or a tag) and fills the page from it.
    void setItem(QObject* item);
    // Escape closes the page as Close does when nothing on it changed since
    // it was filled or last applied; otherwise it asks whether to apply the
    // changes, discard them or go on editing (Escape there goes on editing).
    void keyPressEvent(QKeyEvent* event) override;
    QObject* item() const { return m_item.data(); }

private:
    // What Apply writes, as the page holds it now.
    struct Shown {
        QString icon;
        QString name;
        QString style;
        QString script;
        bool approve = false;
        bool operator==(const Shown& o) const
        {
            return icon == o.icon && name == o.name && style == o.style && script == o.script && approve == o.approve;
        }
    };
    Shown shownNow() const;
    // Writes the page to its item; false when nothing could be written.
    bool apply();
    // Escape over unapplied changes: true when the page may close (applied,
    // or discarded).
    bool askBeforeEscape();
    void initGui(const QString& scriptTitle);
    void insertText(const QString& text);
    ZNoteStore* itemStore() const;
    // Shows or hides the "not approved" label and the approval box.
    void showApproval(bool waiting);

    QPointer<QObject> m_item;
    const QString m_styleKey;
    const QString m_prefix;
    const bool m_trimBody;

    QTextEdit* m_scriptEditor = nullptr;
    QString m_iconPath;
    QToolButton* m_iconButton = nullptr;
    ZHtmlLabelEditor* m_nameEditor = nullptr;
    QLabel* m_noteNumLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_approvalLabel = nullptr;
    QCheckBox* m_approveBox = nullptr;
    // The script body as the page showed it, and whether the stored script
    // was approved then.
    QString m_shownBody;
    bool m_shownApproved = true;
    // The page as it was filled or last applied.
    Shown m_applied;
    QToolBar* m_scriptToolBar = nullptr;
    QStringList m_varList;
    ZMenuView* m_varMenu = nullptr;
    QToolButton* m_varButton = nullptr;
    QToolButton* m_styleButton = nullptr;
    QToolButton* m_okButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    // What had the keyboard when the page was opened (the tree its item
    // was chosen in): it has it back when the page closes.
    QPointer<QWidget> m_opener;
};

#endif

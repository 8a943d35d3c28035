/*
 * Shows and edits the icon, name, display style and script of one category or tag in a tab.
 * setItem() loads the item into the widgets and ends by storing shownNow() in m_applied;
 * hasUnappliedChanges() later compares against that snapshot. apply() writes the widgets back,
 * saves the item and takes a fresh snapshot. The script is shown without its wrapper and stored
 * with it, and the item's store is asked with the wrapped text whether it may run. Escape asks
 * about pending changes first, while the Close button closes the tab without asking.
 */
#include "zitempropertypage.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zfixedorderlistmodel.h"
#include "zhtmllabeleditor.h"
#include "ziconeditordialog.h"
#include "zmenuview.h"
#include "znoteguibroker.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zcategoryicon.h"
#include "zstylesheetdialog.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztipswidget.h"
#include "zutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ends the text that wrapScript() builds. unwrapScript() cuts it off with chop(2), so a change of
// its length has to be made there too.
const char* const kScriptEnd = "})";

// Runs f on the item as the category or tag it is; both offer the same
// operations under the same names.
template <class F>
auto withItem(QObject* item, F f)
{
    // Both calls have to give the same type, since auto deduces one return type for the function.
    // An object that is neither a category nor a tag would reach f as a null tag, so callers must
    // pass one of those two.
    if (auto* category = qobject_cast<ZNoteCategory*>(item))
        return f(category);
    return f(qobject_cast<ZNoteTag*>(item));
}

// No icon at all where the theme has none.
QToolButton* makeButton(const QString& text, const QString& icon, QWidget* parent)
{
    return ZUtils::textButton(text, QIcon::fromTheme(icon, QIcon()), parent);
}

} // namespace

int ZItemPropertyPage::openInCenter(ZItemPropertyPage* page, const QString& name, const QVariant& item,
                                    ZNoteGui* gui)
{
    auto* meta = new ZTabMetaData;
    meta->setType(ZTabMeta_PropertyPage);
    meta->setName(name);
    meta->setWidget(page);
    meta->setMetaData(item);
    meta->setIcon(QIcon::fromTheme(QStringLiteral("property"), QIcon()));
    // Noted before the tab is added, because showing the page can move the focus; onCloseClicked()
    // returns the keyboard to this widget.
    if (page)
        page->m_opener = QApplication::focusWidget();
    return (gui ? gui : ZNoteGuiBroker::getInstance())->addTab2Center(meta);
}

QStringList ZItemPropertyPage::scriptGlobals()
{
    return {QStringLiteral("tolvarnotestore"), QStringLiteral("tolvarnotegui"),
            QStringLiteral("tolvarnoteextensions")};
}

QString ZItemPropertyPage::unwrapScript(const QString& stored, const QString& prefix, bool trimBody)
{
    if (stored.isEmpty())
        return QString();
    // With the prefix f({ the stored text f({ a }) gives " a ". With trimBody it gives "a ": the
    // trim runs while }) is still at the end, so just the space in front goes.
    QString body = stored.trimmed();
    body.remove(prefix);
    if (trimBody)
        body = body.trimmed();
    if (body.endsWith(QLatin1String(kScriptEnd)))
        body.chop(2);
    return body;
}

QString ZItemPropertyPage::wrapScript(const QString& body, const QString& prefix)
{
    // An empty body still gives the prefix and the ending, so the text apply() stores is never
    // empty.
    return prefix + body + QLatin1String(kScriptEnd);
}

ZItemPropertyPage::ZItemPropertyPage(const QString& scriptTitle, const QString& styleKey, const QString& prefix,
                                     bool trimBody, QWidget* parent)
    : QWidget(parent)
    , m_styleKey(styleKey)
    , m_prefix(prefix)
    , m_trimBody(trimBody)
{
    initGui(scriptTitle);
}

void ZItemPropertyPage::initGui(const QString& scriptTitle)
{
    m_varList = scriptGlobals();
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignTop);

    auto* basic = new QGroupBox(tr("Basic Property"), this);
    basic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* basicGrid = new QGridLayout(basic);
    basicGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    basicGrid->setSpacing(2);
    basicGrid->setVerticalSpacing(2);
    m_iconButton = new QToolButton(basic);
    m_iconButton->setIconSize(QSize(22, 22));
    m_nameEditor = new ZHtmlLabelEditor(this);
    m_nameEditor->setMinimumWidth(220);
    m_nameEditor->setMaximumHeight(98);
    m_timeLabel = new QLabel(basic);
    m_noteNumLabel = new QLabel(basic);
    basicGrid->addWidget(new QLabel(tr("Icon:"), basic), 0, 0);
    basicGrid->addWidget(m_iconButton, 0, 1);
    basicGrid->addWidget(new QLabel(tr("Name:"), basic), 1, 0);
    basicGrid->addWidget(m_nameEditor, 1, 1);
    basicGrid->addWidget(new QLabel(tr("Time:"), basic), 2, 0);
    basicGrid->addWidget(m_timeLabel, 2, 1);
    basicGrid->addWidget(new QLabel(tr("Note Num:"), basic), 3, 0);
    basicGrid->addWidget(m_noteNumLabel, 3, 1);
    outer->addWidget(basic);

    auto* advanced = new QGroupBox(tr("Advanced Property"), this);
    auto* advancedGrid = new QGridLayout(advanced);
    advancedGrid->setAlignment(Qt::AlignLeft);
    m_scriptToolBar = new QToolBar(advanced);
    m_scriptEditor = new QTextEdit(advanced);
    // Pasted rich text comes in as plain text, which is what toPlainText() later writes back.
    m_scriptEditor->setAcceptRichText(false);
    // A light box in every theme, so its text is dark in every theme too.
    m_scriptEditor->setStyleSheet(QStringLiteral("QTextEdit{background-color: lightgray; color: #1d2026;}"));
    m_approvalLabel = new QLabel(tr("This script came with the note store from elsewhere and does not run "
                                    "until you let it: tick the box below, or change the script, and Apply."),
                                 advanced);
    m_approvalLabel->setWordWrap(true);
    m_approvalLabel->setStyleSheet(QStringLiteral("QLabel{color: #a04000;}"));
    m_approvalLabel->hide();
    m_approveBox = new QCheckBox(tr("Let this script run on this computer"), advanced);
    m_approveBox->setToolTip(tr("Apply lets a script that came from elsewhere run only when this is ticked "
                                "or when you changed the script here."));
    m_approveBox->hide();
    advancedGrid->addWidget(new QLabel(scriptTitle, advanced), 0, 0);
    advancedGrid->addWidget(m_scriptToolBar, 1, 0);
    advancedGrid->addWidget(m_scriptEditor, 2, 0, 1, -1);
    advancedGrid->addWidget(m_approvalLabel, 3, 0, 1, -1);
    advancedGrid->addWidget(m_approveBox, 4, 0, 1, -1);
    outer->addWidget(advanced);

    m_varButton = makeButton(tr("Insert Global Var"), QStringLiteral("list-add"), this);
    m_varButton->setPopupMode(QToolButton::InstantPopup);
    m_varMenu = new ZMenuView(tr("Insert Global Var"), this);
    m_varMenu->setIcon(QIcon::fromTheme(QStringLiteral("move"), QIcon()));
    // Row numbers of this model serve as positions in m_varList in onVarMenuTriggered(), so both
    // must keep one order.
    m_varMenu->setModel(new ZFixedOrderListModel(m_varList, m_varMenu), false);
    m_varButton->setMenu(m_varMenu);
    connect(m_varMenu, qOverload<const QModelIndex&>(&ZMenuView::triggered), this,
            &ZItemPropertyPage::onVarMenuTriggered);
    m_styleButton = makeButton(tr("Insert Style"), QStringLiteral("list-add"), this);
    connect(m_styleButton, &QToolButton::clicked, this, &ZItemPropertyPage::onInsertStyle);
    m_scriptToolBar->addWidget(m_varButton);
    m_scriptToolBar->addWidget(m_styleButton);

    auto* buttons = new QFrame(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->setAlignment(Qt::AlignRight);
    m_okButton = makeButton(tr("Apply"), QStringLiteral("document-save"), buttons);
    m_closeButton = makeButton(tr("Close"), QStringLiteral("close"), buttons);
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_closeButton);
    outer->addWidget(buttons);
    connect(m_okButton, &QToolButton::clicked, this, &ZItemPropertyPage::onOkClicked);
    connect(m_closeButton, &QToolButton::clicked, this, &ZItemPropertyPage::onCloseClicked);
    connect(m_iconButton, &QToolButton::clicked, this, &ZItemPropertyPage::onIconClicked);

    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    outer->addWidget(filler);

    ZDialogTheme::apply(this, true);
}

// Without an item the widgets keep what they show, but apply() then refuses and
// hasUnappliedChanges() answers false.
void ZItemPropertyPage::setItem(QObject* item)
{
    m_item = item;
    if (!item)
        return;
    m_iconPath = withItem(item, [](auto* i) { return i->getIcon(); });
    auto* category = qobject_cast<ZNoteCategory*>(item);
    m_iconButton->setIcon(QIcon(category ? zCategoryIconPath(category)
                                         : zIconFilePath(m_iconPath, QStringLiteral(":/tags.png"))));
    m_nameEditor->setTextEx(withItem(item, [](auto* i) { return i->getName(); }));
    m_nameEditor->setStyle(withItem(item, [this](auto* i) { return i->getStyle(m_styleKey); }));
    m_noteNumLabel->setText(QString::number(withItem(item, [](auto* i) { return i->getNoteNum(); })));
    m_timeLabel->clear();
    const QString script = withItem(item, [](auto* i) { return i->getScript(); });
    // Shown as plain text: markup in a script is part of the script.
    m_shownBody = unwrapScript(script, m_prefix, m_trimBody);
    m_scriptEditor->setPlainText(m_shownBody);
    ZNoteStore* store = itemStore();
    // An item without a script has nothing to approve. A script on an item that has no store
    // counts as waiting.
    m_shownApproved = script.isEmpty() || (store && store->isScriptApproved(script));
    m_approveBox->setChecked(false);
    showApproval(!m_shownApproved);
    // Last, once the widgets are filled; a snapshot taken earlier would make the page look changed
    // at once.
    m_applied = shownNow();
}

void ZItemPropertyPage::showApproval(bool waiting)
{
    m_approvalLabel->setVisible(waiting);
    m_approveBox->setVisible(waiting);
    // A hidden tick would otherwise count as consent at the next apply().
    if (!waiting)
        m_approveBox->setChecked(false);
}

ZNoteStore* ZItemPropertyPage::itemStore() const
{
    return m_item ? withItem(m_item.data(), [](auto* i) { return i->getStore(); }) : nullptr;
}

void ZItemPropertyPage::onIconClicked()
{
    const QString path = ZIconEditorDialog::OpenGetIconFile(
        {QStringLiteral(":/category.png"), QStringLiteral(":/tags.png"), QStringLiteral(":/custom/"),
         ZAppSettings::folderPath(ZAppSettings::CustomIcons) + QLatin1Char('/')},
        this);
    if (path.isEmpty())
        return;
    m_iconButton->setIcon(QIcon(zIconFilePath(path, path)));
    m_iconPath = path;
}

void ZItemPropertyPage::onOkClicked()
{
    apply();
}

bool ZItemPropertyPage::apply()
{
    if (!m_item)
        return false;
    QString style = m_nameEditor->getStyle();
    style.replace(QLatin1String("%5"), QLatin1String("%1"));
    const QString script = wrapScript(m_scriptEditor->toPlainText(), m_prefix);
    // An untouched style comes back empty and is not written, which leaves the item's stored style
    // alone. The setters run before save(), whose result decides the rest.
    const bool saved = withItem(m_item.data(), [&](auto* i) {
        i->setIcon(m_iconPath);
        i->setName(m_nameEditor->getPlainText());
        if (!style.isEmpty())
            i->setStyle(m_styleKey, style);
        i->setScript(script);
        return i->save();
    });
    // m_applied is not renewed here, so the user's edits still count as unapplied and Escape asks
    // again.
    if (!saved) {
        ZTipsWidget::showTips(tr("The changes could not be saved."), 3);
        return false;
    }
    // What is written now is what the page holds unchanged from here on.
    const auto written = qScopeGuard([this] { m_applied = shownNow(); });
    // A script runs once the user made it theirs: written here, or let run
    // by the explicit tick. Applying a rename leaves a script that came from
    // elsewhere waiting. One approved before stays approved as stored now.
    const QString body = m_scriptEditor->toPlainText();
    // Approval goes by the stored text, and wrapping can change that text without an edit: with
    // trimBody, f({ a }) is loaded as "a " and written as f({a }). That is why a script approved
    // when shown is approved again in its new form.
    const bool approve = body != m_shownBody || m_approveBox->isChecked() || m_shownApproved;
    ZNoteStore* store = itemStore();
    if (!store)
        return true;
    if (approve) {
        // The item itself is saved, so the result is still true and an Apply chosen on Escape
        // closes the page. m_shownBody and the tick stay as they are, and the next Apply tries
        // again.
        if (!store->approveScript(script)) {
            ZTipsWidget::showTips(tr("The script was saved, but letting it run could not be recorded."), 3);
            return true;
        }
        m_shownBody = body;
        m_shownApproved = true;
    }
    // Asks the store afresh: the notice goes once the script is approved and stays after, say, a
    // mere rename of an item whose script is waiting.
    showApproval(!store->isScriptApproved(script));
    return true;
}

ZItemPropertyPage::Shown ZItemPropertyPage::shownNow() const
{
    Shown shown;
    shown.icon = m_iconPath;
    shown.name = m_nameEditor->getPlainText();
    shown.style = m_nameEditor->getStyle();
    shown.script = m_scriptEditor->toPlainText();
    shown.approve = m_approveBox->isChecked();
    return shown;
}

bool ZItemPropertyPage::hasUnappliedChanges() const
{
    // A tick in the approval box counts as a change just as an edit does, since Apply acts on it.
    return m_item && !(shownNow() == m_applied);
}

// True lets the page close. Discard answers true without writing; Apply passes on the result of
// apply(); Go On Editing, also chosen by Escape inside the box, answers false.
bool ZItemPropertyPage::askBeforeEscape()
{
    QScopedPointer<QMessageBox> box(ZDialogProvider::messageBox(
        this, tr("Unapplied Changes"),
        tr("The changes on this page are not applied yet.\n\n"
           "Apply: the changes are written and the page closes.\n"
           "Discard: the page closes and the changes are lost.\n"
           "Go On Editing: the page stays open as it is."),
        QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Apply));
    box->button(QMessageBox::Cancel)->setText(tr("Go On Editing"));
    box->button(QMessageBox::Cancel)->setIcon(QIcon());
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = ZDialogProvider::instance()->execDialog(box.data());
    if (answer == QMessageBox::Discard)
        return true;
    // A failed write keeps the page and what it holds.
    if (answer == QMessageBox::Apply)
        return apply();
    return false;
}

// Closes this page's own tab; nothing is saved. The keyboard, when it was
// on the page, goes back to where the page was opened from, so that the
// keys typed next (F2 and a name in the tree) reach it.
void ZItemPropertyPage::onCloseClicked()
{
    // Copied to a local because the page may be gone after closeTabOf(); from there on no member
    // is used. The QPointer turns null if the opener is destroyed meanwhile.
    const QPointer<QWidget> opener = m_opener;
    QWidget* focus = QApplication::focusWidget();
    // No focus widget at all counts as the keyboard being here. With the focus elsewhere, it is
    // not moved.
    const bool keysHere = !focus || focus == this || isAncestorOf(focus);
    ZTabWidget::closeTabOf(this);
    if (keysHere && opener && opener->isVisible() && opener->isEnabled())
        opener->setFocus(Qt::OtherFocusReason);
}

void ZItemPropertyPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted even when the user goes on editing, so that Escape does not travel on to a
        // parent widget.
        event->accept();
        if (!hasUnappliedChanges() || askBeforeEscape())
            onCloseClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZItemPropertyPage::onInsertStyle()
{
    insertText(ZStyleSheetDialog::GetStyleText(QString(), this));
}

void ZItemPropertyPage::onVarMenuTriggered(const QModelIndex& index)
{
    if (index.row() >= 0 && index.row() < m_varList.size())
        insertText(m_varList.at(index.row()));
}

void ZItemPropertyPage::insertText(const QString& text)
{
    // An empty text is skipped, because insertPlainText() would still delete the selected part of
    // the script.
    if (!text.isEmpty())
        m_scriptEditor->insertPlainText(text);
}

// ZNoteListView: display modes, columns, row heights, sorting, the
// maximised editor and the reactions to changed settings.
#include "znotelistview.h"

#include "tolvartableview.h"
#include "zappsettings.h"
#include "zlog.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotetablemodel.h"
#include "zscrollbtn.h"

#include <QAction>
#include <QHeaderView>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

namespace {
// The width the columns were last laid out for, shared by every list view.
int g_lastWidth = 0;

// A style chosen in the Style menu is what the next start shows, as the
// settings page keeps it.
void keepDisplayMode(bool thumbnail)
{
    // The key carries the "Settings/" group here, while onSettingChanged receives it without. The
    // two words written must stay in step with that method, which compares against "thumbnail".
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/notelist.listmode"),
                      thumbnail ? QStringLiteral("thumbnail") : QStringLiteral("textlist"));
}
}

int ZNoteListView::lastWidth()
{
    return g_lastWidth;
}

// Lays out the columns for a new width. Passing 0 asks for a fresh layout at the remembered width:
// it differs from any width recorded so far, yet is not stored itself. Before a real width has
// arrived, 0 equals the remembered value and the call ends early.
void ZNoteListView::freshNoteTableWidth(int width)
{
    if (m_thumb->isVisible())
        m_thumb->hide();
    if (width == g_lastWidth)
        return;
    if (width > 0)
        g_lastWidth = width;
    // The width has been stored by now, so a resize while the editor fills the view is not lost
    // when the list comes back.
    if (m_maximised)
        return;
    int count = 0;
    // A manual count of 0 is treated as automatic, which keeps the division by count below from
    // dividing by zero.
    if (m_manualColumns && m_manualColumnNum != 0) {
        count = m_manualColumnNum;
    } else {
        // For a width of 1003 and a column width of 250 this gives 1000 / 250 = 4 columns. A width
        // of 200 gives 0, which is raised to 1.
        count = g_lastWidth < 3 ? 0 : (g_lastWidth - 3) / m_columnWidth;
        if (count == 0)
            count = 1;
    }
    if (count != m_model->columnCount()) {
        m_model->setColumnNum(uint(count));
        if (m_model->noteList().isEmpty())
            showEmptyHint();
    }
    // Continuing with 1003 and 4 columns, each gets 1001 / 4 = 250 pixels, and the pixel left over
    // by the integer division stays unused.
    const int columnWidth = (g_lastWidth - 2) / count;
    for (int column = 0; column < count; ++column)
        m_table->setColumnWidth(column, columnWidth);
    // Runs once the resized columns have had time to settle. Having the view as context drops the
    // call if the view is destroyed first.
    QTimer::singleShot(200, this, &ZNoteListView::onScrollBarInit);
}

// Changes only the button and the delegate's flag; callers follow it with resetTable so that the
// cells are shown in the new style.
void ZNoteListView::setDisplayMode(bool thumbnail)
{
    m_styleButton->setIcon(thumbnail ? m_actThumbnail->icon() : m_actTextList->icon());
    m_delegate->thumbnailMode = thumbnail ? 1 : 0;
}

void ZNoteListView::onActionThumbnail()
{
    setDisplayMode(true);
    resetTable();
    keepDisplayMode(true);
}

void ZNoteListView::onActionTextList()
{
    setDisplayMode(false);
    resetTable();
    keepDisplayMode(false);
}

// The count is stored only for a manual choice. Switching to automatic passes 0, which leaves the
// last manual number untouched.
void ZNoteListView::setColumns(bool manual, int count, QAction* chosen)
{
    if (chosen)
        m_columnButton->setIcon(chosen->icon());
    m_manualColumns = manual;
    if (manual)
        m_manualColumnNum = count;
    // Has to come after the two fields are set, because the layout reads them.
    freshNoteTableWidth(0);
    updateRowBtn();
}

void ZNoteListView::onActionColAuto()
{
    setColumns(false, 0, m_actColAuto);
}

void ZNoteListView::onActionOneCol()
{
    setColumns(true, 1, m_actOneCol);
}

void ZNoteListView::onActionTwoCol()
{
    setColumns(true, 2, m_actTwoCol);
}

void ZNoteListView::onActionThreeCol()
{
    setColumns(true, 3, m_actThreeCol);
}

void ZNoteListView::onActionFourCol()
{
    setColumns(true, 4, m_actFourCol);
}

void ZNoteListView::updateRowBtn()
{
    const QList<QAction*> manual = {m_actOneCol, m_actTwoCol, m_actThreeCol, m_actFourCol};
    m_actColAuto->setChecked(!m_manualColumns);
    // A manual count above 4, which the settings can supply, leaves all four actions unchecked.
    for (int i = 0; i < manual.size(); ++i)
        manual.at(i)->setChecked(m_manualColumns && m_manualColumnNum == i + 1);
}

void ZNoteListView::setAllRowHeights(int height)
{
    // One default size for every row: no per-row work however long the list.
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

void ZNoteListView::onActionSettingFishEye()
{
    m_delegate->setFishEyeMode(true);
    m_actSettingFishEye->setChecked(true);
    m_actSettingFixHeight->setChecked(false);
    setAllRowHeights(160);
    resetTable();
}

void ZNoteListView::onActionSettingFixHeight()
{
    m_delegate->setFishEyeMode(false);
    m_actSettingFixHeight->setChecked(true);
    m_actSettingFishEye->setChecked(false);
    setAllRowHeights(320);
    resetTable();
}

void ZNoteListView::onActionSettingShowTooltip()
{
}

void ZNoteListView::onSearchText(const QString& text)
{
    Q_UNUSED(text);
}

// Serves both the menu action and the changed setting, keeping model, check mark and icon in
// agreement.
void ZNoteListView::setLockTable(bool lock)
{
    m_model->setLockDnd(lock);
    m_actLockTableDnd->setChecked(lock);
    m_actLockTableDnd->setIcon(QIcon::fromTheme(lock ? QStringLiteral("lock") : QStringLiteral("unlock")));
}

void ZNoteListView::onActionLockTableDnd()
{
    setLockTable(m_actLockTableDnd->isChecked());
}

void ZNoteListView::setSortOrder(int descending)
{
    // The marks are set before the early return. Clicking the order already in use would toggle
    // its action off, and this puts the mark back.
    m_actSortDesc->setChecked(descending == 1);
    m_actSortAsc->setChecked(descending != 1);
    if (m_descending == descending)
        return;
    m_descending = descending;
    m_model->sortByRole(m_sortRole, m_descending);
    // The source model is sorted first; the proxy then has to drop its old mapping before the
    // table is reset.
    m_proxy->invalidate();
    resetTable();
}

void ZNoteListView::onActionSortDesc()
{
    setSortOrder(1);
}

void ZNoteListView::onActionSortAsc()
{
    setSortOrder(0);
}

// Unlike setSortOrder, this has no early return, so choosing the same key again sorts again.
void ZNoteListView::setSortKey(int role, QAction* checked)
{
    m_sortRole = role;
    m_model->sortByRole(m_sortRole, m_descending);
    m_proxy->invalidate();
    resetTable();
    for (QAction* action : {m_actSortUserSeq, m_actSortCreattime, m_actSortTitle, m_actSortReadTimes,
                            m_actSortSize})
        action->setChecked(action == checked);
}

void ZNoteListView::onActionSortUserSeq()
{
    setSortKey(137, m_actSortUserSeq);
}

void ZNoteListView::onActionSortCreattime()
{
    setSortKey(134, m_actSortCreattime);
}

void ZNoteListView::onActionSortTitle()
{
    setSortKey(134, m_actSortTitle);
}

void ZNoteListView::onActionSortReadTimes()
{
    setSortKey(133, m_actSortReadTimes);
}

void ZNoteListView::onActionSortSize()
{
    setSortKey(137, m_actSortSize);
}

void ZNoteListView::updateSortBtn()
{
    const QList<QAction*> all = {m_actSortUserSeq, m_actSortCreattime, m_actSortTitle, m_actSortReadTimes,
                                 m_actSortSize};
    for (QAction* action : all)
        action->setChecked(false);
    switch (m_sortRole) {
    case 133:
        m_actSortCreattime->setChecked(true);
        break;
    case 134:
        m_actSortTitle->setChecked(true);
        break;
    case 135:
        m_actSortSize->setChecked(true);
        break;
    case 137:
        m_actSortUserSeq->setChecked(true);
        break;
    default:
        break;
    }
}

void ZNoteListView::onMaxNoteEditor(ZNote* note)
{
    Q_UNUSED(note);
    ZNoteCellEditor* frame = m_delegate->currentFrame();
    if (!frame)
        return;
    m_maxFrame = frame;
    // Adding the frame to the stack also gives it a new parent, taking it out of the table until
    // onMinNoteEditor removes it.
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
    frame->setVisible(true);
    frame->setMaxEnable(false);
    // While this is set, freshNoteTableWidth records widths but leaves the columns alone.
    m_maximised = true;
}

void ZNoteListView::onMinNoteEditor(ZNote* note)
{
    Q_UNUSED(note);
    // Normally the frame that sent the signal. On a direct call the remembered maximised frame is
    // used, and failing that the delegate's current one.
    ZNoteCellEditor* frame = qobject_cast<ZNoteCellEditor*>(sender());
    if (!frame)
        frame = m_maxFrame ? m_maxFrame.data() : m_delegate->currentFrame();
    // Must be cleared before the layout call, which would otherwise stop at the maximised check.
    m_maximised = false;
    freshNoteTableWidth(0);
    m_stack->setCurrentWidget(m_listFrame);
    if (frame) {
        m_stack->removeWidget(frame);
        // removeWidget leaves the parent as it was, so the frame is detached here as well, which
        // also hides it.
        frame->setParent(nullptr);
        frame->setMaxEnable(true);
    }
    m_maxFrame = nullptr;
    emit editorMined();
}

void ZNoteListView::onCloseEditor()
{
    if (!m_maximised)
        return;
    m_maximised = false;
    // The flag is already down when this runs, so the delayed layout is not held back by it.
    QTimer::singleShot(100, this, [this]() { freshNoteTableWidth(); });
}

void ZNoteListView::onNormalView()
{
    if (m_textFrame && m_textFrame->isVisible())
        m_textFrame->setNormalView();
    else if (m_htmlFrame && m_htmlFrame->isVisible())
        m_htmlFrame->setNormalView();
}

void ZNoteListView::onSettingChanged(const QString& key, const QString& value)
{
    ZLOG_DEBUG() << "onSettingChanged:" << key << value;
    if (key == QLatin1String("notelist.listmode")) {
        setDisplayMode(value == QLatin1String("thumbnail"));
        resetTable();
    } else if (key == QLatin1String("notelist.lockTable")) {
        setLockTable(value == QLatin1String("true"));
    } else if (key == QLatin1String("notelist.columnNum")) {
        const int count = value.toInt();
        // "3" switches to three manual columns. "0" or a text that is no number converts to 0 and
        // means automatic, with the earlier manual number kept.
        m_manualColumns = count >= 1;
        if (m_manualColumns)
            m_manualColumnNum = count;
        freshNoteTableWidth(0);
        updateRowBtn();
    } else if (key == QLatin1String("notelist.fishEyeMode")) {
        m_delegate->setFishEyeMode(value == QLatin1String("true"));
    } else if (key == QLatin1String("notelist.focusHeight")) {
        const int height = value.toInt();
        // A text that is no number converts to 0, so this also keeps the old height for unreadable
        // values.
        if (height < 1)
            return;
        m_delegate->setCellFocusHeight(uint(height));
        // With fixed heights every row has the focus height; in fish-eye mode only the current row
        // does.
        if (!m_delegate->isFishEyeMode())
            setAllRowHeights(height);
        else if (m_table->currentIndex().isValid())
            m_table->setRowHeight(m_table->currentIndex().row(), height);
    } else if (key == QLatin1String("notelist.normalHeight")) {
        const int height = value.toInt();
        if (height < 1)
            return;
        m_delegate->setCellNormalHeight(uint(height));
        if (m_delegate->isFishEyeMode()) {
            // Setting the default resizes the current row too, so its focus height has to be put
            // back afterwards. Outside fish-eye mode the new value is only stored in the delegate.
            setAllRowHeights(height);
            if (m_table->currentIndex().isValid())
                m_table->setRowHeight(m_table->currentIndex().row(), int(m_delegate->cellFocusHeight()));
        }
    }
}

#ifndef ZSETTINGTREEPANEL_H
#define ZSETTINGTREEPANEL_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QVariantHash>

class QCheckBox;

// The options of the category, tag and date trees. The general page shows
// it as a tab and saves it with itself. The font chooser only shows the
// replacement font the preview dialog keeps; the page writes no font.
class TOLVARNOTEGUI_EXPORT ZSettingTreePanel : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingTreePanel(QWidget* parent = nullptr);
    ~ZSettingTreePanel() override;

    void settingSave(bool save) override;
    // Puts the boxes back to the stored values.
    void restoreDefault() override;

    // The check box of a key (treeview.showNoteNum, ...); null for others.
    QCheckBox* checkBox(const QString& key) const;

private:
    QVariantHash shownValues() const;

    QList<QPair<QString, QCheckBox*>> m_boxes;
    // What the boxes showed when loaded or last saved: a box left as shown
    // writes nothing, whatever the date view wrote meanwhile.
    QVariantHash m_shown;
};

#endif

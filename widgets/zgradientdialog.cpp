/*
 * Offers a manager's gradients as a grid of swatches and hands the chosen one back to the caller.
 * The constructor copies the manager's names into list items, so an open dialog does not follow
 * later changes in the manager. Item data under Qt::UserRole carries the gradient's name, and both
 * selection and lookup work through that name. getGradient runs the dialog, then asks the manager
 * for the gradient behind the selected name.
 */
#include "zgradientdialog.h"

#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zgradientmanager.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSize kSwatch(72, 40);

// Takes the gradient by value because it changes the coordinate mode before painting; the caller's
// gradient keeps its own.
QIcon swatchIcon(QGradient gradient)
{
    QPixmap pixmap(kSwatch);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // A chequer board under the gradient shows its transparent parts.
    const int cell = 8;
    for (int y = 0; y < kSwatch.height(); y += cell) {
        for (int x = 0; x < kSwatch.width(); x += cell) {
            // x and y are multiples of 8, so the quotient is column plus row: (8, 0) gives 1 and
            // turns grey, (8, 8) gives 2 and stays white.
            if (((x + y) / cell) % 2)
                painter.fillRect(x, y, cell, cell, QColor(0xcc, 0xcc, 0xcc));
        }
    }
    // Gradient coordinates from 0 to 1 then span the filled rectangle; in logical mode they would
    // span a single pixel.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    painter.fillRect(pixmap.rect(), QBrush(gradient));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so the shrunken one keeps
    // the right and bottom edges inside the pixmap, at x 71 and y 39.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}
}

ZGradientDialog::ZGradientDialog(ZGradientManager* manager, QWidget* parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(kSwatch);
    m_list->setGridSize(QSize(kSwatch.width() + 24, kSwatch.height() + 30));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for five columns and four rows of grid cells plus a margin: 5 * 96 + 30 = 510 wide, 4 *
    // 70 + 10 = 290 high.
    m_list->setMinimumSize(5 * (kSwatch.width() + 24) + 30, 4 * (kSwatch.height() + 30) + 10);
    if (m_manager) {
        for (const QString& name : m_manager->gradientNames()) {
            // Passing the list as parent both inserts the item and gives the list ownership of it.
            auto* item = new QListWidgetItem(swatchIcon(m_manager->gradient(name)), name, m_list);
            item->setData(Qt::UserRole, name);
            item->setToolTip(name);
        }
    }
    layout->addWidget(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ZGradientDialog::updateOkButton);
    // Nothing is selected yet and no selection signal has fired, so the button's first state has
    // to be set by hand.
    updateOkButton();
    ZDialogTheme::apply(this, true);
}

QGradient ZGradientDialog::getGradient(bool* ok, ZGradientManager* manager, QWidget* parent,
                                       const QString& caption)
{
    ZGradientDialog dialog(manager, parent);
    dialog.setWindowTitle(caption);
    const bool accepted = ZDialogProvider::instance()->execDialog(&dialog) == QDialog::Accepted;
    const QString name = dialog.selectedName();
    // Accepting without a selection counts as no choice, as does a null manager.
    const bool chosen = accepted && !name.isEmpty() && manager;
    if (ok)
        *ok = chosen;
    return chosen ? manager->gradient(name) : QGradient(QLinearGradient());
}

bool ZGradientDialog::selectGradient(const QString& name)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole).toString() == name) {
            // In single selection mode this also selects the row, which fires itemSelectionChanged
            // and so enables OK. When no name matches, the earlier selection stays.
            m_list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

QString ZGradientDialog::selectedName() const
{
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

void ZGradientDialog::updateOkButton()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_list->selectedItems().isEmpty());
}

/*
 * Shows a category tree and reports the choice through the catalogSelected signal. OK and a double
 * click share one path, which reads the tree's current item, emits its category if it has one and
 * closes the dialog. The dialog closes through close() in every case, so callers must connect to
 * the signal and not rely on the result of exec().
 */
#include "zcatalogselectdialog.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlabelviewdelegate.h"
#include "znotecatalogviewmodel.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "ztreeview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

ZCatalogSelectDialog::ZCatalogSelectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("catalogSelectDialog"));
    initGui();
}

void ZCatalogSelectDialog::initGui()
{
    setWindowTitle(tr("Select Category"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tree = new ZTreeView(this);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->hide();
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tree->setItemDelegate(new ZLabelViewDelegate(m_tree));
    m_model = new ZNoteCatalogViewModel(this);
    if (ZNoteStore* store = ZNoteSession::getInstance()->defaultStore)
        m_model->setNoteStore(store);
    m_tree->setModel(m_model);
    // Opens the top level only: its direct children are visible, deeper ones stay folded.
    m_tree->expandToDepth(0);
    layout->addWidget(m_tree);
    connect(m_tree, &ZTreeView::mouseDoubleClicked, this, &ZCatalogSelectDialog::onTreeDoubleClicked);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ZCatalogSelectDialog::onSelectOK);
    connect(close, &QPushButton::clicked, this, &ZCatalogSelectDialog::onClose);
    resize(320, 400);
}

void ZCatalogSelectDialog::onSelectOK()
{
    const QModelIndex current = m_tree->currentIndex();
    // With nothing selected the index is invalid and yields an empty variant, so no signal is
    // sent, yet the dialog still closes.
    if (ZNoteCategory* category = zExactPointer<ZNoteCategory>(current.data(ZItemRole)))
        emit catalogSelected(category);
    close();
}

void ZCatalogSelectDialog::onClose()
{
    close();
}

// The event's position is not used; whatever item is current counts as chosen.
void ZCatalogSelectDialog::onTreeDoubleClicked(QMouseEvent*)
{
    onSelectOK();
}

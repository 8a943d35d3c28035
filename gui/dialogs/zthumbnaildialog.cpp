#include "zthumbnaildialog.h"

#include "znotestore.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

ZThumbnailDialog::ZThumbnailDialog(ZNoteStore* store, bool regenerate, QWidget* parent)
    : QDialog(parent), m_store(store), m_regenerate(regenerate)
{
    setObjectName(QStringLiteral("thumbnailDialog"));
    setWindowTitle(tr("Note Previews"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(store ? store->getStoreName() : QString(), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ZThumbnailDialog::~ZThumbnailDialog() = default;

ZNoteStore* ZThumbnailDialog::store() const
{
    return m_store.data();
}

#include "ztagview.h"

ZTagView::ZTagView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tagView"));
}

ZTagView::~ZTagView() = default;

ZNoteTag* ZTagView::getCurrTag() const
{
    return nullptr;
}

void ZTagView::onRefreshAction()
{
}

void ZTagView::onTagChanged(ZNoteStore* store, ZNoteTag* tag)
{
    Q_UNUSED(store);
    Q_UNUSED(tag);
}

void ZTagView::loadTreeViewExpandState()
{
}

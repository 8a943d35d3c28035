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

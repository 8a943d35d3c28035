#include "zdateview.h"

ZDateView::ZDateView(QWidget* parent)
    : QFrame(parent)
{
}

ZDateView::~ZDateView() = default;

void ZDateView::onLazyLoadView()
{
}

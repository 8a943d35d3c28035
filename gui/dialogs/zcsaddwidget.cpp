#include "zcsaddwidget.h"

ZCSAddWidget::ZCSAddWidget(bool dialogMode, QWidget* parent) : QWidget(parent), m_dialogMode(dialogMode)
{
}

ZCSAddWidget::~ZCSAddWidget() = default;

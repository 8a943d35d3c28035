#include "tolvareditorabs.h"

TolvarEditorAbs::TolvarEditorAbs(QWidget* parent)
    : QWidget(parent)
{
}

TolvarEditorAbs::~TolvarEditorAbs() = default;

void* TolvarEditorAbs::getUserData()
{
    return m_userData;
}

void TolvarEditorAbs::setUserData(void* data)
{
    m_userData = data;
}

#include "zcommonimporter.h"

#include <QWidget>

ZCommonImporter::ZCommonImporter(QWidget* window) : QObject(nullptr), m_window(window)
{
    setObjectName(QStringLiteral("commonImporter"));
}

ZCommonImporter::~ZCommonImporter() = default;

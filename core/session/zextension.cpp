#include "zextension.h"

ZExtension::ZExtension() = default;

// The plug-in library stays loaded: objects it made (cloud storages, pages,
// commands) may outlive the record, and unloading would pull their code away.
ZExtension::~ZExtension() = default;

int ZExtension::parseFromFile(QMap<QString, QVariant>& map)
{
    m_uid = map.value(QStringLiteral("uid")).toString();
    m_name = map.value(QStringLiteral("name")).toString();
    m_desc = map.value(QStringLiteral("desc")).toString();
    m_version = map.value(QStringLiteral("version")).toString();
    m_providerName = map.value(QStringLiteral("providerName")).toString();
    m_providerDesc = map.value(QStringLiteral("providerDesc")).toString();
    m_launchType = map.value(QStringLiteral("launchType")).toString();
    m_launchFile = map.value(QStringLiteral("launchFile")).toString();
    m_formatVersion = map.value(QStringLiteral("formartVer")).toString();
    return 0;
}

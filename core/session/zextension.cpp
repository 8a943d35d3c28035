#include "zextension.h"

#include <QDir>
#include <QPluginLoader>

ZExtension::ZExtension() = default;

ZExtension::~ZExtension()
{
    // Give up this record's hold on its library. The path includes the
    // folder: a bare file name would make the loader search the library
    // paths and could name another library.
    if (m_plugin && !m_launchFile.isEmpty()) {
        QPluginLoader loader(QDir(m_extensionDir).filePath(m_launchFile));
        loader.unload();
    }
}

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

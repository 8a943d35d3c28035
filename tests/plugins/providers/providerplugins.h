#ifndef PROVIDERPLUGINS_H
#define PROVIDERPLUGINS_H

#include <QString>

// The three provider plug-ins as the build installs them below
// EXTENSIONS_DIR, one folder each.
struct ProviderPlugin
{
    const char* folder;        // extension folder name
    const char* library;       // launch file
    const char* rootClass;
    const char* id;            // plug-in id, the uid of extension.json
    const char* provider;
    const char* icon;
    const char* storageClass;  // what "newinstance" makes

    QString folderPath() const { return QStringLiteral(EXTENSIONS_DIR "/") + QLatin1String(folder); }
    QString libraryPath() const { return folderPath() + QLatin1Char('/') + QLatin1String(library); }
};

static const ProviderPlugin kProviderPlugins[] = {
    {"zbox", "libzbox.so", "ZBoxPlugin", "b04315-a840-a368-8532-3eb8e414815a", "Box", ":/box/box.png", "ZCSBox"},
    {"zdropbox", "libzdropbox.so", "ZDropboxPlugin", "654315-a840-a368-8532-3eb8e414815a", "Dropbox",
     ":/dropbox/dropbox.png", "ZcsDropbox"},
    {"zbaidu", "libzbaidu.so", "ZBaiduPlugin", "864315-a840-a368-8532-3eb8e414815a", "BaiduPCS",
     ":/baidu/baidupcs.png", "ZCSBaidu"},
};

#endif

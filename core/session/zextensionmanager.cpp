/*
 * Turns extension folders into running plug-ins and passes messages to them. loadAllExtensions()
 * goes through the folders, and for each one loadExtensions() reads the descriptor, checks the
 * launch file and loads the library; statuses are then set from the settings.
 * startupAllExtensions() comes after that, since it works on the list filled here. Start, stop and
 * message delivery all depend on the status in each ZExtension, so the order in which a method
 * changes it matters.
 */
#include "zextensionmanager.h"

#include "tolvarnoteplugininterface.h"
#include "zappsettings.h"
#include "zextension.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "znotegui.h"
#include "znotesession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QScriptEngine>
#include <QSettings>

namespace {

const char kTypeDynamicLib[] = "dynamiclib";
const char kTypeJavaScript[] = "javascript";
const char kTypeHtmlFile[] = "htmlfile";

// Scripted types also need a loadable plug-in library; they differ at start and stop, where only
// the signal is emitted and the plug-in is not called.
bool isScriptedType(const QString& type)
{
    return type == QLatin1String(kTypeJavaScript) || type == QLatin1String(kTypeHtmlFile);
}

} // namespace

ZExtensionManager* ZExtensionManager::getInstance()
{
    static ZExtensionManager* instance = nullptr;
    if (!instance)
        instance = new ZExtensionManager;
    return instance;
}

ZExtensionManager::ZExtensionManager() : QObject(nullptr)
{
    // Registers the pointer type by name so that signals carrying a ZExtension* can also be
    // delivered through queued connections.
    qRegisterMetaType<ZExtension*>("ZExtension*");
}

int ZExtensionManager::loadAllExtensions()
{
    extensions.clear();

    const QString folder = ZAppSettings::folderPath(ZAppSettings::Extensions);
    ZLOG_DEBUG() << "load extensions:" << folder;

    // Unsorted leaves the order to the file system. It becomes the load order, which decides which
    // extension a lookup finds when two share a uid or name.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        ZExtension* ext = loadExtensions(folder + QLatin1Char('/') + name);
        if (ext)
            extensions.append(ext);
    }

    // Statuses are set after loading because the uid is known only from the descriptor. With the
    // text "a,b", uids a and b become Disabled and c becomes Ready; the comparison is exact and
    // case-sensitive.
    const QStringList disabled = readDisableList();
    for (ZExtension* ext : qAsConst(extensions))
        ext->setStatus(disabled.contains(ext->getUid()) ? ZExtension::Disabled : ZExtension::Ready);
    return extensions.size();
}

QStringList ZExtensionManager::readDisableList()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Extensions"));
    const QVariant value = settings.value(QStringLiteral("disableList"));
    settings.endGroup();
    // An unquoted "a,b" in the file reads back as a list; a quoted one as text.
    const QString text = value.type() == QVariant::StringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    // A missing setting gives empty text and so an empty list, which disables nothing. Empty parts
    // are dropped, so ",a,,b" gives a and b, but blanks within a text value are kept as part of
    // the uid.
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

ZExtension* ZExtensionManager::loadExtensions(const QString& dir)
{
    const QString language = ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
    QString descriptor = dir + QStringLiteral("/extension_") + language + QStringLiteral(".json");
    // For the language "en" extension_en.json is tried first. Only a missing file leads to
    // extension.json; a language file that cannot be opened or parsed ends the load with null.
    if (!QFile::exists(descriptor))
        descriptor = dir + QStringLiteral("/extension.json");
    if (!QFile::exists(descriptor))
        return nullptr;

    QFile file(descriptor);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_ERROR() << "open plugin Configfile error:" << descriptor;
        return nullptr;
    }
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(QString::fromUtf8(file.readAll()), ok);
    if (!ok) {
        ZLOG_ERROR() << "parse plugin Configfile error:" << descriptor;
        return nullptr;
    }
    // A JSON root that is not an object gives an empty map, which the check for an empty launch
    // type then refuses.
    QMap<QString, QVariant> map = parsed.toMap();

    const QString type = map.value(QStringLiteral("launchType")).toString();
    const QString launchFile = map.value(QStringLiteral("launchFile")).toString();
    if (type.isEmpty()) {
        ZLOG_WARN() << "no ExtensionType:" << launchFile;
        return nullptr;
    }
    if (type != QLatin1String(kTypeDynamicLib) && !isScriptedType(type))
        return nullptr;

    // Every launch type is a plug-in library, which must lie inside the
    // extension's own folder.
    const QString library = resolveLaunchFile(dir, launchFile);
    if (library.isEmpty()) {
        ZLOG_WARN() << "launch file refused, not inside its extension folder:" << (dir + QLatin1Char('/') + launchFile);
        return nullptr;
    }

    // The record comes into being only after the library has loaded, so every refusal above
    // returns without leaving a half-filled ZExtension.
    ZExtension* ext = loadShareLibPlugin(library);
    if (!ext) {
        if (type == QLatin1String(kTypeDynamicLib))
            ZLOG_ERROR() << "load sharelib failed:" << library;
        return nullptr;
    }
    ext->setExtensionDir(dir);
    ext->parseFromFile(map);
    ZLOG_DEBUG() << "plugin loaded:" << library;
    return ext;
}

// Answers the canonical path of the launch file, or empty text if it is missing, not a file or
// outside the folder. Canonical paths have ".." and symbolic links resolved: for the folder /x/a,
// the launch file "../b/p.so" becomes /x/b/p.so and is refused.
QString ZExtensionManager::resolveLaunchFile(const QString& dir, const QString& launchFile)
{
    const QString folder = QDir(dir).canonicalPath();
    const QFileInfo info(dir + QLatin1Char('/') + launchFile);
    const QString path = info.canonicalFilePath();
    // An empty launch file resolves to the folder itself and is refused here because that is not a
    // file.
    if (folder.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    // The slash belongs to the comparison: without it /x/ab/p.so would count as lying inside /x/a.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return QString();
    return path;
}

ZExtension* ZExtensionManager::loadShareLibPlugin(const QString& path)
{
    // isLibrary() looks at the file name's suffix only; whether the file really is a plug-in shows
    // when instance() loads it.
    if (!QLibrary::isLibrary(path))
        return nullptr;

    // The loader may go out of scope: destroying a QPluginLoader does not unload the library, so
    // the root object behind the stored plug-in pointer stays valid.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root) {
        qWarning() << path << "is not a plugin";
        return nullptr;
    }
    TolvarNotePluginInterface* plugin = qobject_cast<TolvarNotePluginInterface*>(root);
    if (!plugin) {
        qWarning() << path << "is not a TolvarBox ZModuleInterface";
        return nullptr;
    }
    ZExtension* ext = new ZExtension;
    ext->setPluginInterface(plugin);
    return ext;
}

ZExtension* ZExtensionManager::loadJavaScriptPlugin(const QString& path)
{
    Q_UNUSED(path);
    return nullptr;
}

int ZExtensionManager::startupAllExtensions()
{
    int sum = 0;
    for (ZExtension* ext : qAsConst(extensions)) {
        if (ext->getStatus() != ZExtension::Disabled)
            sum += startupExtension(ext);
    }
    // Emitted even when no extension was loaded or started, so listeners can rely on it as the end
    // of the start phase.
    emit doneStartupExtensions();
    return sum;
}

int ZExtensionManager::shutdownAllExtensions()
{
    int sum = 0;
    for (ZExtension* ext : qAsConst(extensions))
        sum += shutdownExtension(ext);
    return sum;
}

// Starts an extension that is not yet Running; a repeated call does not reach the plug-in again.
// The plug-in is started before the signal, so listeners meet a started plug-in.
int ZExtensionManager::startupExtension(ZExtension* ext)
{
    if (!ext)
        return -1;
    if (ext->getStatus() != ZExtension::Running) {
        const QString type = ext->getLaunchType();
        if (type == QLatin1String(kTypeDynamicLib)) {
            if (TolvarNotePluginInterface* plugin = ext->getPluginHandle())
                plugin->startup(ext->getExtensionDir());
            emit extensionStartuped(ext);
        } else if (isScriptedType(type)) {
            emit extensionStartuped(ext);
        }
    }
    // Set last: during the plug-in's startup() and in directly connected slots the status is not
    // yet Running, so sendMessage() still answers -1 for this extension.
    ext->setStatus(ZExtension::Running);
    return 0;
}

int ZExtensionManager::shutdownExtension(ZExtension* ext)
{
    if (!ext)
        return -1;
    // Only a Running plug-in is told to shut down. Its status stays Running until the signal has
    // been emitted, so messages can still reach it meanwhile.
    if (ext->getStatus() == ZExtension::Running) {
        const QString type = ext->getLaunchType();
        if (type == QLatin1String(kTypeDynamicLib)) {
            if (TolvarNotePluginInterface* plugin = ext->getPluginHandle())
                plugin->shutdown();
            emit extensionShutdowned(ext);
        } else if (isScriptedType(type)) {
            emit extensionShutdowned(ext);
        }
    }
    ext->setStatus(ZExtension::Ready);
    return 0;
}

int ZExtensionManager::disableExtension(ZExtension* ext)
{
    if (!ext)
        return -1;
    // Must come before the next line, because shutdownExtension() ends by setting Ready and would
    // overwrite Disabled. The setting "disableList" is not written here, so the next
    // loadAllExtensions() decides the status anew.
    shutdownExtension(ext);
    ext->setStatus(ZExtension::Disabled);
    return 0;
}

ZExtension* ZExtensionManager::getExtensionById(const QString& id) const
{
    for (ZExtension* ext : extensions) {
        if (ext->getUid() == id)
            return ext;
    }
    return nullptr;
}

// Compares with the name from the descriptor chosen for the language at load time, so the same
// extension may answer to another name under another language.
ZExtension* ZExtensionManager::getExtensionByName(const QString& name) const
{
    for (ZExtension* ext : extensions) {
        if (ext->getName() == name)
            return ext;
    }
    return nullptr;
}

void ZExtensionManager::installScriptGlobal(QScriptEngine* engine)
{
    if (!engine)
        engine = ZNoteSession::getInstance()->getScriptEngine();
    if (!engine)
        return;
    // newQObject() leaves ownership with Qt by default, so the engine does not delete the manager.
    // Scripts can call its public slots through this object.
    engine->globalObject().setProperty(QStringLiteral("tolvarnoteextensions"), engine->newQObject(this));
}

int ZExtensionManager::sendMessage(ZExtension* ext, const QString& msg, const QMap<QString, QVariant>& params)
{
    // Takes the null that a failed lookup passes on, so the by-id and by-name variants need no
    // check of their own. A plug-in that itself answers -1 looks the same to the caller.
    if (!ext || ext->getStatus() != ZExtension::Running || !ext->getPluginHandle())
        return -1;
    return ext->getPluginHandle()->onMessage(msg, params);
}

int ZExtensionManager::sendMessageById(const QString& extensionId, const QString& msg, const QMap<QString, QVariant>& params)
{
    return sendMessage(getExtensionById(extensionId), msg, params);
}

int ZExtensionManager::sendMessageByName(const QString& extensionName, const QString& msg, const QMap<QString, QVariant>& params)
{
    return sendMessage(getExtensionByName(extensionName), msg, params);
}

int ZExtensionManager::sendMessage2Main(const QString& msg, const QMap<QString, QVariant>& params)
{
    if (!mainWindow)
        return -1;
    return mainWindow->onMessage(msg, params);
}

// Appends "startup globals=<yes|no> main=<yes|no>" to the application's
// "startOrder" property when started: whether the script globals of the main
// window and the extension manager exist, and whether the manager knows the
// main window. Every message it gets goes to the "messages" property as
// "<message> <key>=<value> ...", keys in order.
#include "tolvarnoteplugininterface.h"
#include "zextensionmanager.h"
#include "znotesession.h"

#include <QCoreApplication>
#include <QObject>
#include <QScriptEngine>
#include <QStringList>

class TestScriptOrderPlugin : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    bool install(const QString&) override { return true; }
    bool uninstall() override { return true; }
    bool startup(const QString&) override
    {
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        const bool globals = engine && engine->globalObject().property(QStringLiteral("tolvarnotegui")).isQObject()
            && engine->globalObject().property(QStringLiteral("tolvarnoteextensions")).isQObject();
        const bool main = ZExtensionManager::getInstance()->mainWindow != nullptr;
        QStringList order = qApp->property("startOrder").toStringList();
        order << QStringLiteral("startup globals=%1 main=%2")
                     .arg(QLatin1String(globals ? "yes" : "no"), QLatin1String(main ? "yes" : "no"));
        qApp->setProperty("startOrder", order);
        return true;
    }
    bool shutdown() override { return true; }
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override
    {
        QStringList line{msg};
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            line << it.key() + QLatin1Char('=') + it.value().toString();
        QStringList messages = qApp->property("messages").toStringList();
        messages << line.join(QLatin1Char(' '));
        qApp->setProperty("messages", messages);
        return 0;
    }
};

#include "testscriptorder.moc"

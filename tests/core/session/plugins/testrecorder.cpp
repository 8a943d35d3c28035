// A plug-in that records every call it gets in its "calls" property, one
// line per call, and answers messages with the "answer" parameter (default 7).
#include "tolvarnoteplugininterface.h"
#include "zmessageparams.h"

#include <QObject>
#include <QStringList>

class TestRecorderPlugin : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
    Q_PROPERTY(QStringList calls MEMBER m_calls)
public:
    bool install(const QString& path) override
    {
        m_calls << QStringLiteral("install ") + path;
        return true;
    }
    bool uninstall() override
    {
        m_calls << QStringLiteral("uninstall");
        return true;
    }
    bool startup(const QString& path) override
    {
        m_calls << QStringLiteral("startup ") + path;
        return true;
    }
    bool shutdown() override
    {
        m_calls << QStringLiteral("shutdown");
        return true;
    }
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override
    {
        m_calls << QStringLiteral("message ") + msg;
        // "newinstance": store this object in the caller's pointer variable.
        if (msg == QLatin1String("newinstance")) {
            void* slot = ZMessageParams::pointer<void>(params, QStringLiteral("userdata"));
            if (!slot)
                return -1;
            *static_cast<QObject**>(slot) = this;
            return 0;
        }
        return params.value(QStringLiteral("answer"), 7).toInt();
    }

private:
    QStringList m_calls;
};

#include "testrecorder.moc"

#ifndef ZSINGLEINSTANCE_H
#define ZSINGLEINSTANCE_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QString>

class QLocalServer;

// One running TolvarNote per user. The first start listens on a local
// socket only its user can reach; a later start hands its argument over
// (an empty text, or the absolute path of a .znf, .zns or .znt file) and
// exits. Anything else that arrives is ignored.
class TOLVARNOTEGUI_EXPORT ZSingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket in $XDG_RUNTIME_DIR when that is set, else a name with the
    // user's id in it.
    static QString defaultServerName();
    // "" or an existing absolute path of a note, store or template file.
    static bool isAllowedMessage(const QString& message);

    explicit ZSingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~ZSingleInstance() override;

    QString serverName() const { return m_serverName; }
    // Hands the message to a running instance; false when none answered.
    bool sendMessage(const QString& message, int timeoutMs = 3000);
    // Becomes the running instance; a socket left by a crashed start is
    // replaced.
    bool listen();
    bool isListening() const;

signals:
    void messageReceived(const QString& message);

private:
    void onNewConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

#endif

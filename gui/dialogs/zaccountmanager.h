#ifndef ZACCOUNTMANAGER_H
#define ZACCOUNTMANAGER_H

#include "tolvarnotegui_global.h"

#include <QObject>

class QTimer;

// Signs the user in to the web service and out again, and runs the automatic
// synchronisation while somebody is signed in. The main window makes one at
// start-up; the newest one is what getInstance returns.
class TOLVARNOTEGUI_EXPORT ZAccountManager : public QObject
{
    Q_OBJECT
public:
    explicit ZAccountManager(QObject* parent = nullptr);
    ~ZAccountManager() override;

    static ZAccountManager* getInstance();

    // Stops the automatic synchronisation when nobody is signed in or
    // app.autoSyncInterval is below 1; else runs it every that many minutes.
    void checkSyncTimer();
    bool isSyncTimerActive() const;

public slots:
    // Signs in silently when automatic sign-in is on and a user and password
    // are kept; else asks for them.
    void onAutoLoginoutAction();
    // Asks for a sign-in only when nobody is signed in.
    void onCheckLoginAction();
    // Signs out when signed in, else asks for a sign-in.
    void onLoginoutAction();

private:
    QTimer* m_syncTimer = nullptr;
};

#endif

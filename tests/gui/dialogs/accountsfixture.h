/*
 * Gives account dialog tests an isolated environment: settings and secrets go into a temporary
 * directory, dialogs are answered by a callback, and cloud messages are collected as strings. The
 * objects work on process-wide singletons, so App resets the session both when it is built and
 * when it goes, and Dialogs holds the provider instance for its lifetime. App has to exist before
 * the settings helpers are used, because it sets the folder they write into.
 */
#ifndef ACCOUNTSFIXTURE_H
#define ACCOUNTSFIXTURE_H

#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zdialogtheme.h"
#include "zdialogprovider.h"
#include "znotesession.h"
#include "zsecretstore.h"
#include "ztipswidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// A temporary application folder and secret store, a dialog provider that
// answers modal loops at once, and the cloud status reports as they come.
namespace AccountsFixture {

class Dialogs : public ZDialogProvider
{
public:
    Dialogs() { ZDialogProvider::setInstance(this); }
    ~Dialogs() override { ZDialogProvider::setInstance(nullptr); }
    int execDialog(QDialog* dialog) override
    {
        // Recorded before the answer runs, so a dialog opened from within the answer comes later
        // in the list.
        shown << QString::fromLatin1(dialog->metaObject()->className());
        // With no answer set the result is 0, the value of QDialog::Rejected, so the caller sees a
        // cancelled dialog.
        return answer ? answer(dialog) : 0;
    }
    std::function<int(QDialog*)> answer;
    QStringList shown;
};

class Reports : public QObject
{
public:
    Reports()
    {
        ZcsManager* manager = ZcsManager::getInstance();
        // Each report is kept as text and level in one string: "Done" at level 2 becomes "Done/2".
        // The receiver is this object, so the connection ends with it.
        connect(manager, &ZcsManager::cloudStatus, this,
                [this](const QString& text, int level) { cloud << QStringLiteral("%1/%2").arg(text).arg(level); });
        connect(manager, &ZcsManager::networkStatus, this,
                [this](const QString& text, int level) { network << QStringLiteral("%1/%2").arg(text).arg(level); });
    }
    QStringList cloud;
    QStringList network;
};

class App
{
public:
    App()
    {
        ZAppSettings::setAppDirPath(dir.path());
        TolvarNoteData::init();
        ZSecretStore::setFilePath(dir.path() + QStringLiteral("/secrets/secrets.json"));
        // Requests to servers on this machine must not go through a proxy set for the system.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        setService(QStringLiteral("checkTimeoutMs"), 400);
        ZNoteSession* session = ZNoteSession::getInstance();
        session->loginFlag = 0;
        session->setCurrUser(QString(), QString());
        ZcsManager::getInstance()->etag.clear();
    }
    ~App()
    {
        ZNoteSession* session = ZNoteSession::getInstance();
        session->loginFlag = 0;
        session->setCurrUser(QString(), QString());
        ZSecretStore::setFilePath(QString());
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QVariant());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<ZTipsWidget*>(widget))
                delete widget;
        }
        // Objects given to deleteLater go when an event loop next runs; a test may end without
        // one, so their deletion is forced here, while the temporary folder still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void set(const QString& key, const QVariant& value)
    {
        // The local QSettings writes its changes to the file when it is destroyed, so the value is
        // on disk once the function returns.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/") + key, value);
    }
    static void setService(const QString& key, const QVariant& value)
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Service/") + key, value);
    }
    static QVariant stored(const QString& key)
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Settings/") + key);
    }
    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads the same as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList tips()
    {
        QStringList texts;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* tip = qobject_cast<ZTipsWidget*>(widget))
                texts << tip->text();
        }
        return texts;
    }
    QTemporaryDir dir;
};

// Points the web service at a port of this machine nobody listens on: an
// account check gets no answer.
inline bool serviceAnswersNothing()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return false;
    // Listening without a port number lets the system pick a free one, which is noted before the
    // probe closes.
    const quint16 port = probe.serverPort();
    probe.close();
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

// A sheet of a theme the program ships (in the built program's folder), on
// the theme's own ground; empty when it cannot be read.
inline QString themeSheet(const QString& theme, const QString& file)
{
    const QString themes = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/themes"));
    QString sheet;
    if (!ZDialogTheme::readSheet(themes + QLatin1Char('/') + theme, file, QString(), QString(), &sheet))
        return QString();
    return sheet;
}

} // namespace AccountsFixture

#endif

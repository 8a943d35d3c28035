#ifndef ZABOUTDIALOG_H
#define ZABOUTDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDockWidget>
#include <QUrl>

class QFrame;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QVBoxLayout;
class QWebView;
class ZcsServiceClient;
class ZTabWidget;

// The about window: a small frameless window on top with the title picture
// and version, the outcome of the online version check, the slogan and the
// pages About, Thanks, Contributes, Change Log and Contacts. OK, Escape,
// Return and Enter close it. Double-clicking the picture quickly several
// times shows a random line of the tips text.
class TOLVARNOTEGUI_EXPORT ZAboutDialog : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZAboutDialog(QWidget* parent = nullptr);
    ~ZAboutDialog() override;

    // The version of this build as the service names versions.
    static QString builtInVersion();
    // The document of a page for the language (empty: the system's), falling
    // back to English; empty when neither exists.
    static QString documentPath(const QString& language, const QString& fileName);
    // The delay before the version check starts.
    static void setCheckDelay(int msecs);
    // Opens a new about window, styled like the main window and centred.
    static ZAboutDialog* open();

    // Read access for tests.
    QLabel* versionLabel() const { return m_versionLabel; }
    ZTabWidget* pages() const { return m_tabWidget; }
    QWebView* contactsView() const { return m_contactsView; }

public slots:
    void onOkBtn();
    void onClose();
    void onFetchVer();
    void newsOnLinkClicked(const QUrl& url);
    void onTolvarClicked(QMouseEvent* event);

signals:
    // The version check is over (whatever its outcome).
    void versionCheckDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onVersionChecked(int answer, const QString& version);

private:
    void initGui();
    QFrame* aboutPage();
    QFrame* thanksPage();
    QFrame* documentPage(const QString& fileName, QWebView** view);
    void showEgg();

    QLabel* m_versionLabel = nullptr;
    QFrame* m_mainFrame = nullptr;
    QVBoxLayout* m_layout = nullptr;
    ZTabWidget* m_tabWidget = nullptr;
    QWebView* m_contactsView = nullptr;
    ZcsServiceClient* m_service = nullptr;
};

#endif

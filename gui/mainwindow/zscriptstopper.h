#ifndef ZSCRIPTSTOPPER_H
#define ZSCRIPTSTOPPER_H

#include "tolvarnotegui_global.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

// The window's side of a running script. The engine lets events through
// while a script runs, so the window paints; the user's clicks and keys are
// held back from everything but the stop box (and dialogs the script itself
// opened), so nothing can start a second script or take away what the
// running one uses. A run that lasts shows the box, whose button stops the
// script; a window closed meanwhile stops it and closes once it ended.
class TOLVARNOTEGUI_EXPORT ZScriptStopper : public QObject
{
    Q_OBJECT

public:
    // How long (ms) a script runs before the stop box shows.
    static const int kShowBoxAfter = 1000;

    explicit ZScriptStopper(QWidget* window, QObject* parent = nullptr);
    ~ZScriptStopper() override;

    // Runs work now when no script runs; otherwise stops the script and
    // runs work once it has ended.
    void afterScript(std::function<void()> work);

    // The stop box (null until a run lasted long enough).
    QDialog* stopBox() const { return m_box; }

signals:
    // A script run ended because the user stopped it.
    void scriptStopped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onStarted();
    void onFinished(bool stopped);
    void showBox();

private:
    // Whether a widget may take the user's input while a script runs.
    bool mayTakeInput(QWidget* widget) const;

    QPointer<QWidget> m_window;
    QPointer<QDialog> m_box;
    QTimer* m_boxTimer = nullptr;
    bool m_filtering = false;
    QList<QPointer<QWidget>> m_closeAfter;
    QList<std::function<void()>> m_after;
};

#endif // ZSCRIPTSTOPPER_H

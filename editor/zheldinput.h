#ifndef ZHELDINPUT_H
#define ZHELDINPUT_H

#include "tolvareditor_global.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QEvent;
class QWidget;

// Keeps what would change a page while the page cannot take it yet (its
// body still loading): the keys, input method text and mouse clicks that
// reach the page's widget, and the steps an owner adds (page actions, editing commands).
// Released, everything runs in the order it came, as if it came then (a key
// goes through the shortcuts again); dropped, none of it runs.
class TOLVAREDITOR_EXPORT ZHeldInput : public QObject
{
    Q_OBJECT
public:
    // Watches `widget`'s events; owned by it.
    explicit ZHeldInput(QWidget* widget);
    ~ZHeldInput() override;

    void hold();
    bool isHolding() const { return m_holding; }
    // Whether something held would put text into the page: typed
    // characters, input method text or an added edit.
    bool holdsEdits() const { return m_edits; }
    // Held: `step` runs on release, after what came before it. `edit`: it
    // puts content into the page. Not holding: `step` runs now.
    void add(const std::function<void()>& step, bool edit);
    // Stops holding and runs what was held, in order.
    void release();
    // Stops holding; what was held is forgotten.
    void drop();

signals:
    // The first edit was held.
    void editHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takeEvent(QEvent* event);
    void keep(const std::function<void()>& step, bool edit);

    QWidget* m_widget = nullptr;
    bool m_holding = false;
    bool m_edits = false;
    QList<std::function<void()>> m_steps;
};

#endif

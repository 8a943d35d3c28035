#ifndef ZHELDKEY_H
#define ZHELDKEY_H

#include "tolvarnotegui_global.h"

#include <QEvent>
#include <QPointer>
#include <QString>

#include <memory>

class QInputMethodEvent;
class QKeyEvent;
class QPlatformInputContext;
class QWidget;

// A key press or release held back from the widget it was typed into, to
// be sent on later as the window system would have sent it: through the
// shortcuts first. What an input method sends (its composing text, what it
// commits) is held the same way, in its place among the keys.
class TOLVARNOTEGUI_EXPORT ZHeldKey
{
public:
    ZHeldKey(QWidget* target, const QKeyEvent* key);
    ZHeldKey(QWidget* target, const QInputMethodEvent* input);

    // The characters a key press types: its text; a key without text (an
    // arrow, a function key) counts as one, a modifier alone as none.
    static int typedCharacters(const QKeyEvent* key);

    // The widget it was typed into (null once that went).
    QWidget* target() const { return m_target; }
    bool isPress() const { return m_type == QEvent::KeyPress; }
    // The characters it types, as typedCharacters (none for a release), or
    // what an input method commits.
    int characters() const { return m_characters; }
    // Sends it to `widget`: a press that a shortcut takes goes no further.
    // When `widget` has the keyboard, a press goes through the input method
    // first, as a typed one does: a compose sequence typed before the
    // editor had the keyboard arrives composed.
    void sendTo(QWidget* widget) const;

    // The input method held presses go through: the platform's, or the one
    // set here (null: the platform's again).
    static void setInputContext(QPlatformInputContext* context);

private:
    QPointer<QWidget> m_target;
    QEvent::Type m_type;
    int m_key;
    Qt::KeyboardModifiers m_modifiers;
    QString m_text;
    bool m_autoRepeat;
    ushort m_count;
    quint32 m_scanCode;
    quint32 m_virtualKey;
    quint32 m_nativeModifiers;
    ulong m_timestamp;
    int m_characters;
    std::shared_ptr<const QInputMethodEvent> m_input;
};

#endif // ZHELDKEY_H

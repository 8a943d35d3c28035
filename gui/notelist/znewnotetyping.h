#ifndef ZNEWNOTETYPING_H
#define ZNEWNOTETYPING_H

#include "tolvarnotegui_global.h"
#include "zheldkey.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QTimer;
class QWidget;
class ZNote;
class ZNoteStore;

// What the user types right after asking for a new note belongs to that
// note. From the start of a command that may make a note until the note's
// editor takes the keyboard, typed keys are held; then they go to that
// editor, in order, as if typed there (a key goes through the shortcuts
// again). A command that makes no note (refused, cancelled, failed) sends
// them on to where they were typed. When the note goes away before its
// editor opens (a script trashed it), or typing passed kMostHeldKeys
// characters, what reached no note is told through typingNotKept.
// Keys a script run held back pass through here at its end, so they too
// reach the note the command opened.
// A command that closes the editor the user types in and opens it again
// (its store's database swapped under it) holds the keys typed in between
// the same way, for that note's editor once it is open again; the command
// brings the editor's window up itself.
class TOLVARNOTEGUI_EXPORT ZNewNoteTyping : public QObject
{
    Q_OBJECT

public:
    // At most this many typed characters are held for the new note.
    static const int kMostHeldKeys = 10000;
    // How long (ms) a made note's editor may take to open once the command
    // and any script run ended; after that the keys go where they were typed.
    static const int kEditorWait = 3000;

    static ZNewNoteTyping* instance();

    // Lives for the length of a command that may make a note.
    class TOLVARNOTEGUI_EXPORT Command
    {
    public:
        Command();
        ~Command();
        // The command made `note`: what is held waits for its editor.
        void made(ZNote* note);
        // The command closes the editor of the note `uid`, which has the
        // keyboard, to open it again (on another object of the note, maybe):
        // what is held waits for that editor.
        void reopens(const QString& uid);
        // The note `uid` did not open again (it is gone): what was held for
        // it reaches no note.
        void notReopened(const QString& uid);
        // The user clicked into another program while this command ran:
        // the keyboard is theirs there, and the note's window comes up
        // without taking it.
        bool userWentElsewhere() const;

    private:
        Q_DISABLE_COPY(Command)
    };

    // Runs `make` (a command that makes a note) at the next turn of the
    // event loop, unless `context` went; what is typed meanwhile is held
    // for the note as from the start of a command.
    static void makeLater(QObject* context, std::function<void()> make);

    // The editor `where` shows `note` and takes the keyboard: its window is
    // brought up (an editor opened again waits for who opened it to bring
    // it up), and once the window system gave that window the keyboard the
    // keys held for that note go to it (the keys typed after them reach it
    // on their own then). An editor opened again whose window does not come
    // up (a dialog or another program has the keyboard) takes them at once.
    void editorReady(ZNote* note, QWidget* where, bool comesUp = true);
    // Characters that reached no note elsewhere (a script run's cap): told
    // with what this hold could not place, once it ends.
    bool addNotKept(int characters);
    bool isHolding() const { return m_holding; }

signals:
    // Characters typed for a new note that reached no note.
    void typingNotKept(int characters);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ZNewNoteTyping(QObject* parent = nullptr);

    void begin();
    void end();
    void setNote(ZNote* note);
    void setReopened(const QString& uid);
    void startHolding();
    // `releaseDesktop` false: keys the desktop holds for a window of ours
    // shown and not yet given the keyboard stay held until it has it.
    void stopHolding(bool releaseDesktop = true);
    void onUserWentElsewhere();
    void watchStores(bool on);
    void onNoteDeleted(ZNoteStore* store, const QString& uid);
    // The note the keys were meant for went away: they reach no note.
    void noteGone();
    void dropForGoneNote();
    void onEditorWaitOver();
    // Delivers to `where` once its window has the keyboard; until then the
    // keys stay held and the window is asked for again.
    void deliverWhenFocused(QPointer<QWidget> where);
    void onFocusWindowChanged();
    static bool hasKeyboard(const QWidget* widget);
    // Sends the held keys to `where` (its focused child), or with none to
    // where each was typed; the hold ends first.
    void deliver(QPointer<QWidget> where);
    void tellNotKept();
    static bool holdsFrom(QWidget* widget);

    bool m_holding = false;
    int m_commands = 0;
    QPointer<ZNote> m_note;
    QString m_noteUid;
    bool m_noteGone = false;
    bool m_goneQueued = false;
    // A script ran while the keys were held: the keys it held come later.
    bool m_sawRun = false;
    // The keys are held for an editor opening again: its window is brought
    // up by who opens it, not here.
    bool m_reopening = false;
    bool m_delivering = false;
    // Since the first command of this hold began, the user clicked into
    // another program.
    bool m_userWentElsewhere = false;
    // The new note's editor, shown in a window that does not have the
    // keyboard yet.
    QPointer<QWidget> m_waitingFor;
    // Uids of notes trashed while the hold lasts.
    QSet<QString> m_deletedUids;
    QList<QPointer<ZNoteStore>> m_watched;
    QList<ZHeldKey> m_keys;
    int m_heldCharacters = 0;
    // Typing passed the cap: nothing more is held.
    bool m_passedCap = false;
    int m_notKept = 0;
    QTimer* m_editorWait = nullptr;
};

#endif // ZNEWNOTETYPING_H

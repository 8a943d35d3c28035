#ifndef ZPREVIEWRENDERER_H
#define ZPREVIEWRENDERER_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

class TolvarEditorAbs;
class ZNote;

// Makes the preview pictures (<store root>/thumbnails/<uid>.png) of notes
// with one editor, one note after the other. A note's page is loaded into the
// editor and its picture taken once the page, pictures included, finished
// loading, or after loadTimeout() at the latest. The work runs from the event
// loop, one step per turn, so nothing waits in a nested loop and the window
// stays usable; notes and the editor that go away meanwhile are skipped.
class TOLVARNOTEGUI_EXPORT ZPreviewRenderer : public QObject
{
    Q_OBJECT
public:
    // The renderer of an editor, made on first use as the editor's child.
    static ZPreviewRenderer* of(TolvarEditorAbs* editor);

    // Makes an editor a preview renderer: 400 x 300 pixels of page (its tool
    // bar hidden), shown as it draws but taking no input, the keyboard of its
    // window included. It is not disabled: a disabled page paints in the
    // disabled colours.
    static void setUpEditor(TolvarEditorAbs* editor);

    // Queues a note; at its turn it is skipped when its picture exists.
    void enqueue(ZNote* note);
    // Drops the queued notes; a note being loaded is dropped too.
    void clear();
    bool isBusy() const { return m_current || !m_queue.isEmpty(); }
    int pending() const { return m_queue.size() + (m_current ? 1 : 0); }

    // The longest body drawn whole; of a longer one its start is drawn.
    static constexpr int kMaxPageChars = 1 << 20;

    // Loads the note into the editor the way its preview is drawn: font
    // style, display style (the note's preview style, else the list's, else
    // transparent), body (its start, see kMaxPageChars) against its
    // resource base URL. False, and nothing loaded, when the note has no
    // picture path or its picture exists.
    static bool loadForPreview(ZNote* note, TolvarEditorAbs* editor);
    // After the load: a digest whose length differs from the rendered text's
    // is replaced (unless only the body's start was drawn) and the note
    // saved; then the picture is written. Answers whether the picture file
    // exists afterwards.
    static bool savePreview(ZNote* note, TolvarEditorAbs* editor);

    // How long a page may take to load before its picture is taken anyway.
    static int loadTimeout();
    static void setLoadTimeout(int ms);

signals:
    // A note's turn is over: rendered tells whether a picture was written
    // (false when it existed already, the note went away or writing failed).
    void noteDone(ZNote* note, bool rendered);
    // The queue ran empty.
    void idle();

private slots:
    void next();
    void onLoadFinished();
    void onLoadTimeout();

private:
    explicit ZPreviewRenderer(TolvarEditorAbs* editor);
    void schedule();
    void finishCurrent(int turn);

    QPointer<TolvarEditorAbs> m_editor;
    QQueue<QPointer<ZNote>> m_queue;
    QPointer<ZNote> m_current;
    QTimer m_timeout;
    bool m_scheduled = false;
    bool m_loading = false;
    // Counts the notes begun; a late step of an earlier note is ignored.
    int m_turn = 0;
};

#endif

#ifndef ZTHUMBNAILDIALOG_H
#define ZTHUMBNAILDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTimer;
class TolvarEditorAbs;
class TolvarHtmlEditor;
class TolvarTextEditor;
class ZNote;
class ZNoteStore;

// "Thumbnailing...": makes the note previews of a store (all of them again
// when regenerate is set, else only the missing ones) with progress and the
// store's counts, then checks the fonts of the store's display styles. New
// fonts the system lacks are recorded for replacement and listed, and the
// dialog stays; otherwise it closes itself after a short countdown. The work
// runs from the event loop, so the dialog may be shown without waiting.
class TOLVARNOTEGUI_EXPORT ZThumbnailDialog : public QDialog
{
    Q_OBJECT
public:
    ZThumbnailDialog(ZNoteStore* store, bool regenerate, QWidget* parent = nullptr);
    ~ZThumbnailDialog() override;

    ZNoteStore* store() const;
    bool regenerate() const { return m_regenerate; }

    // Deletes the previews first when regenerate is set, then queues every
    // note of the store; thumbnailsDone() tells the end.
    void storeThumbnail(ZNoteStore* store);
    // Records the store's fonts the system lacks in app.replacefontlist;
    // true when none of them was new (the font page is then not shown).
    bool checkFont();
    // Renders the note's preview with htmlEditor unless it exists; the
    // picture is written once the page finished loading (textEditor is not
    // used). Returns at once.
    static void thumbnailNote(ZNote* note, TolvarEditorAbs* textEditor, TolvarEditorAbs* htmlEditor);
    // The delay between building the dialog and starting the work.
    static void setStartDelay(int ms);
    // The previews of a store (the missing ones, or all of them again with
    // regenerate), made because the program came to need them (a store
    // loaded, a full version or a snapshot put in place, an import done),
    // not because the user asked: the dialog comes up beside the window
    // without taking the keyboard from where the user types and without
    // blocking any window, and goes when it closes.
    static ZThumbnailDialog* showUnasked(ZNoteStore* store, QWidget* parent, bool regenerate = false);

    // Read access for tests.
    QProgressBar* progressBar() const { return m_progressBar; }
    QPushButton* closeButton() const { return m_closeButton; }
    QLabel* categoryCountLabel() const { return m_categoryCountLabel; }
    QLabel* noteCountLabel() const { return m_noteCountLabel; }
    QListWidget* fontList() const { return m_fontList; }
    QLabel* replaceFontLabel() const { return m_replaceFontLabel; }
    QTimer* autoCloseTimer() const { return m_autoCloseTimer; }
    TolvarHtmlEditor* htmlEditor() const { return m_htmlEditor; }
    bool fontPageShown() const;
    int countdown() const { return m_countdown; }

signals:
    // The store's previews are done (also when there were none to make).
    void thumbnailsDone();

public slots:
    void doThumbnail();
    void onAutoClose();
    void onClose();

protected:
    void done(int result) override;

private slots:
    void onNoteDone();
    void onRendererIdle();

private:
    void initGui();
    void finishThumbnails();

    QPointer<ZNoteStore> m_store;
    bool m_regenerate = false;
    QLabel* m_categoryCountLabel = nullptr;
    QLabel* m_noteCountLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_closeButton = nullptr;
    QTimer* m_autoCloseTimer = nullptr;
    QStackedLayout* m_pages = nullptr;
    TolvarTextEditor* m_textEditor = nullptr;
    TolvarHtmlEditor* m_htmlEditor = nullptr;
    QFrame* m_fontPage = nullptr;
    QListWidget* m_fontList = nullptr;
    QLabel* m_replaceFontLabel = nullptr;
    int m_countdown = 0;
    QStringList m_replaceFontList;
    QString m_replaceFont;
    bool m_working = false;
    bool m_checkFontsAfter = false;
    bool m_closed = false;
    int m_done = 0;
    int m_total = 0;
};

#endif

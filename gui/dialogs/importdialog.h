#ifndef IMPORTDIALOG_H
#define IMPORTDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class TolvarHtmlEditor;
class TolvarTextEditor;
class ZNote;
class ZNoteCategory;
class ZImportInputHold;
class ZNoteImporter;

// Imports notes from the file system into a destination category. Sources
// (files, the importable contents of a folder, or a folder as one entry) are
// collected in a list that can be saved to and loaded from a text file;
// Start hands them to the importer one per turn of the event loop, counts
// the notes made on a progress bar and makes their previews. Stop ends a
// run before the next source, and a folder under way after its file under
// way; so does a stopped script of the source under way and Escape during
// a run. Closing the window ends a run before its next source. A run that
// was stopped says so under the progress bar, with how many files it
// imported.
class TOLVARNOTEGUI_EXPORT ImportDialog : public QDialog
{
    Q_OBJECT
public:
    // Flags of addFile2List.
    enum ListFlag { ListRecursive = 1, ListKeepStructure = 8 };

    Q_INVOKABLE explicit ImportDialog(QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Proposes category as destination and makes the importer.
    void loadViewData(ZNoteCategory* category);
    // Adds a folder's sources at the top of the list; the number added.
    int addFile2List(const QFileInfo& folder, int flags);

    // A list file holds at most this many sources.
    enum { MaxListEntries = 100000 };

    // Read access for tests.
    QListWidget* sourceList() const { return m_sourceList; }
    QCheckBox* recursiveBox() const { return m_recursiveBox; }
    QCheckBox* keepStructureBox() const { return m_keepStructureBox; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* listCountLabel() const { return m_listCountLabel; }
    QLabel* importCountLabel() const { return m_importCountLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* destinationLabel() const { return m_destinationLabel; }
    QLineEdit* sourcePathEdit() const { return m_sourcePathEdit; }
    ZNoteCategory* destination() const { return m_destination.data(); }
    TolvarHtmlEditor* htmlEditor() const { return m_htmlEditor; }
    ZNoteImporter* importer() const { return m_importer; }
    bool isImporting() const { return m_importing; }
    // A stop was asked while a source was under way: the run ends after it.
    bool isStopping() const { return m_stopping; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* clearAction() const { return m_clearAction; }
    QAction* loadListAction() const { return m_loadListAction; }
    QAction* saveListAction() const { return m_saveListAction; }

signals:
    void noteImportDone();

public slots:
    void onBrowseSrcDir();
    void onBrowseSrcFile();
    void onDeleteSrcFile();
    void onClearSrcFile();
    void onLoadSrcFileList();
    void onSaveSrcFileList();
    void onLeftListDoubleClicked(QListWidgetItem* item);
    void onBrowseDest();
    void onCatalogSelected(ZNoteCategory* category);
    void on_ApplyButton_clicked();
    void onImportNote(ZNote* note);
    void onImportSkipped(const QString& path, const QString& reason);
    void onStop();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void importNextSource();
    // A script of the source under way was stopped: the run ends after it.
    void onScriptStopRequested();

private:
    void initGui();
    int addFolderEntries(const QFileInfo& folder, int flags, int depth);
    void insertSource(const QString& path);
    void updateListCount();
    void finishImport();
    // Ends the run once the source under way is in; the dialog says so.
    void stopAfterSource();

    QLineEdit* m_sourcePathEdit = nullptr;
    QGroupBox* m_optionsBox = nullptr;
    QListWidget* m_sourceList = nullptr;
    QCheckBox* m_recursiveBox = nullptr;
    QCheckBox* m_keepStructureBox = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_loadListAction = nullptr;
    QAction* m_saveListAction = nullptr;
    QLabel* m_listCountLabel = nullptr;
    QLabel* m_destinationLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_importCountLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    TolvarTextEditor* m_textEditor = nullptr;
    TolvarHtmlEditor* m_htmlEditor = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    ZNoteImporter* m_importer = nullptr;
    QPointer<ZNoteCategory> m_destination;

    // The run in progress: sources still to go and their flags.
    QStringList m_pendingSources;
    int m_importFlags = 0;
    bool m_importing = false;
    // A source is with the importer (its scripts may be running).
    bool m_inSource = false;
    // Lets the window answer while a folder source is under way.
    ZImportInputHold* m_inputHold = nullptr;
    bool m_stopping = false;
    // The user ended the run before its last source.
    bool m_stopped = false;
    // What the run left out, as "<path>: <reason>"; told when it ends.
    QStringList m_skipped;
};

#endif

#ifndef ZSTOREWIZARD_H
#define ZSTOREWIZARD_H

#include "tolvarnotegui_global.h"

#include <QWizard>

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QWebView;
class ZStoreTemplate;
class ZWizardPage;

// Makes a new note store: the user picks a store template, names the store
// and the folder it goes under and, for a custom template, whether its
// initial categories and tags are loaded. Finish creates <folder>/<name>/
// with its database index.zns and announces that file. A folder that holds
// a store already, or a store that is open, is not initialised again: it is
// announced as it is.
class TOLVARNOTEGUI_EXPORT ZStoreWizard : public QWizard
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZStoreWizard(QWidget* parent = nullptr);
    ~ZStoreWizard() override;

    QString getStorePath() const { return storePath; }
    bool isInitSchema() const { return initSchema; }
    // The data file a Finish now would run into the new database; empty
    // when none is to run.
    QString dataFile() const;
    // The description page of a template, for the language setting.
    static QString descriptionFile(const QString& templateFolder);
    // The store name of what was typed: without leading and trailing blanks.
    static QString storeName(const QString& typed);
    // Characters no store name may hold: controls and those that reorder
    // text (bidirectional marks, embeddings, overrides, isolates).
    static bool isForbiddenInName(QChar c);
    // The longest store name, in bytes of UTF-8: the longest folder name.
    static const int MaxNameBytes = 255;
    // Why no store may be made as the typed name under folder: a name that
    // holds a forbidden character, is blank, is longer than MaxNameBytes,
    // or is no plain folder name (a path separator, "." or ".."), a folder
    // that is no full path (it would be taken from the program's working
    // folder), or a folder inside another store (an index.zns in the folder
    // or above it, or an open store's folder). Empty when it may.
    static QString refusal(const QString& folder, const QString& typed);

    QTableWidget* templates() const { return templateTable; }
    QLineEdit* nameField() const { return nameEdit; }
    QLineEdit* pathField() const { return pathEdit; }
    QCheckBox* schemaBox() const { return initSchemaBox; }
    ZWizardPage* templatePage() const { return firstPage; }
    QWebView* preview() const { return previewView; }

    void initializePage(int id) override;
    // Finish (and Next) on a name or folder that is refused says why and
    // keeps the wizard open.
    bool validateCurrentPage() override;

signals:
    void finishInitStore(const QString& storeFile);

public slots:
    void onCellClicked(int row, int column);
    void onCellDoubleClicked(int row, int column);
    void onBrowseLocalFile();
    void onLocalFileChanged(const QString& text);
    void onInitSchemaBoxChanged(int state);
    void onFinishWizard();

private:
    void initGui();
    ZStoreTemplate* currentTemplate() const;
    void showTemplate(int row);
    void updateButtons();
    void disableButtons();

    ZWizardPage* firstPage = nullptr;
    QTableWidget* templateTable = nullptr;
    QWebView* previewView = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* pathEdit = nullptr;
    QString storePath;
    bool initSchema = false;
    QCheckBox* initSchemaBox = nullptr;
};

#endif

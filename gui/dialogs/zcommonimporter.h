#ifndef ZCOMMONIMPORTER_H
#define ZCOMMONIMPORTER_H

#include "tolvarnotegui_global.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// The import and export commands of the main menus: import from the file
// system (the import dialog), import of an ENEX file into the current
// category, and export of the current note, category or store. Each command
// is listed in the File and the Share menu. Made once at start-up, without a
// parent; it lives for the rest of the process.
class TOLVARNOTEGUI_EXPORT ZCommonImporter : public QObject
{
    Q_OBJECT
public:
    explicit ZCommonImporter(QWidget* window);
    ~ZCommonImporter() override;

    QWidget* window() const { return m_window.data(); }
    // The five actions in menu order (those whose window is gone left out).
    QList<QAction*> actions() const;

public slots:
    void onImportFromFs();
    void onImportEverNote();
    void onExportCurrNote();
    void onExportCurrCatalog();
    void onExportCurrStore();
    void onImportDone();

private:
    void initGui(QWidget* window);
    // Says that an export was refused or did not write everything it
    // should have.
    void tellExportFailed(const QString& text);

    QPointer<QWidget> m_window;
    // Owned by the window they were made for.
    QList<QPointer<QAction>> m_actions;
};

#endif

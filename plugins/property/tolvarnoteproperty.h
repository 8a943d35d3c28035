#ifndef TOLVARNOTEPROPERTY_H
#define TOLVARNOTEPROPERTY_H

#include "tolvarnoteplugininterface.h"
#include "zattachviewer.h"
#include "zlinkviewer.h"
#include "znote.h"
#include "ztageditor.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QVBoxLayout>

class ZNoteStore;

// The note property plug-in: a "Property" panel in the right dock with the
// tags, links and attachments of the note or category the user selected.
// It follows the selection through the "zthingSelected" message and the
// stores' link records through their signals.
class TolvarNoteProperty : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    // The extension's uid: selection messages reach the plug-in under it.
    static QString listenerId();
    // The id of the right-panel entry.
    static QString panelId();

    bool install(const QString& path) override;
    bool uninstall() override;
    bool startup(const QString& extensionDir) override;
    bool shutdown() override;
    int onMessage(const QString& name, const QMap<QString, QVariant>& params) override;

    // Builds the panel and hands it to the right dock.
    int initGui();

    ZTagEditor* tagEditor() const { return m_tagEditor; }
    ZLinkViewer* linkViewer() const { return m_linkViewer; }
    ZAttachViewer* attachViewer() const { return m_attachViewer; }
    QAction* configAction() const { return m_configAction; }

public slots:
    void onConfigAction();

private slots:
    // The panels follow the link records of the store.
    void connectStore(ZNoteStore* store);
    // The store read its rows anew (another copy's changes came in, its
    // database was swapped): once the step is over, the links and the
    // attachments of the thing shown are those stored now.
    void onStoreRowsReloaded();
    void followRecords();

private:
    QPointer<QVBoxLayout> m_contentLayout;
    QPointer<QAction> m_configAction;
    QPointer<ZTagEditor> m_tagEditor;
    QPointer<ZLinkViewer> m_linkViewer;
    QPointer<ZAttachViewer> m_attachViewer;
    bool m_followPending = false;
};

#endif

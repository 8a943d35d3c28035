#ifndef ZATTACHVIEWER_H
#define ZATTACHVIEWER_H

#include "zextdatapanel.h"

#include <QHash>

// The "Attachment" box of the note property panel: the files attached to
// the selected note or category. Local files browsed for, dropped or pasted
// are copied into the attachments folder of the note's store and recorded;
// web addresses dropped or pasted here become web links of the links box.
// A click opens the attachment's file, Delete removes the record and its
// file.
class ZPROPERTYPANELS_EXPORT ZAttachViewer : public ZExtDataPanel
{
    Q_OBJECT
public:
    explicit ZAttachViewer(QWidget* parent = nullptr);

    QAction* browseAction() const { return m_browseAction; }

    // Copies the file in and records it; false (and a tip for the user)
    // when nothing was attached.
    bool attachLocalFile(const QString& path);
    // Stores a web link from the current note or category.
    void addLinkText(const QString& text);
    // The names the records' rows show, in their order: a record's own name,
    // unless another record of the list would show alike; then the file it
    // names follows in brackets, and where even that shows alike, a number
    // from the second on. The records stay as they are.
    static QStringList shownNames(const QList<ZExtData*>& records);

public slots:
    void onBrowseClicked();
    void onLinkActivated(const QString& link) override;
    void reDrawLink() override;

protected:
    bool accepts(const ZExtData* record) const override;
    QString shownName(ZExtData* record) const override;
    void deleteRecord(ZNoteStore* store, ZExtData* record) override;
    void addFromMime(const QMimeData* data) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A local file is attached, another address becomes a web link.
    void addUrl(const QUrl& url);
    // Says why a clicked attachment did not open.
    void tellNotOpened(const QString& text);

    QAction* m_browseAction = nullptr;
    // Record uid -> the name its row shows, as of the last redraw.
    QHash<QString, QString> m_shown;
};

#endif

#ifndef ZLINKVIEWER_H
#define ZLINKVIEWER_H

#include "zextdatapanel.h"

class QUrl;

// The "Links" box of the note property panel: the links of the selected
// note or category, grouped as links to notes, to local files and to the
// web. Dropped or pasted addresses become links; a note link opens its note
// in a centre tab, the others open with the desktop's handler.
class ZPROPERTYPANELS_EXPORT ZLinkViewer : public ZExtDataPanel
{
    Q_OBJECT
public:
    explicit ZLinkViewer(QWidget* parent = nullptr);

    // Stores a link from the current note or category to url: a file link
    // for a local file, a web link named after its host otherwise.
    void addLinkUrl(const QUrl& url);

public slots:
    void onLinkActivated(const QString& link) override;
    void reDrawLink() override;

protected:
    void addFromMime(const QMimeData* data) override;
    void dropEvent(QDropEvent* event) override;
};

#endif

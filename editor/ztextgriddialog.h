#ifndef ZTEXTGRIDDIALOG_H
#define ZTEXTGRIDDIALOG_H

#include "tolvareditor_global.h"

#include <QDialog>

class QModelIndex;
class QMouseEvent;
class ZTableView;
class ZTextModel;

// A grid of one-line texts read from an entry file of the assets folder;
// the chosen text is what the editor inserts. The emoticon, ASCII-art and
// phrase dialogs are this dialog with their own file and grid geometry.
//
// Entry file: one entry per line, each line trimmed, empty lines skipped.
// A byte order mark selects UTF-8, UTF-16 or UTF-32; without one the file is
// UTF-8.
class TOLVAREDITOR_EXPORT ZTextGridDialog : public QDialog
{
    Q_OBJECT
public:
    struct Grid
    {
        // Paths below the assets folder, such as "/phrase.txt";
        // the variant is looked at first, when there is one.
        QString file;
        QString variant;
        int columns;
        int columnWidth;
        int minimumHeight;
    };

    ZTableView* view() const { return m_view; }
    ZTextModel* model() const { return m_model; }
    // The chosen entry; empty until one is chosen.
    QString value;

    // The entries of a file, in file order; empty when it cannot be read.
    static QStringList readEntries(const QString& path);
    // The file to read: the variant when it exists, else the plain file.
    static QString entryFile(const Grid& grid);
    // The "app.language" setting as the variant file names use it.
    static QString language();

signals:
    void saveEvent(const QString& value);

public slots:
    void onOK();
    void onCancel();
    void onIconDoubleClicked(QMouseEvent* event);

protected:
    ZTextGridDialog(const Grid& grid, QWidget* parent);
    // The text of an entry cell; empty for a cell past the end.
    QString entryAt(const QModelIndex& index) const;

private:
    ZTableView* m_view = nullptr;
    ZTextModel* m_model = nullptr;
};

#endif

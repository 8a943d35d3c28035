#ifndef ZPICDIALOG_H
#define ZPICDIALOG_H

#include "tolvareditor_global.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class ZNote;

// Chooses a picture for the note being edited: from the store's attachments
// folder or from anywhere on disk, either linked where it lies or imported as
// a copy into the note's archive. The editor sets `base` and `note` before
// running the dialog and reads `result` after it was accepted.
class TOLVAREDITOR_EXPORT ZPicDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZPicDialog(QWidget* parent = nullptr);

    // The image source for the editor; empty until OK.
    QString result;
    // Text of the note's resource base URL.
    QString base;
    // Why OK produced no result (a failed import); empty otherwise.
    QString failure;
    // The note being edited; may be null; not owned.
    ZNote* note = nullptr;
    // The time imported entries are named after.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

    QLineEdit* pathEdit() const { return m_pathEdit; }
    QLabel* preview() const { return m_preview; }
    QRadioButton* linkChoice() const { return m_linkChoice; }
    QRadioButton* importChoice() const { return m_importChoice; }

    static QString fileFilter();
    // The largest file taken as a picture (the README states it).
    static constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
    // The most pixels decoded for the preview.
    static constexpr qint64 kMaxPreviewPixels = 64 * 1024 * 1024;
    // Why the file at path is not taken as a picture: no regular file,
    // larger than kMaxPictureBytes, or content in no picture format (the
    // name does not count). Empty when it is taken.
    static QString pictureRefusal(const QString& path);

public slots:
    void onBrowseLocal();
    void onBrowseAttach();
    void onOK();
    void onCancel();
    void onTest();

private:
    QString attachmentsFolder() const;
    // Whether the file at path is taken; tells the user why not.
    bool takePicture(const QString& path);
    // Shows a file takePicture accepted.
    void showPreview(const QString& path);
    bool importInto(const QString& path);

    QLineEdit* m_pathEdit = nullptr;
    QToolButton* m_browseLocal = nullptr;
    QToolButton* m_browseAttach = nullptr;
    QRadioButton* m_linkChoice = nullptr;
    QLabel* m_preview = nullptr;
    QRadioButton* m_importChoice = nullptr;
};

#endif

/*
 * Extends the catalogue fixture for dialog tests: Answers stands in for the dialog provider, and
 * free functions make notes, settings and small pictures. A test fills the answer fields first,
 * then triggers the dialog under test, and afterwards reads what was asked from the recorded
 * lists. An answer left empty acts as a cancelled chooser.
 */
#ifndef DIALOGSFIXTURE_H
#define DIALOGSFIXTURE_H

#include "../navigation/catalogfixture.h"
#include "zpreviewrenderer.h"
#include "zthumbnaildialog.h"

#include <QImage>
#include <QSettings>

// A temporary application folder with one open store, notes with bodies, and
// a dialog provider that answers every modal question from fields.
namespace DialogsFixture {

class Answers : public ZDialogProvider
{
public:
    Answers() { ZDialogProvider::setInstance(this); }
    ~Answers() override { ZDialogProvider::setInstance(nullptr); }

    int execDialog(QDialog* dialog) override
    {
        // Counted here and not in showDialog, so a test can tell a blocking dialog from one that
        // was merely shown.
        ++execRuns;
        shown << QString::fromLatin1(dialog->metaObject()->className());
        return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
    }
    void showDialog(QDialog* dialog) override
    {
        shown << QString::fromLatin1(dialog->metaObject()->className());
        // A guarded pointer: it turns null once the dialog is deleted, so a test can look at it
        // later.
        lastShown = dialog;
        // The callback runs inside the call that shows the dialog, and its result is dropped. The
        // dialog is not made visible here; a callback that needs a window shows it itself.
        if (onDialog)
            onDialog(dialog);
    }
    QString getSaveFileName(QWidget*, const QString& caption, const QString&, const QString& filter,
                            QString* selectedFilter) override
    {
        captions << caption;
        filters << filter;
        if (selectedFilter)
            *selectedFilter = chosenFilter;
        return saveAnswer;
    }
    QString getOpenFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        captions << caption;
        filters << filter;
        return openAnswer;
    }
    QString getExistingDirectory(QWidget*, const QString& caption, const QString&) override
    {
        captions << caption;
        return folderAnswer;
    }
    QMessageBox::StandardButton warning(QWidget*, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton answer) override
    {
        warnings << title + QLatin1Char('|') + text;
        // Answers with the last button argument of the call, so the caller's own choice decides
        // the outcome.
        return answer;
    }

    QString saveAnswer;
    // The filter entry a save dialog answers as chosen ("" as none).
    QString chosenFilter;
    QString openAnswer;
    QString folderAnswer;
    QStringList captions;
    QStringList filters;
    QStringList shown;
    // "<title>|<text>" of each warning.
    QStringList warnings;
    QPointer<QDialog> lastShown;
    int execRuns = 0;
    std::function<int(QDialog*)> onDialog;
};

// A note of the store whose body is kept in its archive.
inline ZNote* addBodyNote(ZNoteStore* store, ZNoteCategory* category, const QString& title, const QString& body)
{
    auto* note = new ZNote;
    note->setStore(store);
    note->setContentType(1);
    note->setName(title);
    note->setContent(body);
    // A null result means that the store refused the note; callers check for it before using the
    // note.
    if (!store->insertNote(note, category, nullptr, true))
        return nullptr;
    store->updateCategoryNoteNum(category);
    return note;
}

inline void setSetting(const QString& key, const QVariant& value)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/") + key, value);
}

inline QString writePng(const QString& path, const QColor& color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Returns the path for direct use as an argument, or an empty string when the picture could
    // not be written.
    return image.save(path) ? path : QString();
}

} // namespace DialogsFixture

#endif

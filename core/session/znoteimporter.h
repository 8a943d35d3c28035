#ifndef ZNOTEIMPORTER_H
#define ZNOTEIMPORTER_H

#include "tolvarnotecore_global.h"

#include <QFileInfo>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class ZNote;
class ZNoteCategory;
class ZNoteStore;
class ZNoteTag;

// Moves notes between open stores and files on disk.
//
// Import brings note archives (.znf), HTML and text files, note folders,
// folder trees and ENEX files into a category as new notes. Export writes a
// note to a file (a copy of its archive or an HTML page with its pictures
// beside it), or notes, a category tree or a whole store into a folder, one
// note folder (named by uid) per note.
//
// Names that come from the data (titles, category names, archive entries)
// never make a write land outside the folder the caller chose. The importer
// keeps nothing between calls.
class TOLVARNOTECORE_EXPORT ZNoteImporter : public QObject
{
    Q_OBJECT
public:
    // Import flags.
    enum ImportFlag {
        ImportSubFolders = 1,   // sub-folders become sub-categories
        ImportIntoCategory = 2  // the folder's own files go into the category itself
    };
    // Export flags.
    enum ExportFlag {
        ExportSubCategories = 1, // a category's sub-categories as sub-folders
        ExportTitleNames = 2,    // a plain text note's file named by its title
        ExportByCategory = 4,    // a list export groups notes by category name
        ExportAll = 16           // set by every caller; not consulted
    };

    // The most one import source may hold: a file, the files of a note
    // folder, or one note of an ENEX file (its body and resources). A larger
    // source is skipped.
    static constexpr qint64 kMaxSourceBytes = 128 * 1024 * 1024;
    // The deepest folder an import enters, counted from the folder given.
    static constexpr int kMaxFolderDepth = 64;
    // The most tasks of one ENEX note kept as lines of its body, and the
    // longest task title kept (in characters); others are left out.
    static constexpr int kMaxEnexTasks = 1000;
    static constexpr int kMaxEnexTaskTitle = 4096;

    ZNoteImporter();

    // Whether import takes a file of this name: endings ".znf", ".html",
    // ".htm" and ".txt", compared as written.
    static bool isImportable(const QString& fileName);
    // Whether a folder is a note folder of an export: named like a note uid,
    // 34 characters with a "-" after the first.
    static bool isNoteFolder(const QFileInfo& info);

    // --- import -----------------------------------------------------------
    // The number of notes importFile will create from info with flags.
    int evalImportFileSum(QFileInfo& info, int flags);
    // Imports a file, note folder or folder tree into category; the number
    // of notes created, -1 when the category belongs to no store. Each
    // source left out is told by importSkipped.
    int importFile(QFileInfo& info, ZNoteCategory* category, int flags);
    // Called while importFile runs (from a slot it lets through): the
    // import ends after the file under way; what came in before stays.
    void stopAfterCurrentFile() { m_stopRequested = true; }
    // Tags note with the store's tag of that name, created when missing;
    // 0, or -1 when the note belongs to no store.
    int addNoteTag(const QString& name, ZNote* note);
    // Copies a file (from may name an archive entry), replacing to
    // atomically; false when anything could not be read or written.
    bool copyFile(const QString& from, const QString& to);

    // --- ENEX import ---------------------------------------------------------
    // Reads an ENEX export into category: 0 when the file was read (also
    // when it ends early), -1 when it cannot be opened or the category
    // belongs to no store. What was stored and what was left out is told
    // by enexImported. A note's tasks become lines at the end of its body
    // ("\u2610 " before an open task's title, "\u2611 " before a completed
    // one's), followed by the resources its body does not show, each as an
    // img element as the body shows its own.
    int importEverNoteFile(const QString& path, ZNoteCategory* category);
    // html with every en-media element turned into an img element whose
    // src is "<hash>.jpg", written again with one blank of indentation per
    // level (none when it nests deeper than a few dozen levels); html
    // unchanged when it does not parse, and escaped as text when it nests
    // deeper than a body may.
    QString convertEnmedia2Img(QString& html);
    // Test seam: the most one part of an ENEX note may hold (characters of
    // a title, tag or body, bytes a resource decodes to) and the longest
    // markup, in place of kMaxSourceBytes; 0 for that bound.
    static void setEnexTextBound(qint64 bytes);
    // Test seam: the most the body and resources of one ENEX note may hold
    // together, in place of kMaxSourceBytes; 0 for that bound.
    static void setEnexNoteBound(qint64 bytes);

    // --- export ---------------------------------------------------------------
    // One note to target: a copy of its archive (".znf") or an HTML page
    // with the files it shows beside it (".htm", ".html"), the ending in any
    // case; any other target is refused, and so is a target that is a link.
    // An existing target (the file the user chose) is replaced; a page that
    // shows files puts them in the folder "<name>_files" beside it, where
    // it replaces only the files the old page names; a file of the page
    // whose name anything else there has takes a numbered name. A file is
    // named after its entry's last part made safe (a NUL, bytes that are no
    // UTF-8, separators and a long name do not stop the export: the page
    // links the safe name). The archive is read in one pass. Everything
    // else beside the page stays. 0, or -1 when refused or nothing could
    // be written (then the old page and its files stay as they were).
    int exportTolvarNote(ZNote* note, const QString& target);
    // Whether exportTolvarNote takes target by its ending.
    static bool isNoteExportTarget(const QString& target);
    // One note as the note folder <folder>/<uid>; -1 when it could not be
    // written whole, or when its archive is missing (nothing is written).
    int exportNote(ZNote* note, const QString& folder, int flags);
    // Each note of the list; the sum of their results.
    int exportNote(QList<ZNote*> notes, const QString& folder, int flags);
    // The note folders that exportNote(notes, folder, flags) would write
    // into and that are there already (a link too), each once: an earlier
    // export's, whose files that export replaces.
    QStringList exportedBefore(const QList<ZNote*>& notes, const QString& folder, int flags);
    // A category as the folder <folder>/<category name>.
    int exportNote(ZNoteCategory* category, const QString& folder, int flags);
    // A whole store as the folder <folder>/<root category name>.
    int exportStore(ZNoteStore* store, const QString& folder, int flags);

signals:
    // Once for every note made from a file or a note folder.
    void noteImported(ZNote* note);
    // Once for every file or folder of an import that was left out (it
    // cannot be read, is no regular file, is a symbolic link inside the
    // source, is too large, is no note archive, has a name that is not
    // UTF-8 or lies too deep), with the reason.
    void importSkipped(const QString& path, const QString& reason);
    // At the end of an ENEX file read: the notes stored, the notes of the
    // file left out (cut short or after a read error, nested deeper or
    // larger than a note may be, holding another note or more than one
    // title, each note inside counted too, or refused by the store), why
    // (one line each: the read error first, then the notes left out, the
    // first ten by name, then how many more; empty when nothing was), and
    // whether the file was cut: it ended, or could not be read, before its
    // document did (the note being read then is left out).
    void enexImported(int imported, int skipped, const QString& reasons, bool cut);
    // Before enexImported, when notes stored held tasks: the tasks kept as
    // lines of their notes (without their dates, reminders and flags), and
    // those left out (past kMaxEnexTasks in a note, or with a title longer
    // than kMaxEnexTaskTitle).
    void enexTasks(int kept, int leftOut);
    // A category of a store or category export that could not be written
    // (its folder exists already or cannot be made); its notes and
    // sub-categories are missing from the export.
    void categoryNotExported(ZNoteCategory* category, const QString& folder);

private:
    struct EnexNote;
    // A store's tags by name (the last of a name, as the tag list orders
    // them), looked up by a run of taggings instead of walking the list.
    using TagsByName = QHash<QString, QPointer<ZNoteTag>>;
    static TagsByName tagsByName(ZNoteStore* store);
    // Tags note with the tag of that name in tags, made and added to tags
    // when missing; false when the tag could not be made or linked.
    static bool tagNoteNamed(const QString& name, ZNote* note, TagsByName& tags);

    // evalImportFileSum below depth folders.
    int countImportable(const QFileInfo& info, int flags, int depth);
    // importFile inside the bulk run the public call opened; depth counts
    // the folders entered.
    int importEntry(QFileInfo& info, ZNoteCategory* category, int flags, int depth);
    // A file as one note; inside: found in a source, not chosen itself.
    bool importSingleFile(const QFileInfo& info, ZNoteCategory* category, bool inside);
    // A note folder as one note.
    bool importNoteFolder(const QFileInfo& info, ZNoteCategory* category);
    // The bytes of a source file, at most kMaxSourceBytes; false (the file
    // told as skipped) when it is no regular file, cannot be read or is
    // larger, or, inside a source, is a symbolic link.
    bool readSource(const QFileInfo& info, QByteArray* bytes, bool inside);
    static QString linkReason();
    // Tells that path was left out, in the log and by importSkipped.
    void skip(const QString& path, const QString& reason);
    // Puts image as the archive of note (uid already given) and adds the
    // note to category, as one store write; on failure neither remains and
    // the note object is released.
    bool addArchiveNote(ZNote* note, ZNoteCategory* category, const QByteArray& image);
    // A new archive image holding entries; null when it cannot be made.
    static QByteArray archiveImage(const QMap<QString, QByteArray>& entries);
    // Stores an ENEX note read whole; false when the store refused it.
    bool storeEnexNote(EnexNote& enex, ZNoteCategory* category, TagsByName& tags);
    // convertEnmedia2Img, placed receiving the src of every img made that
    // can name an entry of the note (empty when none, or when the body is
    // not converted).
    QString convertMedia(const QString& html, QSet<QString>* placed);

    // The folder a list export puts note into: folder, or with
    // ExportByCategory the sub-folder named after its category, made with
    // make.
    QString listTarget(ZNote* note, const QString& folder, int flags, bool make);
    int exportCategory(ZNoteCategory* category, const QString& folder, const QString& name,
                       int flags);
    int exportChildren(const QList<ZNoteCategory*>& children, const QString& folder, int flags);

    // Set by stopAfterCurrentFile; cleared when an import begins.
    bool m_stopRequested = false;
};

#endif

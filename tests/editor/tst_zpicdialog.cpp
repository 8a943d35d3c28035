#include "zpicdialog.h"

#include "../core/session/sessionfixture.h"
#include "zdialogprovider.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestoretestaccess.h"
#include "zpictureentryname.h"
#include "zzipengine.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The dialog's clock is set to this moment, so an imported entry has a known name: a .png import
// becomes 1700000000.png.
const qint64 kSeconds = 1700000000;
// Names the archive file that resetArchives() writes under notes/. It appears both in the address
// from baseOf() and in m_storeArchive, and the two have to agree.
const QString kUid = QStringLiteral("4d2a7e10-5b6c-4d8e-9f01-23456789abcd");

// Answers in place of the real file chooser and message box, which would wait for a user. The test
// sets the answer beforehand and reads afterwards what the dialog asked for.
class OpenAnswer : public ZDialogProvider
{
public:
    // The path handed back as the user's choice; an empty string stands for a cancelled chooser.
    QString answer;
    QString askedFolder;
    QString askedCaption;
    // Warnings pile up across tests, so a test that counts them clears the list first.
    QStringList warnings;
    QString getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString&) override
    {
        askedCaption = caption;
        askedFolder = dir;
        return answer;
    }
    // Keeps the text and returns at once, so a refusal can be counted and read without a box
    // blocking the run.
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        warnings << text;
        return QMessageBox::Ok;
    }
};

// The bytes are a real PNG whatever name they are stored under later. Tests use this to tell apart
// what is decided by content and what by file name.
QByteArray pngBytes(int w, int h, const QColor& colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    // The buffer has to be open for writing before the image can be encoded into it.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Creates the parent folders first and replaces an earlier file of the same name. A file that
// cannot be opened, or a short write, gives false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The archive path is used like a folder, so note.znf and 17.png are read as note.znf/17.png. An
// entry that cannot be opened gives an empty array, which never equals the picture bytes the tests
// compare it with.
QByteArray entryBytes(const QString& archive, const QString& entry)
{
    QFile file(archive + QLatin1Char('/') + entry);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// The store is shared by the tests, while the two hand-made archives are put back to a single
// entry by resetArchives() in the tests that look at their whole list.
class TestZPicDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Registered by address in initTestCase() and taken out again in cleanupTestCase(), so it has
    // to outlive the dialogs that ask it.
    OpenAnswer m_dialogs;
    // Obtained from the session, which closes it in cleanupTestCase(); it is not deleted here.
    ZNoteStore* m_store = nullptr;
    QString m_rootId;
    QString m_storeArchive;
    QString m_singleArchive;

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // "store": the note archive of a store note; "single": a single-note
    // archive; "folder": a base that names no archive.
    QString baseOf(const QString& kind) const
    {
        if (kind == QLatin1String("store"))
            return QStringLiteral("note://tolvarnote/%1/notes/%2.znf/").arg(m_rootId, kUid);
        if (kind == QLatin1String("single"))
            return QUrl::fromLocalFile(m_singleArchive).toString() + QLatin1Char('/');
        // No store with this id is made in the test, so an import through this address has an
        // archive name but no store to find it in.
        if (kind == QLatin1String("unknown store"))
            return QStringLiteral("note://tolvarnote/0badc0-1111/notes/%1.znf/").arg(kUid);
        // What is left is "folder": the address ends at notes/ and has no .znf part.
        return QStringLiteral("note://tolvarnote/%1/notes/").arg(m_rootId);
    }

    // Has to match baseOf() for "store" and "single". For "folder" it gives the store's archive,
    // so that the test can see that nothing was put there.
    QString archiveOf(const QString& kind) const
    {
        return kind == QLatin1String("single") ? m_singleArchive : m_storeArchive;
    }

    // Leaves each archive with index.htm as its one entry, which is the state the tests compare
    // against.
    void resetArchives()
    {
        for (const QString& archive : {m_storeArchive, m_singleArchive}) {
            // Content is appended to an archive, so the old file has to go first. Otherwise
            // 1700000000.png from one row would still be there in the next, and that import would
            // be named 1700000000_1.png.
            QFile::remove(archive);
            QDir().mkpath(QFileInfo(archive).path());
            QVERIFY(ZZipEngine::appendContentToArchive(archive, "<html></html>", QStringLiteral("index.htm")));
        }
    }

private slots:
    // The order matters: the application is set up before the store is made, and the store is
    // loaded before its root path and id can be read.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        StoreFixture::initApp(m_dir);
        ZDialogProvider::setInstance(&m_dialogs);
        const QString file = SessionFixture::makeStore(m_dir.path(), QStringLiteral("Pictures"));
        QVERIFY(!file.isEmpty());
        m_store = ZNoteSession::getInstance()->loadStore(file);
        QVERIFY(m_store);
        m_rootId = m_store->getSetting(QStringLiteral("root_id"));
        // The same place on disk that the "store" address of baseOf() points to, built from the
        // store's root folder.
        m_storeArchive = m_store->getStoreRootPath() + QStringLiteral("/notes/") + kUid + QStringLiteral(".znf");
        m_singleArchive = path(QStringLiteral("single/note.znf"));
        // The pictures differ in colour and so in their bytes, which lets a test tell which one
        // was stored. The content is PNG even where the name says jpeg.
        QVERIFY(writeFile(path(QStringLiteral("pics/photo.jpeg")), pngBytes(4, 3, Qt::red)));
        QVERIFY(writeFile(path(QStringLiteral("pics/scan.tiff2")), pngBytes(4, 3, Qt::green)));
        // The dot is in the folder and not in the file name, so looking for the last dot of the
        // whole path would give a wrong suffix.
        QVERIFY(writeFile(path(QStringLiteral("pics.d/noext")), pngBytes(4, 3, Qt::blue)));
        QVERIFY(writeFile(path(QStringLiteral("pics/my photo.png")), pngBytes(4, 3, Qt::yellow)));
        QVERIFY(writeFile(path(QStringLiteral("pics/a.png")), pngBytes(4, 3, Qt::cyan)));
        QVERIFY(writeFile(path(QStringLiteral("pics/b.png")), pngBytes(4, 3, Qt::magenta)));
    }

    // The provider is unset before the session closes its stores, so nothing asks m_dialogs once
    // the test object is gone.
    void cleanupTestCase()
    {
        ZDialogProvider::setInstance(nullptr);
        SessionFixture::closeAll(ZNoteSession::getInstance());
    }

    void result_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // "<file>" stands for the text, "<s>" for the seconds.
        QTest::newRow("link local file") << false << "store" << "pics/photo.jpeg" << "<file>";
        QTest::newRow("link attachment") << false << "store" << "note://tolvarnote/attachments/2013/a.png"
                                         << "<file>";
        QTest::newRow("import jpeg") << true << "store" << "pics/photo.jpeg" << "<s>.jpeg";
        // A suffix of five characters is not kept; the entry is named .png instead, while jpeg
        // with its four characters stays.
        QTest::newRow("import long extension") << true << "store" << "pics/scan.tiff2" << "<s>.png";
        QTest::newRow("import without suffix") << true << "store" << "pics.d/noext" << "<s>.png";
        QTest::newRow("import name with blank") << true << "store" << "pics/my photo.png" << "<s>.png";
        QTest::newRow("import into single note") << true << "single" << "pics/photo.jpeg" << "<s>.jpeg";
        // With no archive to import into, the import falls back to a link and counts as a success,
        // not as a failure.
        QTest::newRow("import without archive") << true << "folder" << "pics/photo.jpeg" << "<file>";
        // An address of the attachments folder is already within reach of the note, so it stays a
        // link.
        QTest::newRow("import attachment url") << true << "store" << "note://tolvarnote/attachments/a.png"
                                               << "<file>";
        QTest::newRow("import missing file") << true << "store" << "pics/missing.png" << "<file>";
    }

    // Runs one choice through onOK() and then checks both sides: the text the dialog returns and
    // the entries of the archive.
    void result()
    {
        QFETCH(bool, import);
        QFETCH(QString, base);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        resetArchives();
        // Text with "://" is an address and is typed as it stands; other text is a path below the
        // temporary folder.
        const QString typed = text.contains(QLatin1String("://")) ? text : path(text);

        ZPicDialog dialog;
        dialog.base = baseOf(base);
        dialog.clock = [] { return QDateTime::fromSecsSinceEpoch(kSeconds); };
        // Linking is the choice a new dialog starts with; tests that set no choice rely on it.
        QVERIFY(dialog.linkChoice()->isChecked());
        dialog.pathEdit()->setText(typed);
        (import ? dialog.importChoice() : dialog.linkChoice())->setChecked(true);
        dialog.onOK();

        // Qualified because the dialog has a member of its own called result, which hides the
        // function of QDialog.
        QCOMPARE(dialog.QDialog::result(), int(QDialog::Accepted));
        QVERIFY(dialog.failure.isEmpty());
        const QString want =
            expected == QLatin1String("<file>") ? typed : QString(expected).replace(QStringLiteral("<s>"), QString::number(kSeconds));
        QCOMPARE(dialog.result, want);
        const QStringList entries = ZZipEngine::getFileList(archiveOf(base));
        if (expected == QLatin1String("<file>")) {
            // A link adds no entry, so index.htm is still alone.
            QCOMPARE(entries, QStringList{QStringLiteral("index.htm")});
        } else {
            QVERIFY2(entries.contains(want), qPrintable(entries.join(QLatin1Char(','))));
            QFile source(typed);
            QVERIFY(source.open(QIODevice::ReadOnly));
            // The file goes in byte for byte: photo.jpeg holds PNG data and is not encoded again
            // to suit its name.
            QCOMPARE(entryBytes(archiveOf(base), want), source.readAll());
        }
    }

    // Both dialogs see the same second, so the second import finds its first choice of name taken
    // and has to move on to _1. The archive is not reset in between.
    void twoImportsInOneSecondBothKept()
    {
        resetArchives();
        QStringList results;
        for (const char* name : {"pics/a.png", "pics/b.png"}) {
            ZPicDialog dialog;
            dialog.base = baseOf(QStringLiteral("store"));
            dialog.clock = [] { return QDateTime::fromSecsSinceEpoch(kSeconds); };
            dialog.pathEdit()->setText(path(QLatin1String(name)));
            dialog.importChoice()->setChecked(true);
            dialog.onOK();
            results << dialog.result;
        }
        const QString first = QString::number(kSeconds) + QStringLiteral(".png");
        const QString second = QString::number(kSeconds) + QStringLiteral("_1.png");
        QCOMPARE(results, (QStringList{first, second}));
        QFile a(path(QStringLiteral("pics/a.png")));
        QFile b(path(QStringLiteral("pics/b.png")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The two pictures have different colours, so comparing the bytes shows that the second
        // import did not overwrite the first.
        QCOMPARE(entryBytes(m_storeArchive, first), a.readAll());
        QCOMPARE(entryBytes(m_storeArchive, second), b.readAll());
    }

    // The address names an archive whose store is unknown. Unlike the "folder" base, this does not
    // fall back to a link: the result stays empty and the failure text names the picture.
    void failedImportGivesNoResult()
    {
        ZPicDialog dialog;
        dialog.base = baseOf(QStringLiteral("unknown store"));
        dialog.pathEdit()->setText(path(QStringLiteral("pics/a.png")));
        dialog.importChoice()->setChecked(true);
        dialog.onOK();
        QVERIFY(dialog.result.isEmpty());
        QVERIFY(dialog.failure.contains(QStringLiteral("a.png")));
    }

    // The last column follows from the rule for taken names: try the plain name first, then _1, _2
    // and so on until one is free.
    void entryNames_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "17" << "png" << QStringList{"index.htm"} << "17.png";
        QTest::newRow("taken") << "17" << "png" << QStringList{"17.png"} << "17_1.png";
        // Names are compared without regard to case: 17.PNG blocks 17.png, 17_1.png is taken too,
        // and 17_2.png is the first one free.
        QTest::newRow("taken twice, other case") << "17" << "png" << QStringList{"17.PNG", "17_1.png"}
                                                 << "17_2.png";
        // White space is replaced in the extension as well as in the base, one underscore for each
        // character.
        QTest::newRow("blanks") << "my photo" << "j g" << QStringList() << "my_photo.j_g";
        QTest::newRow("tab and newline") << "a\tb\nc" << "png" << QStringList() << "a_b_c.png";
    }

    void entryNames()
    {
        QFETCH(QString, base);
        QFETCH(QString, extension);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QCOMPARE(ZPictureEntryName::unique(base, extension, existing), expected);
    }

    // A suffix that is absent, empty or five characters long gives png; a dot in a folder name
    // does not count as one.
    void extensions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("jpeg") << "/pics/photo.jpeg" << "jpeg";
        QTest::newRow("gif") << "C:/pics/a.gif" << "gif";
        QTest::newRow("five characters") << "/pics/scan.tiff2" << "png";
        QTest::newRow("no suffix, dotted folder") << "/a.b/cd" << "png";
        QTest::newRow("no dot at all") << "abc" << "png";
        QTest::newRow("trailing dot") << "/pics/x." << "png";
    }

    void extensions()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(ZPictureEntryName::extensionOf(file), expected);
    }

    // A file chosen below the store's attachments folder is written as an address, which does not
    // depend on where the store lies on disk. A file from elsewhere keeps its full path.
    void browseAttach_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in attachments") << "attachments/2013/a.png" << "note://tolvarnote/attachments/2013/a.png";
        QTest::newRow("elsewhere") << "pics/a.png" << "<file>";
    }

    void browseAttach()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        const QString root = m_store->getStoreRootPath();
        const QString file = chosen.startsWith(QLatin1String("attachments")) ? root + QLatin1Char('/') + chosen
                                                                             : path(chosen);
        QVERIFY(writeFile(file, pngBytes(40, 20, Qt::red)));
        ZNote note;
        note.setStore(m_store);
        ZPicDialog dialog;
        dialog.note = &note;
        // Shown first so that the layout gives the preview its height, which the scaled picture is
        // compared with below.
        dialog.show();
        m_dialogs.answer = file;
        dialog.onBrowseAttach();
        QCOMPARE(m_dialogs.askedFolder, root + QStringLiteral("/attachments/"));
        QCOMPARE(m_dialogs.askedCaption, QStringLiteral("Open image..."));
        QCOMPARE(dialog.pathEdit()->text(), expected == QLatin1String("<file>") ? file : expected);
        QVERIFY(!dialog.preview()->pixmap(Qt::ReturnByValue).isNull());
        // The picture is 40 by 20 and is scaled to fill the height of the preview.
        QCOMPARE(dialog.preview()->pixmap(Qt::ReturnByValue).height(), dialog.preview()->height());

        // No choice was touched, so this is a link and the text of the field is returned
        // unchanged.
        dialog.onOK();
        QCOMPARE(dialog.result, dialog.pathEdit()->text());
    }

    // A picture imported into a note of the store goes in with the hash of
    // the note's row, as a save would write it: the row names the archive
    // it has, and the write journal is empty again afterwards.
    void importKeepsTheRowHash()
    {
        auto* note = new ZNote;
        note->setStore(m_store);
        note->setContentType(ZNOTE_TYPE_ZNF);
        note->setName(QStringLiteral("with a picture"));
        QVERIFY(m_store->insertNote(note));
        const QString archive = m_store->noteArchivePath(note->getUid());
        // Hashes the archive file as it lies on disk; a file that cannot be read gives an empty
        // string.
        const auto md5Of = [](const QString& file) {
            QFile in(file);
            return in.open(QIODevice::ReadOnly)
                       ? QString::fromLatin1(QCryptographicHash::hash(in.readAll(), QCryptographicHash::Md5).toHex())
                       : QString();
        };
        // Reads the row straight from the database, so the check does not lean on what the note
        // object remembers.
        const auto rowHash = [&] {
            QSqlQuery query(ZNoteStoreTestAccess::database(m_store));
            query.prepare(QStringLiteral("SELECT hash FROM note WHERE uid = :id"));
            query.bindValue(QStringLiteral(":id"), note->getUid());
            return query.exec() && query.next() ? query.value(0).toString() : QString();
        };
        // Inserting the note already wrote its archive and recorded the hash. Without this the
        // comparison after the import would have no sound starting point.
        QCOMPARE(rowHash(), md5Of(archive));

        ZPicDialog dialog;
        // The address comes from the note itself, so the import reaches the archive that belongs
        // to a row of the store.
        dialog.base = note->getContentResPath();
        dialog.clock = [] { return QDateTime::fromSecsSinceEpoch(kSeconds); };
        dialog.pathEdit()->setText(path(QStringLiteral("pics/a.png")));
        dialog.importChoice()->setChecked(true);
        dialog.onOK();
        QCOMPARE(dialog.result, QString::number(kSeconds) + QStringLiteral(".png"));
        QVERIFY(ZZipEngine::getFileList(archive).contains(dialog.result));
        // The import changed the archive and with it the hash. The row and the note object both
        // have to hold the new value, or they would describe an archive that no longer exists.
        QCOMPARE(rowHash(), md5Of(archive));
        QCOMPARE(note->getMd5sum(), md5Of(archive));
        // A size of zero is also what QFileInfo reports for a file that is not there, so an
        // emptied journal and a removed one both pass.
        QCOMPARE(QFileInfo(m_store->getStoreRootPath() + QStringLiteral("/archive-writes.journal")).size(), qint64(0));
        // The import adds a picture entry but does not touch the page of the note.
        QCOMPARE(ZNote::emptyNotePage(), note->getContent(true));
    }

    // Makes one good choice and then three that must not replace it: a cancelled chooser, a file
    // that does not exist and a file that is no picture.
    void browseLocalKeepsEarlierChoice()
    {
        ZPicDialog dialog;
        dialog.show();
        m_dialogs.answer = path(QStringLiteral("pics/a.png"));
        dialog.onBrowseLocal();
        QCOMPARE(m_dialogs.askedFolder, QString());
        QCOMPARE(dialog.pathEdit()->text(), path(QStringLiteral("pics/a.png")));
        // The key identifies the pixmap's content, so an equal key at the end shows that the
        // preview was not replaced.
        const qint64 shown = dialog.preview()->pixmap(Qt::ReturnByValue).cacheKey();
        // Cancelled, missing and not a picture: the earlier choice stays or
        // only the path changes.
        m_dialogs.answer.clear();
        dialog.onBrowseLocal();
        m_dialogs.answer = path(QStringLiteral("pics/none.png"));
        dialog.onBrowseLocal();
        QCOMPARE(dialog.pathEdit()->text(), path(QStringLiteral("pics/a.png")));
        QVERIFY(writeFile(path(QStringLiteral("pics/text.png")), "not a picture"));
        m_dialogs.answer = path(QStringLiteral("pics/text.png"));
        // Cleared here so that the count below covers just the refusal of text.png.
        m_dialogs.warnings.clear();
        dialog.onBrowseLocal();
        // Not a picture: refused with a word, the earlier choice stays.
        QCOMPARE(m_dialogs.warnings.size(), 1);
        QCOMPARE(dialog.pathEdit()->text(), path(QStringLiteral("pics/a.png")));
        QCOMPARE(dialog.preview()->pixmap(Qt::ReturnByValue).cacheKey(), shown);
    }

    // Only pictures are taken, judged by their content and up to 64 MB:
    // browsing to one or pressing OK on one says why not, inserts nothing
    // and leaves the note archive alone; the dialog stays open.
    void onlyPicturesTaken_data()
    {
        // An empty "told" means that the file is accepted; otherwise it is a part of the warning
        // that has to appear.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("import");
        QTest::addColumn<QString>("told");
        QTest::newRow("random bytes, imported") << "random.png" << true << "not a picture";
        QTest::newRow("random bytes, linked") << "random.png" << false << "not a picture";
        QTest::newRow("text named as a picture") << "words.jpg" << true << "not a picture";
        QTest::newRow("too large") << "huge.png" << true << "larger than 64 MB";
        QTest::newRow("too large, linked") << "huge.png" << false << "larger than 64 MB";
        QTest::newRow("pipe") << "pipe.png" << true << "no regular file";
        QTest::newRow("picture named as text") << "picture.txt" << true << "";
    }
    // Each file is tried twice, by browsing and by typing its path and pressing OK, because the
    // check has to hold on both ways in.
    void onlyPicturesTaken()
    {
        QFETCH(QString, file);
        QFETCH(bool, import);
        QFETCH(QString, told);
        const QString dir = path(QStringLiteral("hostile"));
        // The files are made by the first row and used again by the later ones.
        if (!QFileInfo::exists(dir)) {
            QByteArray random(5000, '\0');
            // Gives the same bytes on each run: i = 0 gives 13 >> 3 = 1, and i = 1 gives 7932 >> 3
            // = 991, of which the low eight bits, 223, are kept.
            for (int i = 0; i < random.size(); ++i)
                random[i] = char((i * 7919 + 13) >> 3);
            QVERIFY(writeFile(dir + QStringLiteral("/random.png"), random));
            QVERIFY(writeFile(dir + QStringLiteral("/words.jpg"), "just some words, no picture"));
            QVERIFY(writeFile(dir + QStringLiteral("/huge.png"), pngBytes(4, 3, Qt::red)));
            QFile huge(dir + QStringLiteral("/huge.png"));
            // Stretches a real picture to one byte over the limit, so it is the size that gets it
            // refused and not its content.
            QVERIFY(huge.resize(ZPicDialog::kMaxPictureBytes + 1));
            // Opening a pipe that has no writer blocks a reader, so the dialog has to recognise it
            // before reading or this row would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.png")).constData(), 0600), 0);
            // The opposite of words.jpg: the content is a picture and the name is not, and the
            // content decides.
            QVERIFY(writeFile(dir + QStringLiteral("/picture.txt"), pngBytes(4, 3, Qt::blue)));
        }
        const QString chosen = dir + QLatin1Char('/') + file;
        resetArchives();

        ZPicDialog dialog;
        dialog.base = baseOf(QStringLiteral("store"));
        dialog.show();
        m_dialogs.warnings.clear();
        m_dialogs.answer = chosen;
        dialog.onBrowseLocal();
        // A refused file never reaches the path field, which is still empty in this new dialog.
        QCOMPARE(dialog.pathEdit()->text(), told.isEmpty() ? chosen : QString());
        QCOMPARE(m_dialogs.warnings.size(), told.isEmpty() ? 0 : 1);

        // Puts the path in by hand, past the check made while browsing, so onOK() has to judge the
        // file itself.
        dialog.pathEdit()->setText(chosen);
        (import ? dialog.importChoice() : dialog.linkChoice())->setChecked(true);
        dialog.onOK();
        if (told.isEmpty()) {
            QCOMPARE(dialog.QDialog::result(), int(QDialog::Accepted));
            QVERIFY(!dialog.result.isEmpty());
            return;
        }
        // One warning came from browsing and one from OK.
        QCOMPARE(m_dialogs.warnings.size(), 2);
        // Both have to give the reason and name the file.
        for (const QString& warning : qAsConst(m_dialogs.warnings))
            QVERIFY2(warning.contains(told) && warning.contains(file), qPrintable(warning));
        // The dialog stays open after a refusal, so another picture can be chosen.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result.isEmpty());
        QCOMPARE(ZZipEngine::getFileList(m_storeArchive), QStringList{QStringLiteral("index.htm")});
    }
};

// The test class is declared in this source file, so the moc output has to be included below it.
QTEST_MAIN(TestZPicDialog)
#include "tst_zpicdialog.moc"

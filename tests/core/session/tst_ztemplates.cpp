/*
 * Builds note and store templates on disk, once as plain folders and once as archives, and checks
 * what the loaders make of them. The descriptor tests load one template per data row and compare
 * the record with the row; the list tests lay out whole template folders under the application
 * directory and compare names and order. The language setting decides which descriptor or folder
 * is used, so each test sets it before loading. The template lists are built on first use and then
 * kept for the process, so their folders must be complete before the first listing call.
 */
#include "../store/storefixture.h"

#include "zappsettings.h"
#include "znotetemplate.h"
#include "zstoretemplate.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Note and store templates: descriptors by language, folders and archives,
// and the process-wide lists.
class TestZTemplates : public StoreFixture::AppTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void noteDescriptor_data();
    void noteDescriptor();
    void storeDescriptor_data();
    void storeDescriptor();
    void noteTemplateList();
    void storeTemplateList();

private:
    // A template as a folder, or as an archive when path ends in an
    // archive suffix; files maps names to contents.
    static bool makeTemplate(const QString& path, const QMap<QString, QByteArray>& files);
    // The text in more goes in right after the icon value, so it must begin with a comma: ",
    // \"isCustom\" : true" adds one more key before the closing brace.
    static QByteArray descriptor(const QString& name, const QString& more = QString())
    {
        return QStringLiteral("{ \"templeName\" : \"%1\", \"templeIcon\" : \"icon.png\"%2 }")
            .arg(name, more)
            .toUtf8();
    }
    ZZipEngineHandler* m_handler = nullptr;
};

bool TestZTemplates::makeTemplate(const QString& path, const QMap<QString, QByteArray>& files)
{
    // The suffix is matched without regard to case, so a path such as Ignored.ZNT is written as an
    // archive too, not as a folder.
    const bool archive = path.endsWith(QLatin1String(".znt"), Qt::CaseInsensitive)
                         || path.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive);
    // An archive needs only its parent folder here, as the file itself comes from the append calls
    // below. With an empty map a folder template is still created, but nothing is written for an
    // archive.
    QDir().mkpath(archive ? QFileInfo(path).path() : path);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (archive) {
            if (!ZZipEngine::appendContentToArchive(path, it.value(), it.key()))
                return false;
            continue;
        }
        QFile file(path + QLatin1Char('/') + it.key());
        // Comparing the written count with the size makes a short write fail as well as an error.
        // Only the template folder itself is created, so a name containing a subfolder would fail
        // to open.
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

void TestZTemplates::initTestCase()
{
    setUpApp();
    m_handler = new ZZipEngineHandler;
}

// Runs after every data row as well as after every plain test. The language is a process-wide
// setting, so a value left behind would leak into the next test.
void TestZTemplates::cleanup()
{
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
}

void TestZTemplates::noteDescriptor_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("suffix"); // "" for a folder
    QTest::addColumn<bool>("localised");
    // Empty means that no generic descriptor is written at all, not that an empty one is.
    QTest::addColumn<QByteArray>("generic");
    QTest::addColumn<QString>("name"); // empty: the load fails

    // Only this descriptor sets script and initSchema, so those two fields show which of the two
    // descriptors was read.
    const QByteArray generic = descriptor(QStringLiteral("Generic"), QStringLiteral(", \"script\" : \"go()\", \"initSchema\" : true"));
    for (const QString& suffix : {QString(), QStringLiteral(".znt")}) {
        const QString kind = suffix.isEmpty() ? QStringLiteral("folder") : QStringLiteral("archive");
        QTest::newRow(qPrintable(kind + " en, both")) << "en" << suffix << true << generic << "English";
        // The localised descriptor is always the English one, so a German setting finds no match
        // and must fall back to the generic file.
        QTest::newRow(qPrintable(kind + " de, both")) << "de" << suffix << true << generic << "Generic";
        QTest::newRow(qPrintable(kind + " en, only its own")) << "en" << suffix << true << QByteArray() << "English";
        QTest::newRow(qPrintable(kind + " de, none")) << "de" << suffix << true << QByteArray() << "";
        // The bad descriptor stands alone in this row and the two after it; with an English one
        // beside it, a load could succeed without reading it.
        QTest::newRow(qPrintable(kind + " no name")) << "de" << suffix << false
                                                    << QByteArray("{ \"templeIcon\" : \"i.png\" }") << "";
        QTest::newRow(qPrintable(kind + " empty icon")) << "de" << suffix << false
                                                       << QByteArray("{ \"templeName\" : \"x\", \"templeIcon\" : \"\" }")
                                                       << "";
        QTest::newRow(qPrintable(kind + " malformed")) << "de" << suffix << false << QByteArray("{ \"templeName\" : ") << "";
    }
}

void TestZTemplates::noteDescriptor()
{
    QFETCH(QString, language);
    QFETCH(QString, suffix);
    QFETCH(bool, localised);
    QFETCH(QByteArray, generic);
    QFETCH(QString, name);
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), language);

    // The counter gives every row a path of its own, so no files from an earlier row mix in. In a
    // full run the seven folder rows get t1 to t7 and the first archive row gets t8.znt. The
    // notetpl folder is apart from NoteTemplates, which keeps these templates out of the list
    // test.
    static int n = 0;
    const QString path = m_dir.path() + QStringLiteral("/notetpl/t%1").arg(++n) + suffix;
    QMap<QString, QByteArray> files{{"icon.png", "PNG"}};
    if (localised)
        files.insert(QStringLiteral("tolvarnote_template_en.json"), descriptor(QStringLiteral("English")));
    if (!generic.isEmpty())
        files.insert(QStringLiteral("tolvarnote_template.json"), generic);
    QVERIFY(makeTemplate(path, files));

    ZNoteTemplate temple;
    // A marker set before loading, so that a failing load which had already overwritten the name
    // would be noticed.
    temple.templeName = QStringLiteral("before");
    const bool loaded = suffix.isEmpty() ? temple.loadFromFolder(path) : temple.loadFromfile(path);
    QCOMPARE(loaded, !name.isEmpty());
    if (!loaded) {
        // A failed load leaves the record as it was.
        QCOMPARE(temple.templeName, QStringLiteral("before"));
        QCOMPARE(temple.templePath, QString());
        return;
    }
    QCOMPARE(temple.templeName, name);
    QCOMPARE(temple.templePath, path);
    // The icon path is the template path plus the entry name even for an archive, as in
    // t8.znt/icon.png, with the archive file standing where a folder would.
    QCOMPARE(temple.templeIcon, path + QStringLiteral("/icon.png"));
    QCOMPARE(temple.script, name == QLatin1String("Generic") ? QStringLiteral("go()") : QString());
    QCOMPARE(temple.initSchema, name == QLatin1String("Generic"));
    // The icon is readable through the path, archive or not.
    QFile icon(temple.templeIcon);
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QCOMPARE(icon.readAll(), QByteArray("PNG"));
}

void TestZTemplates::storeDescriptor_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("localised");
    QTest::addColumn<QByteArray>("generic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isCustom");

    // Of the three descriptors only this one sets isCustom, so the flag must come out false for
    // the others, where the key is absent.
    const QByteArray custom = descriptor(QStringLiteral("Custom"), QStringLiteral(", \"isCustom\" : true"));
    const QByteArray plain = descriptor(QStringLiteral("Plain"));
    const QByteArray german = descriptor(QStringLiteral("Deutsch"));
    for (const QString& suffix : {QString(), QStringLiteral(".zst")}) {
        const QString kind = suffix.isEmpty() ? QStringLiteral("folder") : QStringLiteral("archive");
        // A localised descriptor is always saved as template_de.json. Here there is none, so the
        // German setting has to settle for template.json.
        QTest::newRow(qPrintable(kind + " de, generic only")) << "de" << suffix << QByteArray() << plain << "Plain" << false;
        QTest::newRow(qPrintable(kind + " de, both")) << "de" << suffix << german << plain << "Deutsch" << false;
        QTest::newRow(qPrintable(kind + " custom")) << "en" << suffix << QByteArray() << custom << "Custom" << true;
        // Without either descriptor the load must fail; the template still holds its icon and
        // data.sql, so those files alone are not enough.
        QTest::newRow(qPrintable(kind + " none")) << "en" << suffix << QByteArray() << QByteArray() << "" << false;
    }
}

void TestZTemplates::storeDescriptor()
{
    QFETCH(QString, language);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, localised);
    QFETCH(QByteArray, generic);
    QFETCH(QString, name);
    QFETCH(bool, isCustom);
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), language);

    static int n = 0;
    const QString path = m_dir.path() + QStringLiteral("/storetpl/t%1").arg(++n) + suffix;
    QMap<QString, QByteArray> files{{"icon.png", "PNG"}, {"data.sql", "-- nothing"}};
    if (!localised.isEmpty())
        files.insert(QStringLiteral("template_de.json"), localised);
    if (!generic.isEmpty())
        files.insert(QStringLiteral("template.json"), generic);
    QVERIFY(makeTemplate(path, files));

    ZStoreTemplate temple;
    const bool loaded = suffix.isEmpty() ? temple.loadFromFolder(path) : temple.loadFromfile(path);
    QCOMPARE(loaded, !name.isEmpty());
    // Checked for failed loads too: the expected name is then empty and isCustom false, so a
    // record that starts blank must stay blank.
    QCOMPARE(temple.templeName, name);
    QCOMPARE(temple.isCustom, isCustom);
    if (loaded) {
        QCOMPARE(temple.templePath, path);
        QCOMPARE(temple.templeIcon, path + QStringLiteral("/icon.png"));
    }
}

// The language must be set before the first GetTempleList() call, because that call fixes the list
// for the rest of the process. No other test in this program asks for the note list, so this one
// sees it being built.
void TestZTemplates::noteTemplateList()
{
    // No folder for zh_CN: the English templates serve.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("zh_CN"));
    const QString en = m_dir.path() + QStringLiteral("/NoteTemplates/en");
    QVERIFY(makeTemplate(en + QStringLiteral("/Letter"),
                         {{"tolvarnote_template.json", descriptor(QStringLiteral("Letter"))}}));
    // A folder without a descriptor must be passed over without disturbing its neighbours.
    QVERIFY(makeTemplate(en + QStringLiteral("/NoDescriptor"), {{"index.htm", "<p/>"}}));
    QVERIFY(makeTemplate(en + QStringLiteral("/Memo.znt"),
                         {{"tolvarnote_template.json", descriptor(QStringLiteral("Memo"))}}));
    QVERIFY(makeTemplate(en + QStringLiteral("/Opened.znt"),
                         {{"tolvarnote_template.json", descriptor(QStringLiteral("Opened"))}}));
    // This is a valid archive, and only its upper-case suffix sets it apart from Memo.znt. The
    // expected names leave it out, so the listing matches the suffix by case.
    QVERIFY(makeTemplate(en + QStringLiteral("/Ignored.ZNT"),
                         {{"tolvarnote_template.json", descriptor(QStringLiteral("Ignored"))}}));
    // A template for a language that is neither the set one nor the English fallback must not turn
    // up in the list.
    QVERIFY(makeTemplate(m_dir.path() + QStringLiteral("/NoteTemplates/de/German"),
                         {{"tolvarnote_template.json", descriptor(QStringLiteral("German"))}}));

    // A template the user opened before the list was built, under a path
    // that differs only in case, is not listed a second time.
    ZNoteTemplate* opened = new ZNoteTemplate;
    QVERIFY(opened->loadFromfile(en + QStringLiteral("/Opened.znt")));
    opened->templePath = en + QStringLiteral("/OPENED.znt");
    // Adding before the first listing is what puts Opened at the head: the templates found on disk
    // are appended after it.
    ZNoteTemplate::AddTemple(opened);

    const QList<ZNoteTemplate*> list = ZNoteTemplate::GetTempleList();
    QStringList names;
    for (ZNoteTemplate* t : list)
        names << t->templeName;
    // Folders before archives; the archives in listing order.
    QCOMPARE(names.mid(0, 2), (QStringList{"Opened", "Letter"}));
    // Comparing the whole rest of the list, not just the third name, also proves that
    // NoDescriptor, Ignored, German and a second Opened are absent.
    QCOMPARE(names.mid(2), QStringList{"Memo"});

    // Built once: a template added to the folder later is not seen.
    QVERIFY(makeTemplate(en + QStringLiteral("/Later"),
                         {{"tolvarnote_template.json", descriptor(QStringLiteral("Later"))}}));
    // The lists hold pointers, so equality means that the very same objects come back, not fresh
    // ones with equal contents.
    QCOMPARE(ZNoteTemplate::GetTempleList(), list);
    // A blank record is enough here: AddTemple() takes it without a name or path and puts it at
    // the end.
    ZNoteTemplate* added = new ZNoteTemplate;
    ZNoteTemplate::AddTemple(added);
    QCOMPARE(ZNoteTemplate::GetTempleList(), list + QList<ZNoteTemplate*>{added});
}

// Covers three things at once: folders come before archives although A.zst sorts ahead of Folder
// by name, the German descriptor wins over the generic one beside it, and a template with an
// unreadable descriptor is dropped.
void TestZTemplates::storeTemplateList()
{
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("de"));
    const QString root = m_dir.path() + QStringLiteral("/StoreTemplates");
    QVERIFY(makeTemplate(root + QStringLiteral("/A.zst"), {{"template.json", descriptor(QStringLiteral("Archive"))}}));
    QVERIFY(makeTemplate(root + QStringLiteral("/Folder"),
                         {{"template.json", descriptor(QStringLiteral("Generic"))},
                          {"template_de.json", descriptor(QStringLiteral("Ordner"), QStringLiteral(", \"isCustom\" : true"))}}));
    // Its descriptor exists but does not parse, which is why the expected size is 2 although three
    // templates were made.
    QVERIFY(makeTemplate(root + QStringLiteral("/Broken"), {{"template.json", "not json"}}));

    const QList<ZStoreTemplate*> list = ZStoreTemplate::listAll();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->templeName, QStringLiteral("Ordner"));
    QVERIFY(list.at(0)->isCustom);
    QCOMPARE(list.at(1)->templeName, QStringLiteral("Archive"));
    QVERIFY(!list.at(1)->isCustom);
    // A second call must return the same pointers, so callers may keep them from one call to the
    // next.
    QCOMPARE(ZStoreTemplate::listAll(), list);
}

QTEST_GUILESS_MAIN(TestZTemplates)
#include "tst_ztemplates.moc"

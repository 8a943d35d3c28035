/*
 * Reads the resources built into the library back through ":/" paths and compares them with
 * expectations written out here: names, compression, byte sizes, statement order, tip counts,
 * gradient stops and picture dimensions. Contents pass through read(), which turns a missing file
 * into empty bytes so that the calling test fails on its own check. The tests share no state but
 * the registered tree, which initTestCase() confirms first. A changed resource often needs new
 * expectations in more than one test; a new trigger, for instance, touches the file size, the
 * count and the list of names.
 */
#include "tolvarnotedata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

// The built-in resource tree: every file at its path, in its format.
class TestTolvarNoteData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tree();
    void sqlSizes_data();
    void sqlSizes();
    void statementResources();
    void defaultRows();
    void tips_data();
    void tips();
    void gradients();
    void pictures_data();
    void pictures();
    void styleSheet();

private:
    static QByteArray read(const QString& path);
};

QByteArray TestTolvarNoteData::read(const QString& path)
{
    QFile file(path);
    // Failure is not reported here: the caller sees an empty array, for example size 0 where 4070
    // is expected.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestTolvarNoteData::initTestCase()
{
    // Loading the library registered the tree; registering again is harmless.
    QVERIFY(QFile::exists(QStringLiteral(":/schema.sql")));
    // The check above runs before this object exists, so it shows that the tree is present without
    // one.
    TolvarNoteData data;
    Q_UNUSED(data);
    // Two calls in a row, since a repeated registration has to report success as well.
    QVERIFY(TolvarNoteData::init());
    QVERIFY(TolvarNoteData::init());
}

void TestTolvarNoteData::tree()
{
    const QStringList files{
        "category.png", "closed.png", "closed_hover.png", "contacts.png", "contribute.png",
        "create_trigger.sql", "data.sql", "defaultgradients.xml", "delete_trigger.sql", "eeggs.txt",
        "eeggs.zh_CN.txt", "eeggs.zh_TW.txt", "favorite.png", "hand.png", "history.png", "open.png",
        "open_hover.png", "schema.sql", "sync.gif", "tag.png", "tags.png", "title_en.png",
        "title_en_big.png", "title_zh_CN.png", "title_zh_CN_big.png", "tolvardonote.png", "tolvarnote.png",
        "trash.png", "webview.css", "woodbackground.png", "woodbutton.png"};
    // Guards the list itself, so that an entry dropped from it by mistake does not go unnoticed.
    QCOMPARE(files.size(), 31);
    // Only the listed names are required; further files in the root do not fail the test.
    const QStringList root = QDir(QStringLiteral(":/")).entryList(QDir::Files);
    for (const QString& name : files)
        QVERIFY2(root.contains(name), qPrintable(name));
    for (const QString& name : files) {
        const QResource res(QStringLiteral(":/") + name);
        // A resource can be valid and still be a directory, hence the second condition.
        QVERIFY2(res.isValid() && QFileInfo(res.absoluteFilePath()).isFile(), qPrintable(name));
        // The statements and gradients are stored zlib-compressed; the tips,
        // the style sheet and the pictures as they are.
        const bool compressed = name.endsWith(QLatin1String(".sql")) || name.endsWith(QLatin1String(".xml"));
        // Either form of storage is accepted for sync.gif. For the rest the suffix decides:
        // schema.sql must be zlib-compressed, tag.png must not.
        if (name != QLatin1String("sync.gif"))
            QCOMPARE(res.compressionAlgorithm(),
                     compressed ? QResource::ZlibCompression : QResource::NoCompression);
    }
}

void TestTolvarNoteData::sqlSizes_data()
{
    // The column names must match the QFETCH names in sqlSizes(), which runs once per row. Sizes
    // count the uncompressed bytes that read() returns, so an edit to a statement file needs a new
    // number here.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::newRow("schema") << ":/schema.sql" << 4070;
    QTest::newRow("data") << ":/data.sql" << 1741;
    QTest::newRow("create_trigger") << ":/create_trigger.sql" << 14770;
    QTest::newRow("delete_trigger") << ":/delete_trigger.sql" << 982;
}

void TestTolvarNoteData::sqlSizes()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QByteArray bytes = read(path);
    QCOMPARE(bytes.size(), size);
    // The statement files must not start with a UTF-8 byte order mark, unlike the tip files.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end with CR LF, never with a bare LF.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // The counts above would also agree, at 0 and 0, in a file without line breaks; this requires
    // at least the closing one.
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestTolvarNoteData::statementResources()
{
    // Tables, then indexes, each followed by the separator in place of ";".
    const QString schema = QString::fromUtf8(read(QStringLiteral(":/schema.sql")));
    QStringList heads;
    for (const QString& part : schema.split(QStringLiteral(";@$"), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only zero-length pieces. The line break after the last separator
        // survives the split as a piece of its own and is skipped here.
        if (part.trimmed().isEmpty())
            continue;
        QVERIFY(part.trimmed().endsWith(QLatin1Char(')')));
        // Keeps the first three words without brackets: "CREATE TABLE [tag] (" becomes "CREATE
        // TABLE tag". This relies on white space between the name and the bracket after it.
        heads << part.simplified().section(QLatin1Char(' '), 0, 2).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    }
    // The comparison is by position, so a statement that has moved fails too. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(heads, (QStringList{
        "CREATE TABLE category", "CREATE TABLE tag", "CREATE TABLE note", "CREATE TABLE taggroup",
        "CREATE TABLE relation", "CREATE TABLE metadata", "CREATE TABLE extdata", "CREATE TABLE setting",
        "CREATE TABLE statdata", "CREATE TABLE userdata", "CREATE TABLE history",
        "CREATE INDEX idx_category_name", "CREATE INDEX idx_category_abbr", "CREATE INDEX idx_metadata",
        "CREATE INDEX idx_tag_name", "CREATE INDEX idx_tag_abbr"}));

    // 21 triggers, each followed by a line holding only the separator.
    const QString triggers = QString::fromUtf8(read(QStringLiteral(":/create_trigger.sql")));
    QCOMPARE(triggers.count(QStringLiteral("\r\n;@$\r\n")), 21);
    // The same total as above means no separator stands anywhere but on a line of its own.
    QCOMPARE(triggers.count(QStringLiteral(";@$")), 21);
    QStringList names;
    for (const QString& part : triggers.split(QStringLiteral(";@$"), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        // Each trigger ends in a plain semicolon, which is why ";" alone could not separate the
        // statements.
        QVERIFY(part.trimmed().endsWith(QLatin1String("END;")));
        QVERIFY(part.contains(QLatin1String("FOR EACH ROW")));
        // The third word is the name: "CREATE TRIGGER on_tag_update ..." gives "on_tag_update".
        names << part.simplified().section(QLatin1Char(' '), 2, 2);
    }
    // Names are expected in file order, which is neither alphabetical nor grouped strictly by
    // table.
    QCOMPARE(names, (QStringList{
        "on_category_update", "on_category_insert", "on_category_delete", "on_extdata_delete",
        "on_extdata_update", "on_metadata_delete", "on_metadata_insert", "on_metadata_update",
        "on_relation_delete", "on_relation_insert", "on_relation_update", "on_taggroup_insert",
        "on_taggroup_update", "on_tag_update", "on_taggroup_delete", "on_tag_delete", "on_note_delete",
        "on_note_update", "on_extdata_insert", "on_note_insert", "on_tag_insert"}));

    // 22 drops, one a line.
    const QStringList drops = QString::fromUtf8(read(QStringLiteral(":/delete_trigger.sql")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList expected;
    // These are the 21 names created above plus "on_categroy_delete", which create_trigger.sql
    // does not create. IF EXISTS lets a drop pass when there is no such trigger.
    for (const char* name : {"on_category_delete", "on_categroy_delete", "on_category_insert",
                             "on_category_update", "on_extdata_delete", "on_extdata_insert", "on_extdata_update",
                             "on_metadata_delete", "on_metadata_insert", "on_metadata_update", "on_note_delete",
                             "on_note_insert", "on_note_update", "on_relation_delete", "on_relation_insert",
                             "on_relation_update", "on_tag_delete", "on_tag_insert", "on_tag_update",
                             "on_taggroup_delete", "on_taggroup_insert", "on_taggroup_update"})
        expected << QStringLiteral("DROP TRIGGER IF EXISTS %1;@$").arg(QLatin1String(name));
    // Here the separator ends the same line as its statement, so splitting at line breaks gives
    // whole statements.
    QCOMPARE(drops, expected);
}

void TestTolvarNoteData::defaultRows()
{
    const QStringList lines = QString::fromUtf8(read(QStringLiteral(":/data.sql"))).split(QStringLiteral("\r\n"));
    // 18 rows and the empty piece after the final CR LF, which this split keeps.
    QCOMPARE(lines.size(), 19);
    QCOMPARE(lines.last(), QString());
    const QStringList keys{"note_title_style", "category_display_style", "tag_display_style", "root_id",
                           "root_name", "root_icon", "root_style", "favorite_id", "favorite_name",
                           "category_icon", "tag_icon", "znote_icon", "znote_background",
                           "znote_preview_style", "znote_preview_title", "default_category_id", "store_ver",
                           "store_format"};
    // Each line must be one complete insert for the key at the same position. The values are left
    // open, apart from the first row's below.
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(QStringLiteral("INSERT INTO [setting] ([key], [value]) VALUES ('%1', '")
                                            .arg(keys.at(i))) && lines.at(i).endsWith(QLatin1String("')")),
                 qPrintable(lines.at(i)));
    // "%1" is part of the stored value and is compared literally. The doubled quotes are SQL
    // escapes, so the database receives color='red'.
    QCOMPARE(lines.at(0), QStringLiteral("INSERT INTO [setting] ([key], [value]) VALUES "
                                         "('note_title_style', '<font size=4 color=''red''>%1</font>')"));
}

void TestTolvarNoteData::tips_data()
{
    // count leaves out the header line, and maxLength is in QString characters, not bytes.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("default") << ":/eeggs.txt" << 43 << 98;
    QTest::newRow("zh_CN") << ":/eeggs.zh_CN.txt" << 70 << 24;
    QTest::newRow("zh_TW") << ":/eeggs.zh_TW.txt" << 72 << 24;
}

void TestTolvarNoteData::tips()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    QFETCH(int, maxLength);
    const QByteArray bytes = read(path);
    // The byte order mark is required here, and its three bytes are cut off below so that the
    // first line begins with "num:".
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Only empty lines at the end are dropped. One between two tips stays in the list and fails in
    // the loop below.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Taking the header out leaves just the tips, so the list's size can be compared with count
    // directly.
    const QString header = lines.takeFirst();
    QVERIFY(header.startsWith(QLatin1String("num:")));
    // The text after the last colon is the number the file states for itself. It has to agree with
    // the table, and the next check holds the real number of lines to the same value.
    QCOMPARE(header.section(QLatin1Char(':'), -1).toInt(), count);
    QCOMPARE(lines.size(), count);
    for (const QString& tip : lines) {
        QVERIFY2(!tip.trimmed().isEmpty() && tip.length() <= maxLength, qPrintable(tip));
        // No tip may contain the start of a markup tag.
        QVERIFY2(!tip.contains(QLatin1Char('<')), qPrintable(tip));
    }
}

void TestTolvarNoteData::gradients()
{
    const QByteArray bytes = read(QStringLiteral(":/defaultgradients.xml"));
    QVERIFY(bytes.startsWith("<gradients>"));
    // Unlike the statement and tip files, this one uses no carriage returns.
    QVERIFY(!bytes.contains('\r'));

    // One gradient as the file should hold it. The geometry values follow the order of the key
    // list that fits their number, and stops is how many colour stops there are.
    struct Expected { const char* name; const char* type; const char* spread; QStringList geometry; int stops; };
    const QStringList linear{"startX", "startY", "endX", "endY"};
    const QStringList radial{"centerX", "centerY", "radius", "focalX", "focalY"};
    const QStringList conical{"centerX", "centerY", "angle"};
    // Rows stand in the order of the file, because the loop below pairs them with the elements by
    // index.
    const QList<Expected> table{
        {"BlackWhite", "LinearGradient", "PadSpread", {"0", "0", "1", "0"}, 2},
        {"Czech", "ConicalGradient", "RepeatSpread", {"0.5", "0.5", "0"}, 6},
        {"Dutch", "LinearGradient", "PadSpread", {"0", "0", "0", "1"}, 6},
        {"Eye", "RadialGradient", "PadSpread", {"0.5", "0.5", "0.5", "0.5", "0.5"}, 7},
        {"Flare1", "RadialGradient", "PadSpread", {"0.5", "0.5", "0.5", "0.5", "0.5"}, 9},
        {"Flare2", "RadialGradient", "PadSpread", {"0.5", "0.5", "0.5", "0.5", "0.5"}, 8},
        {"Flare3", "RadialGradient", "PadSpread", {"0.5", "0.5", "0.5", "0.5", "0.5"}, 6},
        {"German", "LinearGradient", "PadSpread", {"0", "0", "0", "1"}, 6},
        {"Golden", "ConicalGradient", "PadSpread", {"0.5", "0.5", "0"}, 15},
        {"Japanese", "RadialGradient", "PadSpread", {"0.5", "0.5", "0.5", "0.5", "0.5"}, 4},
        {"Norwegian", "LinearGradient", "RepeatSpread", {"0", "0", "1", "0"}, 10},
        {"Pastels", "LinearGradient", "PadSpread", {"0", "0", "1", "0"}, 15},
        {"Polish", "LinearGradient", "PadSpread", {"0", "0", "0", "1"}, 4},
        {"Rainbow", "LinearGradient", "PadSpread", {"0", "0", "1", "0"}, 7},
        {"Sky", "LinearGradient", "PadSpread", {"0", "1", "0", "0"}, 8},
        {"SunRay", "ConicalGradient", "RepeatSpread", {"0", "0", "135"}, 10},
        {"Tropical", "LinearGradient", "PadSpread", {"0", "0", "1", "0"}, 10},
        {"Wave", "RadialGradient", "RepeatSpread", {"0.5", "0.5", "0.077", "0.5", "0.5"}, 3},
        {"Wood", "LinearGradient", "PadSpread", {"0", "0", "1", "0"}, 4}};

    // name -> "position:r,g,b,a" of every stop
    QMap<QString, QStringList> stops;
    QXmlStreamReader xml(bytes);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QStringLiteral("gradients"));
    int index = 0;
    // readNextStartElement() returns false at the end of the enclosing element, so each turn must
    // leave the reader at the end of its own gradient for the next call to find the following one.
    while (xml.readNextStartElement()) {
        QCOMPARE(xml.name().toString(), QStringLiteral("gradient"));
        // Checked before the table is indexed, so a twentieth gradient fails the test instead of
        // reading past the end.
        QVERIFY(index < table.size());
        const Expected& e = table.at(index++);
        const QString name = xml.attributes().value(QStringLiteral("name")).toString();
        QCOMPARE(name, QLatin1String(e.name));
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name().toString(), QStringLiteral("gradientData"));
        const QXmlStreamAttributes a = xml.attributes();
        QCOMPARE(a.value(QStringLiteral("type")).toString(), QLatin1String(e.type));
        QCOMPARE(a.value(QStringLiteral("spread")).toString(), QLatin1String(e.spread));
        QCOMPARE(a.value(QStringLiteral("coordinateMode")).toString(), QStringLiteral("StretchToDeviceMode"));
        // The number of values picks the attribute names: four for linear, five for radial,
        // otherwise the three conical ones. Czech has {"0.5", "0.5", "0"}, read as centerX,
        // centerY and angle.
        const QStringList& keys = e.geometry.size() == 4 ? linear : e.geometry.size() == 5 ? radial : conical;
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(a.value(keys.at(i)).toDouble(), e.geometry.at(i).toDouble());
        // The three attributes checked above plus the geometry must be all there are: 3 + 4 = 7
        // for a linear gradient.
        QCOMPARE(a.size(), 3 + keys.size());

        // Starting below the valid range lets a first stop at 0 pass. Positions may repeat but not
        // go back; Polish runs 0, 0.495, 0.505, 1.
        double last = -1;
        while (xml.readNextStartElement()) {
            QCOMPARE(xml.name().toString(), QStringLiteral("stopData"));
            const QString positionText = xml.attributes().value(QStringLiteral("position")).toString();
            const double position = positionText.toDouble();
            QVERIFY(position >= 0 && position <= 1 && position >= last);
            last = position;
            QVERIFY(xml.readNextStartElement());
            QCOMPARE(xml.name().toString(), QStringLiteral("colorData"));
            QStringList rgba;
            for (const char* c : {"r", "g", "b", "a"}) {
                const int v = xml.attributes().value(QLatin1String(c)).toInt();
                QVERIFY(v >= 0 && v <= 255);
                rgba << QString::number(v);
            }
            // The position is kept as the text from the file, so long fractions such as
            // 0.4973262032085561 are compared digit for digit and not after rounding.
            stops[name] << positionText + QLatin1Char(':') + rgba.join(QLatin1Char(','));
            // The first skip reaches the end of colorData, the second the end of stopData. With
            // only one, the reader would still be inside the stop and the inner loop would end
            // after the first.
            xml.skipCurrentElement();
            xml.skipCurrentElement();
        }
        QCOMPARE(stops.value(name).size(), e.stops);
        // The inner loop stopped at the end of gradientData; this moves on to the end of the
        // gradient around it.
        xml.skipCurrentElement();
    }
    // Malformed XML ends the loops in the same way as a proper end, so the error state has to be
    // asked for separately.
    QVERIFY(!xml.hasError());
    // Shows that every row of the table was met, as a file with fewer gradients would also leave
    // the loop quietly.
    QCOMPARE(index, 19);

    // Three gradients are compared colour by colour; the others are held only to their number of
    // stops and the range checks.
    QCOMPARE(stops.value("BlackWhite"), (QStringList{"0:0,0,0,255", "1:255,255,255,255"}));
    QCOMPARE(stops.value("Polish"), (QStringList{"0:255,255,255,255", "0.495:255,255,255,255",
                                                 "0.505:255,0,0,255", "1:255,0,0,255"}));
    QCOMPARE(stops.value("Wave"), (QStringList{"0:0,169,255,147", "0.4973262032085561:0,0,0,147",
                                               "1:0,169,255,147"}));
}

void TestTolvarNoteData::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // All 22 pictures from the list in tree(), with their width and height in pixels.
    const struct { const char* name; int w; int h; } pictures[] = {
        {"tolvarnote.png", 24, 24}, {"tolvardonote.png", 292, 219}, {"title_en.png", 117, 22},
        {"title_zh_CN.png", 80, 22}, {"title_en_big.png", 267, 60}, {"title_zh_CN_big.png", 300, 80},
        {"category.png", 16, 16}, {"tags.png", 16, 16}, {"tag.png", 32, 32}, {"favorite.png", 16, 16},
        {"trash.png", 16, 16}, {"history.png", 16, 16}, {"hand.png", 16, 16}, {"contacts.png", 16, 16},
        {"contribute.png", 16, 16}, {"open.png", 13, 13}, {"open_hover.png", 13, 13}, {"closed.png", 13, 13},
        {"closed_hover.png", 13, 13}, {"woodbackground.png", 96, 96}, {"woodbutton.png", 96, 96},
        {"sync.gif", 16, 16}};
    for (const auto& p : pictures)
        QTest::newRow(p.name) << QStringLiteral(":/") + QLatin1String(p.name) << p.w << p.h;
}

// The picture sizes from the file headers (PNG IHDR, GIF screen descriptor).
void TestTolvarNoteData::pictures()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);
    const QByteArray bytes = read(path);
    // A GIF has a six-byte signature, then width and height as 16-bit little-endian numbers at
    // offsets 6 and 8. A width of 16 is stored as the bytes 10 00 in hexadecimal.
    if (path.endsWith(QLatin1String(".gif"))) {
        QVERIFY(bytes.startsWith("GIF89a"));
        QCOMPARE(int(qFromLittleEndian<quint16>(bytes.constData() + 6)), width);
        QCOMPARE(int(qFromLittleEndian<quint16>(bytes.constData() + 8)), height);
        return;
    }
    // A failed check leaves the function, so an empty array from read() stops here, before the
    // reads at fixed offsets.
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    // The eight signature bytes and a four-byte chunk length put the type of the first chunk at
    // offset 12. Its data starts at 16 with the width, then the height at 20, both 32-bit
    // big-endian: 292 is stored as 00 00 01 24.
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(qFromBigEndian<quint32>(bytes.constData() + 16)), width);
    QCOMPARE(int(qFromBigEndian<quint32>(bytes.constData() + 20)), height);
}

void TestTolvarNoteData::styleSheet()
{
    const QString css = QString::fromUtf8(read(QStringLiteral(":/webview.css")));
    // The length fixes the raw text with its line breaks and indentation. The comparison after it
    // reduces each run of white space to one space, so it shows the rule itself.
    QCOMPARE(css.size(), 59);
    QCOMPARE(css.simplified(), QStringLiteral("::-webkit-scrollbar { width: 5px; height: 5px; }"));
}

// A core application without a GUI is enough, since the pictures are examined as bytes and never
// decoded or shown.
QTEST_GUILESS_MAIN(TestTolvarNoteData)
#include "tst_tolvarnotedata.moc"

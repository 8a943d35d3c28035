// ENEX import of ZNoteImporter: notes, bodies, tags and resources of an
// exported notebook file.
#include "znoteimporter.h"

#include "zdomwriter.h"
#include "zhtmlentities.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "zuid.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <array>

namespace {

// Longest text one entity may expand to; a document that nests entities to
// blow up its size stops with an error instead.
const int kEntityExpansionLimit = 4096;

// The body of a note from the text of its content element.
QString enmlToBody(ZNoteImporter* importer, QString text)
{
    const int start = text.indexOf(QLatin1String("<en-note"));
    if (start > 0)
        text = text.mid(start);
    text = importer->convertEnmedia2Img(text);
    text.remove(QLatin1String("</en-note>"));
    text = text.trimmed();
    if (text.startsWith(QLatin1String("<en-note"))) {
        const int close = text.indexOf(QLatin1Char('>'), 1);
        if (close > 0)
            text = text.mid(close + 1);
    }
    return text;
}

// The bytes of Base64 text; characters outside the alphabet (line breaks,
// padding, anything else) are skipped, as QByteArray::fromBase64 skips them.
// Decoding the reader's text directly spares converting a resource's whole
// text to Latin-1 first.
QByteArray decodeBase64(const QString& text)
{
    static const std::array<qint8, 128> digits = [] {
        std::array<qint8, 128> table;
        table.fill(-1);
        for (int i = 0; i < 26; ++i) {
            table[size_t('A' + i)] = qint8(i);
            table[size_t('a' + i)] = qint8(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            table[size_t('0' + i)] = qint8(52 + i);
        table['+'] = 62;
        table['/'] = 63;
        return table;
    }();
    QByteArray bytes(int((qint64(text.size()) * 3) / 4) + 3, Qt::Uninitialized);
    char* out = bytes.data();
    uint buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code >= 128 || digits[code] < 0)
            continue;
        buffer = (buffer << 6) | uint(digits[code]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    bytes.truncate(int(out - bytes.constData()));
    return bytes;
}

// A document type declaration that only names an external DTD is dropped;
// nothing of it is ever read.
const QRegularExpression& externalDoctype()
{
    static const QRegularExpression rule(QStringLiteral("<!DOCTYPE[^\\[>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    return rule;
}

} // namespace

// One note as it is read: kept until the next title or the end of the file,
// then stored in one write.
struct ZNoteImporter::EnexNote {
    bool started = false;
    QString title;
    QString body;
    bool hasBody = false;
    QStringList tags;
    QMap<QString, QByteArray> resources;
};

int ZNoteImporter::importEverNoteFile(const QString& path, ZNoteCategory* category)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ZLOG_WARN() << "import error:" << path;
        return -1;
    }
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store) {
        ZLOG_DEBUG() << "null store" << (category ? category->getName() : QString());
        return -1;
    }

    // The whole file is one store write: one transaction, the archives
    // synced once at its end.
    ZNoteStoreBulk bulk(store);
    if (!bulk.isActive()) {
        ZLOG_ERROR() << "import could not begin a store write:" << path;
        return -1;
    }
    QXmlStreamReader reader(&file);
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    EnexNote current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("title")) {
            storeEnexNote(current, category);
            current = EnexNote();
            current.started = true;
            current.title = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (!current.started) {
            // Nothing to apply to before the first title.
            continue;
        } else if (name == QLatin1String("content")) {
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            // A content, tag or resource cut short by an error is left out.
            if (!reader.hasError()) {
                current.body = enmlToBody(this, text);
                current.hasBody = true;
            }
        } else if (name == QLatin1String("tag")) {
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!reader.hasError())
                current.tags << text;
        } else if (name == QLatin1String("data")) {
            const QByteArray bytes =
                decodeBase64(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            if (!reader.hasError()) {
                const QString md5 =
                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
                current.resources.insert(md5 + QStringLiteral(".jpg"), bytes);
            }
        }
    }
    if (reader.hasError()) {
        ZLOG_WARN() << "enex read error:" << path << reader.errorString() << "line"
                    << reader.lineNumber();
    }
    storeEnexNote(current, category);
    if (!bulk.commit()) {
        ZLOG_ERROR() << "import not stored:" << path;
        return -1;
    }
    return 0;
}

void ZNoteImporter::storeEnexNote(EnexNote& enex, ZNoteCategory* category)
{
    if (!enex.started)
        return;
    ZNote* note = new ZNote;
    note->setStore(category->getStore());
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setName(enex.title);
    note->setUid(ZUid::create());
    enex.resources.insert(QStringLiteral("index.htm"),
                          (enex.hasBody ? enex.body : ZNote::emptyNotePage()).toUtf8());
    const QByteArray image = archiveImage(enex.resources);
    if (image.isNull() || !addArchiveNote(note, category, image)) {
        if (image.isNull())
            delete note;
        return;
    }
    for (const QString& tag : qAsConst(enex.tags))
        addNoteTag(tag, note);
}

QString ZNoteImporter::convertEnmedia2Img(QString& html)
{
    QString text = ZHtmlEntities::decodeNamed(html);
    text.remove(externalDoctype());
    // Declarations of its own (entities above all) are never expanded.
    if (text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return html;

    QDomDocument document;
    if (!document.setContent(text))
        return html;

    // One walk collects the elements; renaming them afterwards.
    const QDomNodeList found = document.elementsByTagName(QStringLiteral("en-media"));
    QVector<QDomElement> media;
    media.reserve(found.size());
    for (int i = 0; i < found.size(); ++i)
        media << found.at(i).toElement();
    static const QRegularExpression notHex(QStringLiteral("[^0-9A-Fa-f]"));
    for (QDomElement& element : media) {
        element.setTagName(QStringLiteral("img"));
        // The entry names are MD5 digests; nothing else may reach a path.
        const QString hash = element.attribute(QStringLiteral("hash")).remove(notHex);
        element.removeAttribute(QStringLiteral("type"));
        element.removeAttribute(QStringLiteral("hash"));
        element.setAttribute(QStringLiteral("src"), hash + QStringLiteral(".jpg"));
    }
    QString result;
    if (!ZDomWriter::write(document, 1, &result))
        result = document.toString(1);
    return result;
}

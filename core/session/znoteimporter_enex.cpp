// ENEX import of ZNoteImporter: notes, bodies, tags and resources of an
// exported notebook file.
#include "znoteimporter.h"

#include "zdomwriter.h"
#include "zenexfeed.h"
#include "zenmediarewriter.h"
#include "zhtmlentities.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "znotetag.h"
#include "zuid.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextDecoder>
#include <QXmlStreamReader>

#include <array>
#include <memory>
#include <utility>

namespace {

// Longest text one entity may expand to; a document that nests entities to
// blow up its size stops with an error instead.
const int kEntityExpansionLimit = 4096;

// The most left-out notes a report names one by one; the rest are counted.
const int kMaxNamedNotes = 10;

// The title column holds 512 characters; tag names share the rule.
const int kMaxNameLength = 512;

// Deepest element nesting of a body that is converted as a document; a
// body past it is kept as text (building a tree that deep costs a stack
// frame per level, and no page of a note needs it).
const int kMaxBodyDepth = 512;

// In place of the bound of one part of a note when set by a test (0: none).
qint64 s_textBound = 0;
// In place of the bound of a whole note when set by a test (0: none).
qint64 s_noteBound = 0;

// A title or tag name as the store keeps it: no control characters (line
// breaks and tabs become blanks, NUL and the others go), trimmed, and cut
// to the column's length (or maxLength) at a whole character.
QString cleanName(const QString& text, int maxLength = kMaxNameLength)
{
    QString name;
    name.reserve(qMin(text.size(), maxLength + 1));
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            name += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            name += c;
        if (name.size() > maxLength)
            break;
    }
    name = name.trimmed();
    if (name.size() > maxLength) {
        name.truncate(maxLength);
        if (name.at(name.size() - 1).isHighSurrogate())
            name.chop(1);
    }
    return name;
}

// Body nesting deeper than this is written without indentation: one blank
// per level would make a deep body's text grow with the square of its depth.
const int kMaxIndentDepth = 32;

// Every "&" that does not start a reference XML defines by itself (the five
// named ones and character references).
const QRegularExpression& undeclaredReference()
{
    static const QRegularExpression rule(
        QStringLiteral("&(?!(?:amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);)"));
    return rule;
}

// How a document's elements nest, read without building anything.
struct Nesting {
    bool wellFormed = true; // read to its end without an error
    int depth = 0;          // the deepest level seen (reading stops past limit)
};

// The nesting of text, read up to the first error or the first level past
// limit. References to entities that nothing declares do not end the
// reading (the document parser takes them), so they cannot hide what
// nests behind them.
Nesting nestingOf(const QString& text, int limit)
{
    QString plain = text;
    plain.replace(undeclaredReference(), QStringLiteral("&amp;"));
    QXmlStreamReader reader(plain);
    reader.setNamespaceProcessing(false);
    Nesting nesting;
    int level = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            nesting.depth = qMax(nesting.depth, ++level);
            if (level > limit)
                return nesting;
        } else if (token == QXmlStreamReader::EndElement) {
            --level;
        }
    }
    nesting.wellFormed = !reader.hasError();
    return nesting;
}

// What reading an element's text met.
enum class ElementText { Read, TooDeep, TooLarge };

// Reads the text of the element the reader stands at, with the text of the
// elements inside it, token by token (no stack frame per level), handing
// each piece to take; take returns false once the text is larger than it
// keeps. The reader ends after the element's end, or at an error. Nesting
// deeper than maxDepth levels below the element or a text take refuses end
// the handing over; the rest is passed over.
template <typename Take>
ElementText readPartPieces(ZEnexFeed& feed, QXmlStreamReader& reader, int maxDepth, Take take)
{
    ElementText result = ElementText::Read;
    int level = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = feed.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++level > maxDepth && result == ElementText::Read)
                result = ElementText::TooDeep;
        } else if (token == QXmlStreamReader::EndElement) {
            if (level-- == 0)
                break;
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            if (result == ElementText::Read && !take(reader.text()))
                result = ElementText::TooLarge;
        }
    }
    return result;
}

// The text of the element the reader stands at, at most maxChars
// characters; nothing of a text it refuses is kept.
ElementText readPartText(ZEnexFeed& feed, QXmlStreamReader& reader, int maxDepth, qint64 maxChars,
                         QString* text)
{
    text->clear();
    const ElementText result = readPartPieces(feed, reader, maxDepth, [&](const QStringRef& piece) {
        if (text->size() + qint64(piece.size()) > maxChars) {
            *text = QString();
            return false;
        }
        text->append(piece);
        return true;
    });
    if (result != ElementText::Read)
        *text = QString();
    return result;
}

// Base64 text decoded as it comes, piece by piece; characters outside the
// alphabet (line breaks, padding, anything else) are skipped, as
// QByteArray::fromBase64 skips them.
class Base64Pieces
{
public:
    explicit Base64Pieces(qint64 maxBytes) : m_maxBytes(maxBytes) {}

    // Adds the bytes of text; false once they are more than maxBytes
    // (nothing is kept then).
    bool add(const QStringRef& text)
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
        // At most this many more bytes: checked before they are kept.
        const qint64 most = (qint64(text.size()) * 6 + m_bits) / 8;
        if (m_bytes.size() + most > m_maxBytes) {
            // The exact count decides: line breaks take no bytes.
            qint64 count = 0;
            int bits = m_bits;
            for (const QChar c : text) {
                const ushort code = c.unicode();
                if (code < 128 && digits[code] >= 0 && (bits += 6) >= 8) {
                    bits -= 8;
                    ++count;
                }
            }
            if (m_bytes.size() + count > m_maxBytes) {
                m_bytes = QByteArray();
                return false;
            }
        }
        const int start = m_bytes.size();
        m_bytes.resize(int(start + most));
        char* out = m_bytes.data() + start;
        for (const QChar c : text) {
            const ushort code = c.unicode();
            if (code >= 128 || digits[code] < 0)
                continue;
            m_buffer = (m_buffer << 6) | uint(digits[code]);
            m_bits += 6;
            if (m_bits >= 8) {
                m_bits -= 8;
                *out++ = char(m_buffer >> m_bits);
                m_buffer &= (1u << m_bits) - 1;
            }
        }
        m_bytes.truncate(int(out - m_bytes.constData()));
        return true;
    }
    QByteArray take() { return std::exchange(m_bytes, QByteArray()); }

private:
    const qint64 m_maxBytes;
    QByteArray m_bytes;
    uint m_buffer = 0;
    int m_bits = 0;
};

// The number of notes a file holds, counted by their start tags; used to
// tell how many a read error left out. A file in another encoding than
// UTF-8 is counted in its characters.
int countNoteTags(QIODevice* device)
{
    if (!device->seek(0))
        return 0;
    static const QByteArray open = QByteArrayLiteral("<note");
    int count = 0;
    QByteArray tail;
    std::unique_ptr<QTextDecoder> decoder;
    bool started = false;
    while (!device->atEnd()) {
        QByteArray piece = device->read(1 << 20);
        if (piece.isEmpty())
            break;
        if (!started) {
            started = true;
            if (QTextCodec* codec = ZEnexFeed::codecOf(piece))
                decoder.reset(codec->makeDecoder());
        }
        if (decoder)
            piece = decoder->toUnicode(piece).toUtf8();
        const QByteArray chunk = tail + piece;
        int from = 0;
        int at;
        // A start tag whose name is exactly "note".
        while ((at = chunk.indexOf(open, from)) >= 0 && at + open.size() < chunk.size()) {
            const char next = chunk.at(at + open.size());
            if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/')
                ++count;
            from = at + open.size();
        }
        // A tag cut by the chunk's end is looked at again with the next.
        tail = chunk.mid(qMax(from, chunk.size() - open.size()));
    }
    return count;
}

// The body of a note from the text of its content element; convert turns
// its en-media elements into img elements.
template <typename Convert>
QString enmlToBody(QString text, Convert convert)
{
    const int start = text.indexOf(QLatin1String("<en-note"));
    if (start > 0)
        text.remove(0, start);
    text = convert(text);
    // Each step in place: a large body is not copied again.
    text.remove(QLatin1String("</en-note>"));
    text = std::move(text).trimmed();
    if (text.startsWith(QLatin1String("<en-note"))) {
        const int close = text.indexOf(QLatin1Char('>'), 1);
        if (close > 0)
            text.remove(0, close + 1);
    }
    return text;
}

// The longest task status read; the ones an export writes are short words.
const int kMaxTaskStatus = 64;

// The line of a note's body that keeps a task: its title after a box, a
// ticked one for a completed task.
QString taskLine(const QString& title, bool done)
{
    return QStringLiteral("\n<div>") + (done ? QChar(0x2611) : QChar(0x2610)) + QLatin1Char(' ')
        + title.toHtmlEscaped() + QStringLiteral("</div>");
}

// What a note's body shows of a resource it does not place itself: the
// entry as the body's own en-media elements become.
QString resourceLine(const QString& entry)
{
    return QStringLiteral("\n<div><img src=\"") + entry + QStringLiteral("\"/></div>");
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
    // Whether its title was read; a note without one is left out.
    bool titled = false;
    // Why the note is left out; empty while it is not.
    QString refusal;
    // The note elements inside its own: each is left out with it.
    int innerNotes = 0;
    // The bytes of its body and resources so far.
    qint64 size = 0;
    QString title;
    QString body;
    bool hasBody = false;
    QStringList tags;
    QMap<QString, QByteArray> resources;
    // The entries of its resources in the order the file gives them.
    QStringList resourceOrder;
    // The entries its body shows.
    QSet<QString> placed;
    // The lines that keep its tasks, and the tasks left out.
    QStringList taskLines;
    int tasksLeftOut = 0;
    // The task element being read: its title so far, whether it is
    // completed, and whether it is left out (its title is longer than a
    // task's may be, or the note keeps as many tasks as it may).
    bool inTask = false;
    QString taskTitle;
    bool taskDone = false;
    bool taskLeftOut = false;

    // Lets go of what was read of the note's content.
    void letGo()
    {
        resources.clear();
        resourceOrder.clear();
        placed.clear();
        body.clear();
        taskLines.clear();
        taskTitle.clear();
    }
};

int ZNoteImporter::importEverNoteFile(const QString& path, ZNoteCategory* category)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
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
    // The file is handed to the reader in pieces: no text of it is held
    // whole, and each part of a note is bounded as it is read.
    const qint64 maxText = s_textBound > 0 ? s_textBound : kMaxSourceBytes;
    QXmlStreamReader reader;
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    ZEnexFeed feed(&file, &reader, maxText);
    EnexNote current;
    TagsByName tags = tagsByName(store);
    int imported = 0;
    int refused = 0;
    // The tasks of the notes stored: kept as lines, and left out.
    int tasksKept = 0;
    int tasksLeftOut = 0;
    // Why each note was left out, in the file's order, the first few.
    QStringList reasons;
    const auto refuse = [&](const QString& reason) {
        ++refused;
        ZLOG_WARN() << "enex note left out:" << path << reason;
        if (reasons.size() < kMaxNamedNotes)
            reasons << reason;
    };
    const auto store1 = [&]() {
        if (!current.started)
            return;
        if (!current.refusal.isEmpty()) {
            refuse(current.refusal);
            refused += current.innerNotes;
        } else if (!current.titled)
            refuse(tr("A note has no title."));
        else if (storeEnexNote(current, category, tags)) {
            ++imported;
            tasksKept += current.taskLines.size();
            tasksLeftOut += current.tasksLeftOut;
        } else
            refuse(tr("The store refused the note \"%1\".").arg(current.title));
        current = EnexNote();
    };
    // Why the part just read leaves its note out; empty when it does not.
    const auto partRefusal = [&](ElementText outcome, const QString& title) {
        const QString name = title.isEmpty() ? tr("A note") : tr("The note \"%1\"").arg(title);
        if (outcome == ElementText::TooDeep)
            return tr("%1 nests its elements deeper than %2 levels.").arg(name).arg(kMaxBodyDepth);
        if (outcome == ElementText::TooLarge)
            return tr("%1 is larger than %2 MB.").arg(name).arg(kMaxSourceBytes >> 20);
        return QString();
    };
    // Leaves the current note out for reason (the first reason given), and
    // lets go of what was read of it.
    const auto leaveOut = [&](const QString& reason) {
        if (current.refusal.isEmpty())
            current.refusal = reason;
        current.letGo();
    };
    // Whether the part just read leaves its note whole: a part cut short by
    // an error leaves it out with its note.
    const auto partRead = [&](ElementText outcome) {
        if (outcome != ElementText::Read) {
            current.refusal = partRefusal(outcome, current.title);
            current.letGo();
        }
        return outcome == ElementText::Read && !reader.hasError();
    };
    // What the note may still take of the bound of its body and resources.
    const qint64 maxNote = s_noteBound > 0 ? s_noteBound : kMaxSourceBytes;
    const auto room = [&]() { return qMin(maxText, maxNote - current.size); };
    QString text;
    // The names of the open elements: a note's parts count only in their
    // own places (a task or a resource has titles of its own).
    QVector<QString> open;
    const auto parentIs = [&open](int up, const char* name) {
        return open.size() > up && open.at(open.size() - 1 - up) == QLatin1String(name);
    };
    // How many elements are open inside the note whose title was read: it
    // is whole at the end of its note element.
    int noteLevel = 0;
    // A task read to its end: its title becomes a line of the note.
    const auto endTask = [&]() {
        current.inTask = false;
        const QString title = cleanName(std::exchange(current.taskTitle, QString()), kMaxEnexTaskTitle);
        if (!current.refusal.isEmpty())
            return;
        if (current.taskLeftOut)
            ++current.tasksLeftOut;
        else if (!title.isEmpty())
            current.taskLines << taskLine(title, current.taskDone);
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = feed.readNext();
        if (token == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty()) {
            // Entities of the document's own would be expanded wherever they
            // are used, without a bound on their sum: such files are not read.
            reader.raiseError(tr("The file declares entities of its own."));
            break;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (current.started && open.size() == noteLevel)
                store1();
            else if (current.inTask && open.size() == noteLevel + 1)
                endTask();
            if (!open.isEmpty())
                open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("note") && !current.started) {
            // A note element starts a note: what comes before its title is
            // the note's too.
            open.append(name.toString());
            current = EnexNote();
            current.started = true;
            noteLevel = open.size();
        } else if (name == QLatin1String("note")) {
            // A note element inside a note's: which text, tags and pictures
            // belong to which note cannot be told, so neither is stored.
            open.append(name.toString());
            ++current.innerNotes;
            leaveOut(current.title.isEmpty() ? tr("A note holds another note.")
                                             : tr("The note \"%1\" holds another note.").arg(current.title));
        } else if (name == QLatin1String("title") && parentIs(0, "note") && current.titled
                   && open.size() == noteLevel) {
            // Two titles in one note element: neither names the note alone.
            leaveOut(tr("The note \"%1\" has more than one title.").arg(current.title));
            readPartPieces(feed, reader, 0, [](const QStringRef&) { return true; });
        } else if (name == QLatin1String("title") && parentIs(0, "note") && open.size() == noteLevel) {
            current.titled = true;
            const ElementText outcome = readPartText(feed, reader, kMaxBodyDepth, maxText, &text);
            if (outcome != ElementText::Read) {
                // Nothing of a note whose title is refused is read.
                current.refusal = partRefusal(outcome, QString());
                current.letGo();
                continue;
            }
            if (current.refusal.isEmpty())
                current.title = cleanName(text);
        } else if (!current.started) {
            // Nothing to apply to before the first title.
            open.append(name.toString());
        } else if (!current.refusal.isEmpty()
                   && (name == QLatin1String("content") || name == QLatin1String("tag")
                       || name == QLatin1String("data"))
                   && parentIs(0, name == QLatin1String("data") ? "resource" : "note")) {
            // The rest of a refused note is passed over.
            readPartPieces(feed, reader, 0, [](const QStringRef&) { return true; });
        } else if (name == QLatin1String("content") && parentIs(0, "note")) {
            const qint64 most = room();
            if (partRead(readPartText(feed, reader, kMaxBodyDepth, most, &text))) {
                current.size += text.size();
                // Handed over: no second copy of a large body stays here.
                current.body = enmlToBody(std::exchange(text, QString()), [&](const QString& html) {
                    return convertMedia(html, &current.placed);
                });
                current.hasBody = true;
            }
        } else if (name == QLatin1String("tag") && parentIs(0, "note")) {
            if (partRead(readPartText(feed, reader, kMaxBodyDepth, maxText, &text))) {
                const QString tag = cleanName(text);
                if (!tag.isEmpty())
                    current.tags << tag;
            }
        } else if (name == QLatin1String("data") && parentIs(0, "resource") && parentIs(1, "note")) {
            // Counted in the bytes it decodes to, decoded as it is read.
            Base64Pieces data(room());
            const ElementText outcome =
                readPartPieces(feed, reader, kMaxBodyDepth, [&data](const QStringRef& piece) { return data.add(piece); });
            QByteArray bytes = data.take();
            if (partRead(outcome)) {
                current.size += bytes.size();
                const QString md5 =
                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
                const QString entry = md5 + QStringLiteral(".jpg");
                if (!current.resources.contains(entry))
                    current.resourceOrder << entry;
                current.resources.insert(entry, bytes);
            }
        } else if (name == QLatin1String("task") && parentIs(0, "note") && open.size() == noteLevel) {
            // A task of the note: what is kept of it is its title and
            // whether it is done.
            open.append(name.toString());
            current.inTask = true;
            current.taskTitle.clear();
            current.taskDone = false;
            current.taskLeftOut = false;
        } else if (name == QLatin1String("title") && current.inTask && open.size() == noteLevel + 1) {
            // Past the tasks a note keeps, or past a long title, nothing
            // more of it is held.
            if (current.refusal.isEmpty() && current.taskLines.size() >= kMaxEnexTasks)
                current.taskLeftOut = true;
            if (!current.refusal.isEmpty() || current.taskLeftOut) {
                readPartPieces(feed, reader, 0, [](const QStringRef&) { return true; });
                continue;
            }
            // The blank that joins a second title counts too.
            const qint64 title = kMaxEnexTaskTitle - current.taskTitle.size() - (current.taskTitle.isEmpty() ? 0 : 1);
            const qint64 most = qMax<qint64>(0, qMin(title, room()));
            const ElementText outcome = readPartText(feed, reader, kMaxBodyDepth, most, &text);
            if (outcome == ElementText::TooLarge && most < room()) {
                current.taskLeftOut = true;
                current.taskTitle.clear();
            } else if (partRead(outcome)) {
                current.size += text.size();
                if (!current.taskTitle.isEmpty())
                    current.taskTitle += QLatin1Char(' ');
                current.taskTitle += text;
            }
        } else if (name == QLatin1String("taskStatus") && current.inTask && open.size() == noteLevel + 1) {
            if (readPartText(feed, reader, 0, kMaxTaskStatus, &text) == ElementText::Read)
                current.taskDone = text.trimmed().compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0;
        } else {
            open.append(name.toString());
        }
    }
    text.clear();
    // The file is cut when it ends, or cannot be read, before its document
    // does.
    const bool cut = feed.readFailed() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    if (current.started) {
        if (reader.hasError()) {
            // Read up to an error, not to its end: never stored as if whole.
            refuse(!current.refusal.isEmpty() ? current.refusal
                   : cut ? (current.title.isEmpty()
                                ? tr("A note is cut short: the file ends before it does.")
                                : tr("The note \"%1\" is cut short: the file ends before it does.").arg(current.title))
                       : current.title.isEmpty() ? tr("A note could not be read to its end.")
                                                 : tr("The note \"%1\" could not be read to its end.").arg(current.title));
            current = EnexNote();
        } else {
            store1();
        }
    }
    int skipped = refused;
    if (reader.hasError()) {
        ZLOG_WARN() << "enex read error:" << path << reader.errorString() << "line"
                    << reader.lineNumber();
        // The read error comes first: it tells why the rest is missing.
        // A file that ends early is told how far it goes.
        reasons.prepend(reader.error() == QXmlStreamReader::PrematureEndOfDocumentError
                            ? tr("It was read to line %1, where it ends.").arg(reader.lineNumber())
                            : tr("Line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
        skipped = qMax(refused, countNoteTags(&file) - imported);
    }
    // Notes past the named ones, inside others or never read are counted.
    const int named = reader.hasError() ? reasons.size() - 1 : reasons.size();
    if (skipped > named)
        reasons << tr("... and %n more", nullptr, skipped - named);
    if (!bulk.commit()) {
        ZLOG_ERROR() << "import not stored:" << path;
        return -1;
    }
    if (skipped > 0)
        ZLOG_WARN() << "enex notes left out:" << path << skipped << "of" << imported + skipped;
    else if (imported == 0)
        ZLOG_WARN() << "enex file holds no notes:" << path;
    if (tasksKept > 0 || tasksLeftOut > 0) {
        ZLOG_INFO() << "enex tasks kept as lines:" << path << tasksKept << "left out:" << tasksLeftOut;
        emit enexTasks(tasksKept, tasksLeftOut);
    }
    emit enexImported(imported, skipped, reasons.join(QLatin1Char('\n')), cut);
    return 0;
}

void ZNoteImporter::setEnexTextBound(qint64 bytes)
{
    s_textBound = bytes;
}

void ZNoteImporter::setEnexNoteBound(qint64 bytes)
{
    s_noteBound = bytes;
}

bool ZNoteImporter::storeEnexNote(EnexNote& enex, ZNoteCategory* category, TagsByName& tags)
{
    ZNote* note = new ZNote;
    note->setStore(category->getStore());
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setName(enex.title);
    note->setUid(ZUid::create());
    {
        // After the body: the lines of its tasks, then what shows the
        // resources it does not show itself, in the file's order.
        QString end;
        for (const QString& line : qAsConst(enex.taskLines))
            end += line;
        for (const QString& entry : qAsConst(enex.resourceOrder)) {
            if (!enex.placed.contains(entry))
                end += resourceLine(entry);
        }
        // Let go of before the archive is made: a large body is held once.
        QString body;
        if (enex.hasBody) {
            body = std::exchange(enex.body, QString());
            body += end;
        } else {
            body = ZNote::emptyNotePage();
            body.insert(body.lastIndexOf(QLatin1String("</body>")), end);
        }
        // Its preview text is stored with it, so its words are found at once.
        note->setDigest(ZNoteStore::bodyDigest(body, ZNOTE_TYPE_ZNF));
        enex.resources.insert(QStringLiteral("index.htm"), body.toUtf8());
    }
    const QByteArray image = archiveImage(enex.resources);
    if (image.isNull()) {
        delete note;
        return false;
    }
    if (!addArchiveNote(note, category, image))
        return false;
    for (const QString& name : qAsConst(enex.tags))
        tagNoteNamed(name, note, tags);
    // Nothing holds an imported note's object: the store lets it go, so an
    // import of any length keeps no memory per note.
    category->getStore()->releaseImportedNote(note);
    return true;
}

QString ZNoteImporter::convertEnmedia2Img(QString& html)
{
    return convertMedia(html, nullptr);
}

QString ZNoteImporter::convertMedia(const QString& html, QSet<QString>* placed)
{
    if (placed)
        placed->clear();
    // Written again while it is read, without a document tree; a body it
    // does not take (see ZEnMediaRewriter) goes the tree's way below.
    if (!html.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        && !html.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive)) {
        QString rewritten;
        switch (ZEnMediaRewriter::rewrite(html, kMaxIndentDepth, kMaxBodyDepth, &rewritten, placed)) {
        case ZEnMediaRewriter::Rewritten:
            return rewritten;
        case ZEnMediaRewriter::TooDeep:
            ZLOG_WARN() << "note body nests deeper than" << kMaxBodyDepth << "levels: kept as text";
            return html.toHtmlEscaped();
        case ZEnMediaRewriter::Unsupported:
            break;
        }
    }

    QString text = ZHtmlEntities::decodeNamed(html);
    text.remove(externalDoctype());
    // Declarations of its own (entities above all) are never expanded.
    if (text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return html;

    const Nesting nesting = nestingOf(text, kMaxBodyDepth);
    if (nesting.depth > kMaxBodyDepth) {
        ZLOG_WARN() << "note body nests deeper than" << kMaxBodyDepth << "levels: kept as text";
        return html.toHtmlEscaped();
    }
    // What the reader could not read to its end is not built either.
    QDomDocument document;
    if (!nesting.wellFormed || !document.setContent(text))
        return html;

    // One walk collects the elements; renaming them afterwards.
    const QDomNodeList found = document.elementsByTagName(QStringLiteral("en-media"));
    QVector<QDomElement> media;
    media.reserve(found.size());
    for (int i = 0; i < found.size(); ++i)
        media << found.at(i).toElement();
    for (QDomElement& element : media) {
        element.setTagName(QStringLiteral("img"));
        const QString source = ZEnMediaRewriter::mediaSource(element.attribute(QStringLiteral("hash")));
        element.removeAttribute(QStringLiteral("type"));
        element.removeAttribute(QStringLiteral("hash"));
        element.setAttribute(QStringLiteral("src"), source);
        if (placed && ZEnMediaRewriter::isEntrySource(source))
            placed->insert(source);
    }
    const int indent = nesting.depth > kMaxIndentDepth ? 0 : 1;
    QString result;
    if (!ZDomWriter::write(document, indent, &result))
        result = document.toString(indent);
    return result;
}

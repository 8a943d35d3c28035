#include "zenexfeed.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextDecoder>

#include <cstring>
#include <utility>

namespace {

// Read from the device, and handed to the reader, at most this much at once.
const int kPiece = 1 << 18;

// Longest markup: a tag with its attributes, a comment, an instruction or a
// document type; far more than an export writes. The reader reads a comment
// or an instruction it has to wait in from its start again each time more
// of it comes, so it is kept short.
const qint64 kMaxMarkup = 1 << 20;

// Where a long CDATA section is parted: the reader reads a section it has
// to wait in from its start again, so it gets sections of about a piece.
const QByteArray& sectionBreak()
{
    static const QByteArray text = QByteArrayLiteral("]]><![CDATA[");
    return text;
}

// The instruction that takes the place of a text let go.
const char kCutTarget[] = "tolvarnote-cut";
const QByteArray& cutMark()
{
    static const QByteArray mark = QByteArrayLiteral("<?tolvarnote-cut?>");
    return mark;
}

} // namespace

ZEnexFeed::ZEnexFeed(QIODevice* device, QXmlStreamReader* reader, qint64 maxText)
    : m_device(device), m_reader(reader), m_maxText(maxText), m_maxMarkup(qMin(maxText, kMaxMarkup))
{
}

ZEnexFeed::~ZEnexFeed() = default;

QXmlStreamReader::TokenType ZEnexFeed::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_reader->readNext();
        if (token != QXmlStreamReader::Invalid
            || m_reader->error() != QXmlStreamReader::PrematureEndOfDocumentError || !handOver())
            return token;
    }
}

bool ZEnexFeed::isCutText(const QXmlStreamReader& reader)
{
    return reader.tokenType() == QXmlStreamReader::ProcessingInstruction
           && reader.processingInstructionTarget() == QLatin1String(kCutTarget);
}

bool ZEnexFeed::handOver()
{
    while (m_given == m_ready) {
        if (m_stopped) {
            if (!m_stopMessage.isEmpty())
                m_reader->raiseError(std::exchange(m_stopMessage, QString()));
            return false;
        }
        if (!readPiece())
            return false;
    }
    const qint64 length = qMin<qint64>(kPiece, m_ready - m_given);
    if (length == m_out.size()) {
        // All of it: shared, not copied.
        m_reader->addData(std::exchange(m_out, QByteArray()));
    } else {
        m_reader->addData(m_out.mid(int(m_given), int(length)));
    }
    m_given += length;
    if (m_given == m_ready && m_given > 0) {
        // Only what is held back stays; a long text just given is let go.
        m_out = m_out.mid(int(m_given));
        m_heldFrom -= m_given;
        m_ready -= m_given;
        m_given = 0;
    }
    return true;
}

bool ZEnexFeed::readPiece()
{
    if (m_ended)
        return false;
    QByteArray piece = m_device->read(kPiece);
    if (piece.isEmpty()) {
        if (!m_device->atEnd()) {
            stop(tr("The file could not be read."));
            return true;
        }
        // What is held back goes as it is: the reader tells that the
        // document ends early.
        m_ended = true;
        m_ready = m_out.size();
        return true;
    }
    if (!m_started) {
        m_started = true;
        chooseEncoding(piece);
    }
    if (m_decoder) {
        piece = m_decoder->toUnicode(piece).toUtf8();
        if (m_decoder->hasFailure()) {
            stop(tr("Encountered incorrectly encoded content."));
            return true;
        }
    }
    scan(piece.constData(), piece.size());
    return true;
}

void ZEnexFeed::chooseEncoding(const QByteArray& start)
{
    // As the reader tells it: a byte order mark or the width of the first
    // character, then the encoding the declaration names.
    QTextCodec* codec = QTextCodec::codecForUtfText(start, nullptr);
    if (!codec) {
        int mib = 0;
        if (start.startsWith(QByteArray("<\0\0\0", 4)))
            mib = 1019; // UTF-32LE
        else if (start.startsWith(QByteArray("\0\0\0<", 4)))
            mib = 1018; // UTF-32BE
        else if (start.startsWith(QByteArray("<\0", 2)))
            mib = 1014; // UTF-16LE
        else if (start.startsWith(QByteArray("\0<", 2)))
            mib = 1013; // UTF-16BE
        codec = mib ? QTextCodec::codecForMib(mib) : nullptr;
    }
    QXmlStreamReader probe(start);
    if (probe.readNext() == QXmlStreamReader::StartDocument && !probe.documentEncoding().isEmpty()) {
        codec = QTextCodec::codecForName(probe.documentEncoding().toLatin1());
        // A name the reader does not know is refused by the reader.
        if (!codec)
            return;
    }
    if (!codec || codec->mibEnum() == 106)
        return;
    m_decoder.reset(codec->makeDecoder());
    // From now on the reader takes what it is given as UTF-8, whatever the
    // declaration names.
    m_reader->addData(QString());
}

bool ZEnexFeed::holding() const
{
    switch (m_state) {
    case State::Text:
    case State::Open:
    case State::Bang:
    case State::BangDash:
    case State::CdataOpen:
    case State::Cdata:
        return true;
    default:
        return false;
    }
}

void ZEnexFeed::stop(const QString& message)
{
    m_stopped = true;
    m_stopMessage = message;
}

void ZEnexFeed::scan(const char* data, int size)
{
    // data[from, at) is looked through and not yet put into m_out.
    int from = 0;
    int at = 0;
    const auto outAt = [&](int position) { return m_out.size() + qint64(position - from); };
    const auto flush = [&](int to) {
        m_out.append(data + from, to - from);
        from = to;
    };
    // Characters start after position.
    const auto startText = [&](int position) {
        m_state = State::Text;
        m_heldFrom = outAt(position);
        m_length = 0;
    };
    // The held text up to position is let go; the reader finds the
    // instruction in its place.
    const auto cut = [&](int position) {
        flush(position);
        m_out.truncate(int(m_heldFrom));
        m_out += cutMark();
    };
    // Markup goes on: false (the reading stopped) past the bound.
    const auto markupByte = [&]() {
        ++at;
        if (++m_length <= m_maxMarkup)
            return true;
        flush(at);
        stop(tr("The file holds markup (a tag, comment, instruction or document type) longer than %1 bytes.")
                 .arg(m_maxMarkup));
        return false;
    };
    // Whether data[at] ends a quoted value, or starts one (then true too).
    const auto quoted = [&](char c) {
        if (m_quote) {
            if (c == m_quote)
                m_quote = 0;
            return true;
        }
        if (c == '"' || c == '\'') {
            m_quote = c;
            return true;
        }
        return false;
    };
    // How far an ending of two same characters and a last one has come
    // ("-->" after "--", "]]>" after "]]"); true at its end.
    const auto ending = [&](char c, char repeated) {
        if (c == repeated) {
            m_match = qMin(m_match + 1, 2);
            return false;
        }
        const bool ended = c == '>' && m_match == 2;
        m_match = 0;
        return ended;
    };

    while (at < size && !m_stopped) {
        const char c = data[at];
        switch (m_state) {
        case State::Text:
        case State::SkipText: {
            const void* lt = std::memchr(data + at, '<', size_t(size - at));
            const int end = lt ? int(static_cast<const char*>(lt) - data) : size;
            if (m_state == State::Text) {
                m_length += end - at;
                if (m_length > m_maxText) {
                    cut(end);
                    m_state = State::SkipText;
                }
            }
            at = end;
            if (m_state == State::SkipText)
                from = end;
            if (lt) {
                m_state = State::Open;
                m_heldFrom = outAt(at);
                m_length = 1;
                ++at;
            }
            break;
        }
        case State::Open:
            if (c == '!' || c == '?') {
                m_state = c == '!' ? State::Bang : State::Instruction;
                m_match = 0;
                markupByte();
            } else {
                m_state = State::Tag;
                m_quote = 0;
            }
            break;
        case State::Bang:
            if (c == '-') {
                m_state = State::BangDash;
                markupByte();
            } else if (c == '[') {
                m_state = State::CdataOpen;
                m_match = 1;
                markupByte();
            } else {
                m_state = State::Doctype;
                m_quote = 0;
            }
            break;
        case State::BangDash:
            if (c == '-') {
                m_state = State::Comment;
                m_match = 0;
                markupByte();
            } else {
                m_state = State::Tag;
                m_quote = 0;
            }
            break;
        case State::CdataOpen:
            if (c == "[CDATA["[m_match]) {
                markupByte();
                if (++m_match == 7) {
                    m_state = State::Cdata;
                    m_length = 0;
                    m_match = 0;
                    m_sectionLength = 0;
                }
            } else {
                m_state = State::Tag;
                m_quote = 0;
            }
            break;
        case State::Cdata:
        case State::SkipCdata: {
            const bool kept = m_state == State::Cdata;
            // The same characters as sections of about a piece each, parted
            // where neither a character nor a line break ("\r\n") is cut
            // and no ending may begin.
            if (kept && m_sectionLength >= kPiece && m_match == 0 && at > 0 && data[at - 1] != '\r'
                && (uchar(c) & 0xC0) != 0x80) {
                flush(at);
                m_out += sectionBreak();
                m_sectionLength = 0;
            }
            if (m_match == 0) {
                const int limit = kept ? int(qMin<qint64>(size, at + qMax<qint64>(1, kPiece - m_sectionLength))) : size;
                const void* bracket = std::memchr(data + at, ']', size_t(limit - at));
                const int end = bracket ? int(static_cast<const char*>(bracket) - data) : limit;
                m_length += end - at;
                m_sectionLength += end - at;
                at = end;
            }
            bool ended = false;
            if (at < size) {
                ++m_length;
                ++m_sectionLength;
                ended = ending(data[at++], ']');
            }
            // The characters so far, less what is or may be the ending.
            const qint64 length = m_length - (ended ? 3 : m_match);
            if (m_state == State::Cdata && length > m_maxText) {
                cut(at);
                m_state = State::SkipCdata;
            }
            if (ended) {
                if (m_state == State::SkipCdata)
                    from = at;
                startText(at);
            }
            break;
        }
        case State::Tag:
            if (!markupByte())
                break;
            if (!quoted(c) && c == '>')
                startText(at);
            break;
        case State::Comment:
            if (markupByte() && ending(c, '-'))
                startText(at);
            break;
        case State::Instruction:
            if (!markupByte())
                break;
            if (c == '>' && m_match == 1)
                startText(at);
            else
                m_match = c == '?' ? 1 : 0;
            break;
        case State::Doctype:
            if (!markupByte() || quoted(c))
                break;
            if (c == '[')
                m_state = State::Subset;
            else if (c == '>')
                startText(at);
            break;
        case State::Subset:
            if (!markupByte() || quoted(c))
                break;
            if (c == ']')
                m_state = State::Doctype;
            else if (c == '<')
                m_state = State::SubsetOpen;
            break;
        case State::SubsetOpen:
            if (c == '!' || c == '?') {
                m_state = c == '!' ? State::SubsetBang : State::SubsetInstruction;
                m_match = 0;
                markupByte();
            } else {
                m_state = State::Subset;
            }
            break;
        case State::SubsetBang:
        case State::SubsetBangDash:
            if (c == '-') {
                m_state = m_state == State::SubsetBang ? State::SubsetBangDash : State::SubsetComment;
                m_match = 0;
                markupByte();
            } else {
                m_state = State::Subset;
            }
            break;
        case State::SubsetComment:
            if (markupByte() && ending(c, '-'))
                m_state = State::Subset;
            break;
        case State::SubsetInstruction:
            if (!markupByte())
                break;
            if (c == '>' && m_match == 1)
                m_state = State::Subset;
            else
                m_match = c == '?' ? 1 : 0;
            break;
        }
    }
    if (m_stopped) {
        m_ready = m_out.size();
        return;
    }
    if (m_state == State::SkipText || m_state == State::SkipCdata)
        from = size;
    flush(size);
    m_ready = holding() ? m_heldFrom : m_out.size();
}

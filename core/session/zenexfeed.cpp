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

// Where a long text is parted: an empty comment, which ends a text for the
// reader and is allowed wherever text is.
const QByteArray& textBreak()
{
    static const QByteArray text = QByteArrayLiteral("<!---->");
    return text;
}

} // namespace

ZEnexFeed::ZEnexFeed(QIODevice* device, QXmlStreamReader* reader, qint64 maxMarkup)
    : m_device(device), m_reader(reader), m_maxMarkup(qMin(maxMarkup, kMaxMarkup))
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

bool ZEnexFeed::handOver()
{
    while (m_given == m_out.size()) {
        if (m_stopped) {
            if (!m_stopMessage.isEmpty())
                m_reader->raiseError(std::exchange(m_stopMessage, QString()));
            return false;
        }
        if (!readPiece())
            return false;
    }
    const qint64 length = qMin<qint64>(kPiece, m_out.size() - m_given);
    if (length == m_out.size()) {
        // All of it: shared, not copied.
        m_reader->addData(std::exchange(m_out, QByteArray()));
        m_given = 0;
        return true;
    }
    m_reader->addData(m_out.mid(int(m_given), int(length)));
    m_given += length;
    if (m_given == m_out.size()) {
        m_out.clear();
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
            m_readFailed = true;
            stop(tr("The file could not be read to its end."));
            return true;
        }
        m_ended = true;
        if (!m_pendingHalf.isEmpty() || (m_decoder && m_decoder->hasFailure())) {
            // The file ends inside a character.
            m_readFailed = true;
            stop(tr("Encountered incorrectly encoded content."));
            return true;
        }
        // The reader tells whether the document ends early.
        return false;
    }
    if (!m_started) {
        m_started = true;
        chooseEncoding(piece);
    }
    if (m_decoder) {
        // The decoder keeps the bytes of a character cut by the piece's
        // end; a surrogate pair cut there is put together here.
        QString text = std::exchange(m_pendingHalf, QString()) + m_decoder->toUnicode(piece);
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate()) {
            m_pendingHalf = text.right(1);
            text.chop(1);
        }
        piece = text.toUtf8();
        if (m_decoder->hasFailure()) {
            stop(tr("Encountered incorrectly encoded content."));
            return true;
        }
    }
    scan(piece.constData(), piece.size());
    return true;
}

QTextCodec* ZEnexFeed::codecOf(const QByteArray& start, bool* known)
{
    if (known)
        *known = true;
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
        if (!codec && known)
            *known = false;
    }
    return codec && codec->mibEnum() != 106 ? codec : nullptr;
}

void ZEnexFeed::chooseEncoding(const QByteArray& start)
{
    bool known = true;
    QTextCodec* codec = codecOf(start, &known);
    // A name the reader does not know is refused by the reader.
    if (!codec || !known)
        return;
    m_decoder.reset(codec->makeDecoder());
    // From now on the reader takes what it is given as UTF-8, whatever the
    // declaration names.
    m_reader->addData(QString());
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
    const auto flush = [&](int to) {
        m_out.append(data + from, to - from);
        from = to;
    };
    // Characters start after markup.
    const auto startText = [&]() {
        m_state = State::Text;
        m_length = 0;
        m_last = 0;
    };
    // Markup goes on: false (the reading stopped) past the bound.
    const auto markupByte = [&]() {
        ++at;
        if (++m_length <= m_maxMarkup)
            return true;
        flush(at);
        stop(tr("The file holds markup (a tag, comment, instruction, document type or reference) longer than %1 "
                "bytes.")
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
    // Whether a text may be parted before data[at]: not inside a character
    // of several bytes, a line break "\r\n" or the sequence "]]>" (which a
    // text must not hold, and which parting would hide).
    const auto partable = [&](char c) {
        if ((uchar(c) & 0xC0) == 0x80 || (c == '\n' && m_last == '\r') || (c == '>' && m_last == ']'))
            return false;
        return !(c == ']' && m_last == ']' && (at + 1 >= size || data[at + 1] == '>'));
    };

    while (at < size && !m_stopped) {
        const char c = data[at];
        switch (m_state) {
        case State::Text: {
            // Up to the next markup or reference, or to where the text is
            // to be parted.
            const int limit = m_length >= kPiece ? at : int(qMin<qint64>(size, at + (kPiece - m_length)));
            int end = at;
            while (end < limit && data[end] != '<' && data[end] != '&')
                ++end;
            if (end > at) {
                m_length += end - at;
                m_last = data[end - 1];
                at = end;
                break;
            }
            if (c == '<') {
                m_state = State::Open;
                m_length = 1;
                ++at;
            } else if (c == '&') {
                m_state = State::Reference;
                m_referenceLength = 1;
                m_last = c;
                ++m_length;
                ++at;
            } else if (partable(c)) {
                flush(at);
                m_out += textBreak();
                m_length = 0;
            } else {
                m_last = c;
                ++m_length;
                ++at;
            }
            break;
        }
        case State::Reference:
            if (c == '<') {
                // Not a reference: the reader tells.
                m_state = State::Text;
                break;
            }
            ++at;
            ++m_length;
            m_last = c;
            if (c == ';') {
                m_state = State::Text;
            } else if (++m_referenceLength > m_maxMarkup) {
                flush(at);
                stop(tr("The file holds markup (a tag, comment, instruction, document type or reference) longer "
                        "than %1 bytes.")
                         .arg(m_maxMarkup));
            }
            break;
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
                    m_match = 0;
                    m_sectionLength = 0;
                }
            } else {
                m_state = State::Tag;
                m_quote = 0;
            }
            break;
        case State::Cdata: {
            // The same characters as sections of about a piece each, parted
            // where neither a character nor a line break ("\r\n") is cut
            // and no ending may begin.
            if (m_sectionLength >= kPiece && m_match == 0 && at > 0 && data[at - 1] != '\r'
                && (uchar(c) & 0xC0) != 0x80) {
                flush(at);
                m_out += sectionBreak();
                m_sectionLength = 0;
            }
            if (m_match == 0) {
                const int limit = int(qMin<qint64>(size, at + qMax<qint64>(1, kPiece - m_sectionLength)));
                const void* bracket = std::memchr(data + at, ']', size_t(limit - at));
                const int end = bracket ? int(static_cast<const char*>(bracket) - data) : limit;
                m_sectionLength += end - at;
                at = end;
            }
            if (at < size) {
                ++m_sectionLength;
                if (ending(data[at++], ']'))
                    startText();
            }
            break;
        }
        case State::Tag:
            if (!markupByte())
                break;
            if (!quoted(c) && c == '>')
                startText();
            break;
        case State::Comment:
            if (markupByte() && ending(c, '-'))
                startText();
            break;
        case State::Instruction:
            if (!markupByte())
                break;
            if (c == '>' && m_match == 1)
                startText();
            else
                m_match = c == '?' ? 1 : 0;
            break;
        case State::Doctype:
            if (!markupByte() || quoted(c))
                break;
            if (c == '[')
                m_state = State::Subset;
            else if (c == '>')
                startText();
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
    if (!m_stopped)
        flush(size);
}

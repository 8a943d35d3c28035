#ifndef ZENEXFEED_H
#define ZENEXFEED_H

#include "tolvarnotecore_global.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;
class QTextCodec;
class QTextDecoder;

// Gives an XML reader a file in pieces, so that no text of the file is held
// whole, however long the file makes it.
//
// The reader keeps a text (the characters between two tags, or a CDATA
// section) until its end before it reports it. So a long text is parted
// here: about every piece, an empty comment goes between two parts of a
// text, and a CDATA section is ended and begun again; the reader reports
// the same characters as several texts, none much longer than a piece.
// Nothing of the file is changed but where its texts are parted, never
// inside a character, a reference or a line break. Markup longer than a
// megabyte or maxMarkup bytes (a tag, a comment, an instruction, a document
// type, a reference) ends the reading with an error, after what came
// before it. A file in another encoding than UTF-8 is handed over as UTF-8.
class TOLVARNOTECORE_EXPORT ZEnexFeed
{
    Q_DECLARE_TR_FUNCTIONS(ZEnexFeed)
public:
    ZEnexFeed(QIODevice* device, QXmlStreamReader* reader, qint64 maxMarkup);
    ~ZEnexFeed();
    ZEnexFeed(const ZEnexFeed&) = delete;
    ZEnexFeed& operator=(const ZEnexFeed&) = delete;

    // The reader's next token; while the reader asks for more of the
    // document, more of the device is handed to it.
    QXmlStreamReader::TokenType readNext();
    // The encoding of a file by its start, as the reader tells it (a byte
    // order mark, the width of the first character, then the encoding the
    // declaration names); null for UTF-8 or a name no codec knows.
    static QTextCodec* codecOf(const QByteArray& start, bool* known = nullptr);
    // Whether the reading stopped before the end of the file: the device
    // could not be read, or the file was cut inside a character.
    bool readFailed() const { return m_readFailed; }

private:
    enum class State {
        Text,          // characters between markup
        Reference,     // a reference in them, after "&"
        Open,          // after "<"
        Bang,          // after "<!"
        BangDash,      // after "<!-"
        CdataOpen,     // within "<![CDATA["
        Cdata,         // a CDATA section's characters
        Tag,           // a start or end tag, or other markup ended by ">"
        Comment,       // after "<!--"
        Instruction,   // after "<?"
        Doctype,       // a document type outside its internal subset
        Subset,        // its internal subset
        SubsetOpen,    // "<" in it
        SubsetBang,    // "<!" in it
        SubsetBangDash,// "<!-" in it
        SubsetComment, // a comment in it
        SubsetInstruction // an instruction in it
    };

    // Gives the reader the next piece; false when there is nothing more.
    bool handOver();
    // Reads and looks through the next piece of the device; false when
    // there is none.
    bool readPiece();
    // The decoder of a file not in UTF-8, chosen by its start.
    void chooseEncoding(const QByteArray& start);
    // Looks through a piece: what may go to the reader is put into m_out.
    void scan(const char* data, int size);
    // Ends the reading with message once what came before is given.
    void stop(const QString& message);

    QIODevice* m_device;
    QXmlStreamReader* m_reader;
    const qint64 m_maxMarkup;
    std::unique_ptr<QTextDecoder> m_decoder;
    // A first half of a surrogate pair whose second half is in the next piece.
    QString m_pendingHalf;
    bool m_readFailed = false;
    bool m_started = false;
    bool m_ended = false;
    QString m_stopMessage;
    bool m_stopped = false;

    // Bytes looked through and not yet handed over, from m_given on.
    QByteArray m_out;
    qint64 m_given = 0;

    State m_state = State::Text;
    // The length of the markup at hand, or of the text since it began or
    // was last parted.
    qint64 m_length = 0;
    // The length of the reference at hand.
    qint64 m_referenceLength = 0;
    // The last two bytes looked through (a line break or "]]" before ">" is
    // not parted).
    char m_last = 0;
    char m_beforeLast = 0;
    // Closing quote of a quoted value, 0 outside one.
    char m_quote = 0;
    // How much of an ending ("-->", "?>", "]]>", "[CDATA[") was met so far.
    int m_match = 0;
    // The bytes of a CDATA section since it or its last part began.
    qint64 m_sectionLength = 0;
};

#endif

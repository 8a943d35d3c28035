#ifndef ZENEXFEED_H
#define ZENEXFEED_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;
class QTextDecoder;

// Gives an XML reader a file in pieces, so that no text of the file is held
// whole past a bound, however long the file makes it.
//
// The reader keeps a text (the characters between two tags, or a CDATA
// section) until its end before it reports it. So each text is held back
// here until its end has been read: a text of at most maxText bytes goes
// to the reader whole; a longer one is let go the moment it passes the
// bound, its rest is passed over, and the reader finds a processing
// instruction in its place (isCutText). A long CDATA section reaches the
// reader as several sections of the same characters. Markup longer than a
// megabyte or maxText bytes (a tag, a comment, an instruction, a document
// type) ends the reading with an error, after what came before it. A file
// in another encoding than UTF-8 is handed over as UTF-8.
class ZEnexFeed
{
    Q_DECLARE_TR_FUNCTIONS(ZEnexFeed)
public:
    ZEnexFeed(QIODevice* device, QXmlStreamReader* reader, qint64 maxText);
    ~ZEnexFeed();
    ZEnexFeed(const ZEnexFeed&) = delete;
    ZEnexFeed& operator=(const ZEnexFeed&) = delete;

    // The reader's next token; while the reader asks for more of the
    // document, more of the device is handed to it.
    QXmlStreamReader::TokenType readNext();
    // Whether the reader's token stands for a text that was let go.
    static bool isCutText(const QXmlStreamReader& reader);

private:
    enum class State {
        Text,          // characters between markup (held)
        Open,          // after "<" (held: it may start a CDATA section)
        Bang,          // after "<!" (held)
        BangDash,      // after "<!-" (held)
        CdataOpen,     // within "<![CDATA[" (held)
        Cdata,         // a CDATA section's characters (held)
        Tag,           // a start or end tag, or other markup ended by ">"
        Comment,       // after "<!--"
        Instruction,   // after "<?"
        Doctype,       // a document type outside its internal subset
        Subset,        // its internal subset
        SubsetOpen,    // "<" in it
        SubsetBang,    // "<!" in it
        SubsetBangDash,// "<!-" in it
        SubsetComment, // a comment in it
        SubsetInstruction, // an instruction in it
        SkipText,      // the rest of characters let go
        SkipCdata      // the rest of a CDATA section let go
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
    // Whether the state holds its bytes back.
    bool holding() const;
    // Ends the reading with message once what came before is given.
    void stop(const QString& message);

    QIODevice* m_device;
    QXmlStreamReader* m_reader;
    const qint64 m_maxText;
    const qint64 m_maxMarkup;
    std::unique_ptr<QTextDecoder> m_decoder;
    bool m_started = false;
    bool m_ended = false;
    QString m_stopMessage;
    bool m_stopped = false;

    // Bytes looked through and not yet handed over: [m_given, m_ready)
    // may go, what follows is held back.
    QByteArray m_out;
    qint64 m_given = 0;
    qint64 m_ready = 0;

    State m_state = State::Text;
    // Where in m_out the text or markup at hand starts, and its length so far.
    qint64 m_heldFrom = 0;
    qint64 m_length = 0;
    // Closing quote of a quoted value, 0 outside one.
    char m_quote = 0;
    // How much of an ending ("-->", "?>", "]]>", "[CDATA[") was met so far.
    int m_match = 0;
    // The bytes of a CDATA section since it or its last part began.
    qint64 m_sectionLength = 0;
};

#endif

#ifndef ZPAGEDIGEST_H
#define ZPAGEDIGEST_H

#include "tolvarnotecore_global.h"

#include <QString>

#include <functional>

// The start of a page's plain text, as the whole page gives it, in time
// and memory linear in the page. Only a piece of the page that holds the
// start of its text is handed to the HTML parser, and only while that piece
// is of bounded markup and nesting (the parser's cost grows with both, its
// time with the square of the nesting); beyond those bounds the text is
// read by a plain scan of the markup.
class TOLVARNOTECORE_EXPORT ZPageDigest
{
public:
    // Tags and nesting a piece handed to the parser may hold.
    static constexpr int kMaxTags = 50000;
    static constexpr int kMaxDepth = 1000;
    // Pictures a piece handed to the parser may hold (its time grows with
    // the square of their number).
    static constexpr int kMaxPictures = 1000;
    // Characters of a piece handed to the parser.
    static constexpr int kMaxPiece = 1 << 20;

    // The first kept characters of the page's plain text.
    static QString of(const QString& page, int kept);

    // Told of every piece before the parser gets it: its tags, its deepest
    // nesting and its length. For tests.
    using ParseObserver = std::function<void(int tags, int depth, int length)>;
    static void setParseObserver(const ParseObserver& observer);

    // Told, once a page is read, how many of its characters the plain
    // scans of its markup read, every search counted: a few times the
    // page's length at most. For tests.
    using ScanObserver = std::function<void(qint64 read)>;
    static void setScanObserver(const ScanObserver& observer);
};

#endif

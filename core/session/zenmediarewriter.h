#ifndef ZENMEDIAREWRITER_H
#define ZENMEDIAREWRITER_H

#include "tolvarnotecore_global.h"

#include <QSet>
#include <QString>

// Turns the named HTML entities of a note body into characters
// (ZHtmlEntities::decodeNamed) and its en-media elements into img elements
// (src "<hash>.jpg", the hash cut to its hex digits; type and hash dropped),
// and writes the body again as ZDomWriter writes a parsed document,
// character for character, while reading it: no document tree is built and
// the decoded body is never held whole, so a body costs a few times its own
// size.
//
// It takes bodies of elements, attributes, text, CDATA sections and
// comments. An XML declaration, processing instructions, a document type,
// references to entities XML does not know or an error make it give up
// (Unsupported): the caller then goes the way of the document tree.
class TOLVARNOTECORE_EXPORT ZEnMediaRewriter
{
public:
    enum Result {
        Rewritten,
        TooDeep,    // nests deeper than maxDepth; nothing written
        Unsupported // see above; nothing written
    };

    // indent blanks per level, none below indentDepth levels of nesting (the
    // whole body is then written without indentation, as its depth is only
    // known at its end). With sources given, it receives the src of every
    // img made whose hash is a whole MD5 digest (the only names an entry
    // of the note can have); untouched unless the body was rewritten.
    static Result rewrite(const QString& text, int indentDepth, int maxDepth, QString* out,
                          QSet<QString>* sources = nullptr);
    // The src an en-media element's hash gives its img: the entry names are
    // MD5 digests, so nothing but the hash's hex digits may reach a path.
    static QString mediaSource(QString hash);
    // Whether source (as mediaSource gives it) can name an entry of a note:
    // an MD5 digest in lowercase hex followed by ".jpg".
    static bool isEntrySource(const QString& source);

private:
    static Result pass(const QString& text, int indent, int maxDepth, int* depth, QString* out,
                       QSet<QString>* sources);
};

#endif

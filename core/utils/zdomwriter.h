#ifndef ZDOMWRITER_H
#define ZDOMWRITER_H

#include "tolvarnotecore_global.h"

#include <QDomDocument>
#include <QString>

// Writes a parsed document back as text, character for character as
// QDomDocument::toString(indent) writes it, without that function's cost of
// asking a text codec about every character.
//
// It takes documents parsed without namespace processing whose encoding is
// UTF-8 (declared so, or not declared): elements, attributes, text, CDATA
// sections, comments and processing instructions. For anything else
// (a document type, entity references, namespaces, another encoding) it
// answers false and writes nothing, and the caller uses toString().
class TOLVARNOTECORE_EXPORT ZDomWriter
{
public:
    static bool write(const QDomDocument& document, int indent, QString* out);
    // Appends text to out escaped as the document writer escapes it: quotes
    // (in attributes and outside elements), tabs, line feeds and carriage
    // returns as references (whiteSpace: in attributes), carriage returns
    // alone (in text), and a ">" that would close a CDATA section.
    static void appendEscaped(QString* out, const QString& text, bool quotes, bool whiteSpace,
                              bool carriageReturns);

private:
    explicit ZDomWriter(int indent, QString* out) : m_indent(indent), m_out(out) {}
    bool writeNode(const QDomNode& node, int depth);
    bool writeElement(const QDomElement& element, int depth);
    void writeComment(const QDomNode& node, int depth);
    void writeIndent(int depth);
    void writeEscaped(const QString& text, bool quotes, bool whiteSpace, bool carriageReturns)
    {
        appendEscaped(m_out, text, quotes, whiteSpace, carriageReturns);
    }

    const int m_indent;
    QString* m_out;
};

#endif

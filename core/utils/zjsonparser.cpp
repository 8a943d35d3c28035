/*
 * Turns JSON text into a tree of QVariant values and such a tree back into UTF-8 text. Reading is
 * recursive descent over one position that the parse methods pass along by reference, each leaving
 * it behind what it consumed. The success flag is set to true by the public functions and only
 * cleared further down, so the first failure ends the whole run. Writing recurses in the same way
 * and marks a failed value with a null byte array. Both directions stop at the same nesting limit.
 */
#include "zjsonparser.h"

#include <QStringList>
#include <QtNumeric>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Deepest nesting of objects and arrays read or written. Style maps and
// other values come from synced patches: a deeper text is refused rather
// than recursed into.
const int kMaxDepth = 512;

// TokenNone stands both for the end of the text and for a character that starts no token; the
// parse methods treat the two alike, as a failure.
enum Token {
    TokenNone = 0,
    TokenCurlyOpen,
    TokenCurlyClose,
    TokenSquaredOpen,
    TokenSquaredClose,
    TokenColon,
    TokenComma,
    TokenString,
    TokenNumber,
    TokenTrue,
    TokenFalse,
    TokenNull
};

// Holds the text by reference, so the string must outlive the reader. The position is not kept
// here but in the caller's index; the only state that changes is the nesting depth.
class Reader
{
public:
    explicit Reader(const QString& text) : json(text), depth(0) {}

    // Chooses by the next token without consuming it, since strings, numbers and containers are
    // read again from their first character; only the three literals are consumed here. A JSON
    // null gives an invalid QVariant with success still true, so callers have to test success, not
    // the value.
    QVariant parseValue(int& index, bool& success)
    {
        switch (lookAhead(index)) {
        case TokenString: return parseString(index, success);
        case TokenNumber: return parseNumber(index, success);
        case TokenCurlyOpen: return parseNested(index, success, true);
        case TokenSquaredOpen: return parseNested(index, success, false);
        case TokenTrue: nextToken(index); return QVariant(true);
        case TokenFalse: nextToken(index); return QVariant(false);
        case TokenNull: nextToken(index); return QVariant();
        default: break;
        }
        success = false;
        return QVariant();
    }

private:
    QVariant parseNested(int& index, bool& success, bool object)
    {
        // The test comes before the recursion and so bounds the stack: depth is 0 at the outermost
        // container, the 512th nested one is still read and the 513th fails.
        if (depth >= kMaxDepth) {
            success = false;
            return QVariant();
        }
        ++depth;
        const QVariant value = object ? parseObject(index, success) : parseArray(index, success);
        // Reached after a failure too, because the parse methods report errors through success and
        // return normally.
        --depth;
        return value;
    }

    QVariant parseObject(int& index, bool& success)
    {
        // The map is sorted by key, so the order of the names in the text is lost.
        QVariantMap map;
        nextToken(index); // {
        for (;;) {
            const int token = lookAhead(index);
            if (token == TokenNone) {
                success = false;
                return QVariantMap();
            }
            // Commas are skipped wherever a name may stand, so a trailing one does no harm.
            if (token == TokenComma) {
                nextToken(index);
                continue;
            }
            if (token == TokenCurlyClose) {
                nextToken(index);
                return map;
            }
            const QString name = parseString(index, success).toString();
            if (!success)
                return QVariantMap();
            if (nextToken(index) != TokenColon) {
                success = false;
                return QVariantMap();
            }
            const QVariant value = parseValue(index, success);
            if (!success)
                return QVariantMap();
            // A name that occurs twice keeps its last value.
            map[name] = value;
        }
    }

    QVariant parseArray(int& index, bool& success)
    {
        QVariantList list;
        nextToken(index); // [
        for (;;) {
            const int token = lookAhead(index);
            if (token == TokenNone) {
                success = false;
                return QVariantList();
            }
            // As in objects, commas are skipped and not counted: [1,,2] gives a list of two
            // values.
            if (token == TokenComma) {
                nextToken(index);
                continue;
            }
            if (token == TokenSquaredClose) {
                nextToken(index);
                return list;
            }
            const QVariant value = parseValue(index, success);
            if (!success)
                return QVariantList();
            list.push_back(value);
        }
    }

    // Copies characters up to the closing quote and resolves escapes on the way; index ends just
    // behind that quote. Text that runs out first leaves the loop and fails below.
    QVariant parseString(int& index, bool& success)
    {
        QString s;
        eatWhitespace(index);
        ++index; // opening quote
        const int len = json.size();
        while (index < len) {
            QChar c = json.at(index++);
            if (c == QLatin1Char('"'))
                return QVariant(s);
            if (c != QLatin1Char('\\')) {
                s.append(c);
                continue;
            }
            // A backslash as the last character has nothing to escape; leaving here keeps
            // json.at() from reading past the end.
            if (index == len)
                break;
            c = json.at(index++);
            switch (c.unicode()) {
            case '"': s.append(QLatin1Char('"')); break;
            case '\\': s.append(QLatin1Char('\\')); break;
            case '/': s.append(QLatin1Char('/')); break;
            case 'b': s.append(QLatin1Char('\b')); break;
            case 'f': s.append(QLatin1Char('\f')); break;
            case 'n': s.append(QLatin1Char('\n')); break;
            case 'r': s.append(QLatin1Char('\r')); break;
            case 't': s.append(QLatin1Char('\t')); break;
            case 'u': {
                if (len - index < 4) {
                    success = false;
                    return QVariant();
                }
                bool ok = false;
                const ushort code = json.mid(index, 4).toUShort(&ok, 16);
                s.append(QChar(ok ? code : 0));
                index += 4;
                break;
            }
            default:
                // Unknown escape: both characters are dropped.
                break;
            }
        }
        success = false;
        return QVariant();
    }

    // An integer is read as a 64-bit integer, or as a double when it does
    // not fit one; a number no double holds (or no number at all) fails.
    QVariant parseNumber(int& index, bool& success)
    {
        eatWhitespace(index);
        const int last = lastIndexOfNumber(index);
        // The last index is inclusive, hence the + 1. For "12," from index 0 it is 1, two
        // characters are taken, and index moves on to the comma at 2.
        const QString number = json.mid(index, last - index + 1);
        index = last + 1;

        bool ok = false;
        // A point or exponent makes the number a double even when its value is whole: 1.0 is read
        // as a double, 1 as an integer.
        if (!number.contains(QLatin1Char('.'))
            && !number.contains(QLatin1Char('e')) && !number.contains(QLatin1Char('E'))) {
            if (number.startsWith(QLatin1Char('-'))) {
                const qlonglong v = number.toLongLong(&ok);
                if (ok)
                    return QVariant(v);
            } else {
                // Numbers without a minus sign become unsigned, so values up to
                // 18446744073709551615 stay exact. The type thus depends on the sign: 5 gives a
                // qulonglong, -5 a qlonglong.
                const qulonglong v = number.toULongLong(&ok);
                if (ok)
                    return QVariant(v);
            }
        }
        // Integers too large for 64 bits arrive here as well and may lose digits. A malformed run
        // such as 1-2 or a lone minus fails this conversion, and 1e999 is refused as out of range.
        const double v = number.toDouble(&ok);
        if (ok && qIsFinite(v))
            return QVariant(v);
        success = false;
        return QVariant();
    }

    // Gathers the run of characters that can occur in a number without checking their order; the
    // conversions in parseNumber() decide whether the run is valid.
    int lastIndexOfNumber(int index) const
    {
        static const QString numberChars = QStringLiteral("0123456789+-.eE");
        int last = index;
        for (; last < json.size(); ++last) {
            if (!numberChars.contains(json.at(last)))
                break;
        }
        return last - 1;
    }

    void eatWhitespace(int& index) const
    {
        for (; index < json.size(); ++index) {
            const QChar c = json.at(index);
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t')
                && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                break;
        }
    }

    int lookAhead(int index) const
    {
        // nextToken() moves only the index it is given and changes no member, so running it on a
        // copy leaves the reader as it was, which is what makes the const_cast hold.
        int saved = index;
        return const_cast<Reader*>(this)->nextToken(saved);
    }

    // Skips whitespace and classifies what follows. Brackets, colon, comma and the literals are
    // consumed whole, but of a string or number only the first character is, which is why their
    // parsers must start from the index before this call.
    int nextToken(int& index)
    {
        eatWhitespace(index);
        if (index == json.size())
            return TokenNone;

        const QChar c = json.at(index);
        ++index;
        switch (c.unicode()) {
        case '{': return TokenCurlyOpen;
        case '}': return TokenCurlyClose;
        case '[': return TokenSquaredOpen;
        case ']': return TokenSquaredClose;
        case ',': return TokenComma;
        case '"': return TokenString;
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
        case '-': return TokenNumber;
        case ':': return TokenColon;
        default: break;
        }
        // Steps back so that the literals are compared from their first letter, and so that index
        // stays on an unknown character.
        --index;

        const int remaining = json.size() - index;
        if (remaining >= 5 && json.midRef(index, 5) == QLatin1String("false")) {
            index += 5;
            return TokenFalse;
        }
        if (remaining >= 4 && json.midRef(index, 4) == QLatin1String("true")) {
            index += 4;
            return TokenTrue;
        }
        if (remaining >= 4 && json.midRef(index, 4) == QLatin1String("null")) {
            index += 4;
            return TokenNull;
        }
        return TokenNone;
    }

    const QString& json;
    int depth;
};

QByteArray sanitizeString(QString str)
{
    // Backslashes must be doubled first. Done later, this would also double the ones the other
    // replacements add, and a line feed would end up as an escaped backslash followed by the
    // letter n.
    str.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    str.replace(QLatin1Char('"'), QLatin1String("\\\""));
    str.replace(QLatin1Char('\b'), QLatin1String("\\b"));
    str.replace(QLatin1Char('\f'), QLatin1String("\\f"));
    str.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    str.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    str.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QByteArray("\"") + str.toUtf8() + QByteArray("\"");
}

QByteArray join(const QList<QByteArray>& list, const QByteArray& sep)
{
    QByteArray res;
    for (int i = 0; i < list.size(); ++i) {
        if (i)
            res += sep;
        res += list.at(i);
    }
    return res;
}

// depth counts the objects and arrays around data; the writer goes no
// deeper than the reader accepts.
QByteArray write(const QVariant& data, bool& success, int depth)
{
    // The counterpart of the reader's invalid QVariant for null. The text is a non-null array,
    // which matters because callers take a null one as failure.
    if (!data.isValid())
        return QByteArrayLiteral("null");

    const int type = data.userType();
    const bool nested = type == QMetaType::QVariantList || type == QMetaType::QStringList
                        || type == QMetaType::QVariantHash || type == QMetaType::QVariantMap;
    // The outermost container has depth 0, so 512 levels are written, and plain values inside the
    // last of them still pass.
    if (nested && depth >= kMaxDepth) {
        success = false;
        return QByteArray();
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QList<QByteArray> values;
        for (const QVariant& v : data.toList()) {
            const QByteArray item = write(v, success, depth + 1);
            // One item that can't be written fails the whole list, and through it everything
            // around it; nothing is left out silently.
            if (item.isNull()) {
                success = false;
                return QByteArray();
            }
            values << item;
        }
        return QByteArrayLiteral("[ ") + join(values, ", ") + QByteArrayLiteral(" ]");
    }
    if (type == QMetaType::QVariantHash || type == QMetaType::QVariantMap) {
        QList<QByteArray> pairs;
        // Shared by the hash and map branches, which differ only in their container type. It
        // returns false for a value that can't be written and leaves clearing success to the loop.
        auto addPair = [&](const QString& key, const QVariant& value) -> bool {
            const QByteArray item = write(value, success, depth + 1);
            if (item.isNull())
                return false;
            pairs << sanitizeString(key) + QByteArrayLiteral(" : ") + item;
            return true;
        };
        // Pairs from a hash come out in no fixed order, those from a map in key order.
        if (type == QMetaType::QVariantHash) {
            const QVariantHash hash = data.toHash();
            for (auto it = hash.constBegin(); it != hash.constEnd(); ++it) {
                if (!addPair(it.key(), it.value())) {
                    success = false;
                    return QByteArray();
                }
            }
        } else {
            const QVariantMap map = data.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                if (!addPair(it.key(), it.value())) {
                    success = false;
                    return QByteArray();
                }
            }
        }
        return QByteArrayLiteral("{ ") + join(pairs, ", ") + QByteArrayLiteral(" }");
    }
    // Strings have to be caught before the integer conversions below: "12" converts to a number
    // and would lose its quotes.
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return sanitizeString(data.toString());
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // 17 significant digits are enough to restore any double, so 20 lose nothing. A whole
        // value such as 5.0 prints as "5" and gets ".0" added, otherwise it would be read back as
        // an integer.
        QByteArray str = QByteArray::number(data.toDouble(), 'g', 20);
        if (!str.contains('.') && !str.contains('e'))
            str += ".0";
        return str;
    }
    // A bool converts to an integer as well, so further down it would be written as 1 or 0.
    if (type == QMetaType::Bool)
        return data.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    // Kept apart from the signed case below, whose range ends at 9223372036854775807.
    if (type == QMetaType::ULongLong)
        return QByteArray::number(data.toULongLong());
    // canConvert() speaks only for the type; a particular value may still fail to convert, so ok
    // is tested and the later branches get their turn.
    if (data.canConvert<qlonglong>()) {
        bool ok = false;
        const qlonglong v = data.toLongLong(&ok);
        if (ok)
            return QByteArray::number(v);
    }
    if (data.canConvert<long>()) {
        bool ok = false;
        const long v = long(data.toLongLong(&ok));
        if (ok)
            return QByteArray::number(qlonglong(v));
    }
    // The last resort for types that have a text form but no integer value; they come back from
    // the reader as plain strings.
    if (data.canConvert<QString>())
        return sanitizeString(data.toString());

    success = false;
    return QByteArray();
}

} // namespace

// A null string counts as no input and gives an invalid value with success true. An empty string
// that is not null goes to the reader, finds no token and fails.
QVariant ZJsonParser::parse(const QString& json, bool& success)
{
    success = true;
    if (json.isNull())
        return QVariant();
    Reader reader(json);
    int index = 0;
    return reader.parseValue(index, success);
}

// Without the flag a failure can't be told from real data: it yields an invalid value or an empty
// map or list, just as null, {} and [] do.
QVariant ZJsonParser::parse(const QString& json)
{
    bool success = true;
    return parse(json, success);
}

QByteArray ZJsonParser::serialize(const QVariant& data, bool& success)
{
    success = true;
    const QByteArray result = write(data, success, 0);
    if (!success)
        return QByteArray();
    return result;
}

// Failure still shows here as a null array, since even an empty list or string is written with its
// brackets or quotes.
QByteArray ZJsonParser::serialize(const QVariant& data)
{
    bool success = true;
    return serialize(data, success);
}

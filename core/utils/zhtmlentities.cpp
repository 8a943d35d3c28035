/*
 * Replaces named HTML entities by their characters with the help of one hash, built from four
 * tables at the first lookup. Three tables hold names alone, and a name's place in the list gives
 * its code; the fourth pairs each name with its code. decodeNamed goes from ampersand to ampersand
 * and asks character for each name. The five XML entities are in none of the tables, and that
 * alone is what leaves them as they are.
 */
#include "zhtmlentities.h"

#include <QHash>

namespace {

// ISO 8859-1 characters 160 to 255, in code order.
const char* const kLatin1[] = {
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
    "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para",
    "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc",
    "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN",
    "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave",
    "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve",
    "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml",
    "yacute", "thorn", "yuml"};

// Greek capitals from 913 and small letters from 945, in code order (930,
// the final sigma's capital slot, is empty).
const char* const kGreek[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta",
                              "Iota", "Kappa", "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho",
                              "", "Sigma", "Tau", "Upsilon", "Phi", "Chi", "Psi", "Omega"};
// Unlike the capitals this run has no gap: sigmaf fills 962, so sigma gets 963.
const char* const kGreekSmall[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta",
                                   "theta", "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron",
                                   "pi", "rho", "sigmaf", "sigma", "tau", "upsilon", "phi", "chi",
                                   "psi", "omega"};

// One ushort is enough: the largest code listed is 9830, so each entity becomes a single QChar.
struct Named {
    const char* name;
    ushort code;
};

// Special characters and symbols of HTML 4 outside the runs above.
const Named kOthers[] = {
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
    {"fnof", 402}, {"circ", 710}, {"tilde", 732}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206},
    {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217},
    {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224},
    {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230}, {"permil", 8240}, {"prime", 8242},
    {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254}, {"frasl", 8260},
    {"euro", 8364}, {"image", 8465}, {"weierp", 8472}, {"real", 8476}, {"trade", 8482},
    {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595},
    {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658},
    {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715},
    {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730},
    {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745},
    {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764}, {"cong", 8773},
    {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834},
    {"sup", 8835}, {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853},
    {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969},
    {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830}};

// Names are matched with their case, as they must be: "Dagger" is 8225 and "dagger" 8224.
const QHash<QString, QChar>& table()
{
    // A local static is set up once, at the first call, even when several threads make it
    // together.
    static const QHash<QString, QChar> entities = [] {
        QHash<QString, QChar> map;
        // The order of the names is the data here: "copy" is the tenth, so it gets 160 + 9 = 169.
        // A name added or dropped in the middle would shift all that follow.
        ushort code = 160;
        for (const char* name : kLatin1)
            map.insert(QLatin1String(name), QChar(code++));
        code = 913;
        for (const char* name : kGreek) {
            // The empty name is not stored but still uses up its code: Rho is 929, the gap 930 and
            // Sigma 931.
            if (*name)
                map.insert(QLatin1String(name), QChar(code));
            ++code;
        }
        code = 945;
        for (const char* name : kGreekSmall)
            map.insert(QLatin1String(name), QChar(code++));
        for (const Named& named : kOthers)
            map.insert(QLatin1String(named.name), QChar(named.code));
        return map;
    }();
    return entities;
}

} // namespace

QChar ZHtmlEntities::character(const QString& name)
{
    // A missing name gives a default QChar, which is the null that decodeNamed tests for.
    return table().value(name);
}

QString ZHtmlEntities::decodeNamed(const QString& text)
{
    QString result;
    // Index of the first character not yet copied to result. It stays 0 until something is
    // replaced, since each replacement moves it past a semicolon.
    int done = 0;
    // After a name that is not found the search goes on one character later, so in "&x&eacute;"
    // the text "x&eacute" fails first and the second ampersand is then decoded.
    for (int amp = text.indexOf(QLatin1Char('&')); amp >= 0; amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        // A distance of up to 10 leaves room for names of nine characters; the longest in the
        // tables, "thetasym", has eight.
        const int semicolon = text.indexOf(QLatin1Char(';'), amp + 1);
        // Entity names are short; a far semicolon belongs to something else.
        if (semicolon < 0 || semicolon - amp > 10)
            continue;
        const QChar c = character(text.mid(amp + 1, semicolon - amp - 1));
        // Nothing is copied yet: the text stays behind done and goes out with the next piece.
        // "&amp;nbsp;" therefore comes through whole, as "amp" is unknown here and "nbsp;" has no
        // ampersand of its own.
        if (c.isNull())
            continue;
        // A decoded text is never longer: room for it once, not by doubling.
        if (done == 0)
            result.reserve(text.size());
        result += text.midRef(done, amp - done);
        result += c;
        done = semicolon + 1;
        // The loop goes on behind the semicolon, so no part of a replaced entity is searched
        // again.
        amp = semicolon;
    }
    // Without a replacement the caller gets the input itself, which shares its data and costs no
    // copy.
    if (done == 0)
        return text;
    result += text.midRef(done);
    return result;
}

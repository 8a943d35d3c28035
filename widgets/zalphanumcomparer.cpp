#include "zalphanumcomparer.h"

namespace {

// Reads the run of digits of `s` that starts at `pos`; `end` receives the
// index after the run. The value wraps around like a signed 64-bit integer.
qint64 readNumber(const QString& s, int pos, int* end)
{
    quint64 value = 0;
    int i = pos;
    for (; i < s.size(); ++i) {
        const int digit = s.at(i).digitValue();
        if (digit < 0)
            break;
        value = value * 10u + quint64(digit);
    }
    *end = i;
    return qint64(value);
}

// Three-way comparison of a and b: negative, zero or positive.
int compare(const QString& a, const QString& b, int* stop)
{
    const int n = qMin(a.size(), b.size());
    int p = 0;
    while (p < n) {
        const QChar x = a.at(p);
        const QChar y = b.at(p);
        const bool xDigit = x.isDigit();
        const bool yDigit = y.isDigit();
        if (xDigit && yDigit) {
            int ea = 0;
            int eb = 0;
            const qint64 na = readNumber(a, p, &ea);
            const qint64 nb = readNumber(b, p, &eb);
            if (na != nb)
                return na < nb ? -1 : 1;
            p = qMin(ea, eb);
            continue;
        }
        if (xDigit)
            return -1;
        if (yDigit)
            return 1;
        if (x != y)
            return x.unicode() < y.unicode() ? -1 : 1;
        ++p;
    }
    *stop = p;
    return 0;
}

} // namespace

bool ZAlphanumComparer::sort(const QString& a, const QString& b, bool reverse)
{
    int p = 0;
    const int result = compare(a, b, &p);
    if (result != 0)
        return reverse ? result > 0 : result < 0;
    // Every compared position was equal: the shorter text sorts first.
    if (reverse)
        return p >= b.size() && p < a.size();
    return p < b.size();
}

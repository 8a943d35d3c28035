/*
 * Blowfish over whole byte arrays, each 8-byte block handled on its own. The key schedule is built
 * by init on the first encrypted or decrypted call and kept in the object for later ones. The
 * P-array and the S-boxes are held as big-endian bytes, which word reads as 32-bit values for the
 * rounds.
 */
#include "zblowfish.h"

#include "zblowfish_init.h"

#include <QtEndian>
#include <QtGlobal>

namespace {

inline quint32 word(const QByteArray& a, int index)
{
    return qFromBigEndian<quint32>(a.constData() + index * 4);
}

inline void setWord(QByteArray& a, int index, quint32 value)
{
    qToBigEndian<quint32>(value, a.data() + index * 4);
}

} // namespace

ZBlowfish::ZBlowfish(const QByteArray& key)
    : m_key(key), m_initialized(false), m_paddingEnabled(false)
{
}

void ZBlowfish::setPaddingEnabled(bool enabled)
{
    m_paddingEnabled = enabled;
}

bool ZBlowfish::isPaddingEnabled() const
{
    return m_paddingEnabled;
}

bool ZBlowfish::init()
{
    // An empty key would also make the modulo below divide by zero.
    if (m_key.isEmpty()) {
        qWarning("Cannot init. Key is empty.");
        return false;
    }

    m_parray = QByteArray::fromHex(bfPArrayHex);
    const QByteArray sboxes = QByteArray::fromHex(bfSBoxesHex);
    // Each S-box is 256 words of 4 bytes, 1024 bytes.
    m_sbox1 = sboxes.mid(0, 1024);
    m_sbox2 = sboxes.mid(1024, 1024);
    m_sbox3 = sboxes.mid(2048, 1024);
    m_sbox4 = sboxes.mid(3072, 1024);

    // The key repeats over the P-array: with a 3-byte key, byte 3 is XORed with key byte 0 again.
    for (int i = 0; i < m_parray.size(); ++i)
        m_parray[i] = char(m_parray.at(i) ^ m_key.at(i % m_key.size()));

    char block[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Each output block is the next input and replaces 8 table bytes at once, so later blocks are
    // encrypted with the partly replaced tables. The block carries over between calls, which makes
    // the order below, P-array first, part of the result.
    auto fill = [&](QByteArray& target) {
        for (int i = 0; i < target.size(); i += 8) {
            coreEncrypt(block);
            for (int j = 0; j < 8; ++j)
                target[i + j] = block[j];
        }
    };
    fill(m_parray);
    fill(m_sbox1);
    fill(m_sbox2);
    fill(m_sbox3);
    fill(m_sbox4);

    m_initialized = true;
    return true;
}

quint32 ZBlowfish::f(quint32 x) const
{
    const int a = (x >> 24) & 0xff;
    const int b = (x >> 16) & 0xff;
    const int c = (x >> 8) & 0xff;
    const int d = x & 0xff;
    // The additions wrap modulo 2^32, as the cipher requires.
    return ((word(m_sbox1, a) + word(m_sbox2, b)) ^ word(m_sbox3, c)) + word(m_sbox4, d);
}

void ZBlowfish::coreEncrypt(char* block)
{
    quint32 left = qFromBigEndian<quint32>(block);
    quint32 right = qFromBigEndian<quint32>(block + 4);
    for (int i = 0; i < 16; ++i) {
        left ^= word(m_parray, i);
        right ^= f(left);
        qSwap(left, right);
    }
    // Takes back the swap of the last round before the two remaining P words are applied.
    qSwap(left, right);
    right ^= word(m_parray, 16);
    left ^= word(m_parray, 17);
    qToBigEndian<quint32>(left, block);
    qToBigEndian<quint32>(right, block + 4);
}

void ZBlowfish::coreDecrypt(char* block)
{
    quint32 left = qFromBigEndian<quint32>(block);
    quint32 right = qFromBigEndian<quint32>(block + 4);
    // The same rounds with the P words in reverse, 17 down to 2, then 1 and 0.
    for (int i = 17; i > 1; --i) {
        left ^= word(m_parray, i);
        right ^= f(left);
        qSwap(left, right);
    }
    qSwap(left, right);
    right ^= word(m_parray, 1);
    left ^= word(m_parray, 0);
    qToBigEndian<quint32>(left, block);
    qToBigEndian<quint32>(right, block + 4);
}

QByteArray ZBlowfish::encrypted(const QByteArray& clearText)
{
    if (clearText.isEmpty())
        return QByteArray();

    QByteArray copy = clearText;
    if (m_paddingEnabled) {
        // Always 1 to 8 bytes: 13 bytes get three of value 3, and 16 bytes get a full block of
        // eight.
        const int n = 8 - (copy.size() % 8);
        copy.append(QByteArray(n, char(n)));
    } else if (copy.size() % 8 != 0) {
        qWarning("Cannot encrypt. Clear-text length is not a multiple of 8 and padding is not enabled.");
        return QByteArray();
    }

    if (!m_initialized && !init())
        return QByteArray();

    for (int i = 0; i < copy.size(); i += 8)
        coreEncrypt(copy.data() + i);
    return copy;
}

QByteArray ZBlowfish::decrypted(const QByteArray& cipherText)
{
    if (cipherText.isEmpty() || cipherText.size() % 8 != 0)
        return QByteArray();

    if (!m_initialized && !init())
        return QByteArray();

    QByteArray copy = cipherText;
    for (int i = 0; i < copy.size(); i += 8)
        coreDecrypt(copy.data() + i);

    if (!m_paddingEnabled)
        return copy;

    // Read as unsigned, so a byte of 0x80 or more does not turn negative.
    const int n = quint8(copy.at(copy.size() - 1));
    // Keeps the loop below from starting before the first byte.
    if (n > copy.size())
        return QByteArray();
    for (int i = copy.size() - n; i < copy.size(); ++i) {
        if (quint8(copy.at(i)) != n)
            return QByteArray();
    }
    copy.chop(n);
    return copy;
}

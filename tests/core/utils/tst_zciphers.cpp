/*
 * Checks the AES and Blowfish code against published vectors, then its behaviour at the edges:
 * unusual key lengths, padding and bad input. Each _data slot fills a table, and the slot of the
 * same name runs once per row. Most tests encrypt, compare the result with a known value or size,
 * and decrypt again, so that a mistake made alike in both directions still shows in the vector
 * tests.
 */
#include "zaes.h"
#include "zblowfish.h"

#include <QtTest>

class TestZCiphers : public QObject
{
    Q_OBJECT
private slots:
    void aesVectors_data();
    void aesVectors();
    void aesOddKeyLengthIsAes128();
    void blowfishVectors_data();
    void blowfishVectors();
    void blowfishPadding_data();
    void blowfishPadding();
    void blowfishErrors();
};

void TestZCiphers::aesVectors_data()
{
    // Keys are raw bytes here, as their size is passed on as the key length: 16, 24 or 32.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    // FIPS-197 appendix C, plaintext 00112233445566778899aabbccddeeff.
    QTest::newRow("AES-128") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                             << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("AES-192") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617")
                             << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("AES-256")
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
        << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
}

void TestZCiphers::aesVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    // One block of 16 bytes, the same for all three key sizes. It is not const because the bytes
    // are passed through non-const pointers.
    QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray out(16, 0);
    ZAES::encrypt(reinterpret_cast<unsigned char*>(plain.data()),
                  reinterpret_cast<unsigned char*>(out.data()),
                  reinterpret_cast<unsigned char*>(key.data()), uchar(key.size()));
    QCOMPARE(out.toHex(), cipher.toHex());

    // Starts from the computed output, which the check above has already matched to the vector.
    QByteArray back(16, 0);
    ZAES::decrypt(reinterpret_cast<unsigned char*>(out.data()),
                  reinterpret_cast<unsigned char*>(back.data()),
                  reinterpret_cast<unsigned char*>(key.data()), uchar(key.size()));
    QCOMPARE(back.toHex(), plain.toHex());
}

void TestZCiphers::aesOddKeyLengthIsAes128()
{
    // The key has 20 bytes, and its first 16 are the AES-128 key of aesVectors_data. Getting that
    // row's cipher text shows that the last four, 10111213, have no effect.
    QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10111213");
    QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray out(16, 0);
    ZAES::encrypt(reinterpret_cast<unsigned char*>(plain.data()),
                  reinterpret_cast<unsigned char*>(out.data()),
                  reinterpret_cast<unsigned char*>(key.data()), 20);
    QCOMPARE(out.toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

void TestZCiphers::blowfishVectors_data()
{
    // All three columns are hex text, in lower case because toHex gives lower case and the results
    // are compared with them directly.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Eric Young's published ECB test vectors.
    QTest::newRow("zeros") << QByteArray("0000000000000000") << QByteArray("0000000000000000")
                           << QByteArray("4ef997456198dd78");
    QTest::newRow("ones") << QByteArray("ffffffffffffffff") << QByteArray("ffffffffffffffff")
                          << QByteArray("51866fd5b85ecb8a");
    QTest::newRow("3000") << QByteArray("3000000000000000") << QByteArray("1000000000000001")
                          << QByteArray("7d856f9a613063f2");
    QTest::newRow("1111") << QByteArray("1111111111111111") << QByteArray("1111111111111111")
                          << QByteArray("2466dd878b963c9d");
    QTest::newRow("0123") << QByteArray("0123456789abcdef") << QByteArray("1111111111111111")
                          << QByteArray("61f9c3802281b096");
    QTest::newRow("fedc") << QByteArray("fedcba9876543210") << QByteArray("0123456789abcdef")
                          << QByteArray("0aceab0fc6a0a28d");
}

void TestZCiphers::blowfishVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    ZBlowfish bf(QByteArray::fromHex(key));
    // Padding has to be off for the vectors: with it on, the 8-byte block would encrypt to 16
    // bytes and not match.
    QVERIFY(!bf.isPaddingEnabled());
    const QByteArray out = bf.encrypted(QByteArray::fromHex(plain));
    QCOMPARE(out.toHex(), cipher);
    QCOMPARE(bf.decrypted(out).toHex(), plain);
}

void TestZCiphers::blowfishPadding_data()
{
    QTest::addColumn<QByteArray>("clear");
    // The size is the next multiple of 8 above the clear length, so 7 gives 8, 13 gives 16, and 8
    // gives 16 and not 8.
    QTest::addColumn<int>("cipherSize");
    QTest::newRow("1 byte") << QByteArray("a") << 8;
    QTest::newRow("7 bytes") << QByteArray("abcdefg") << 8;
    QTest::newRow("8 bytes get a full block") << QByteArray("abcdefgh") << 16;
    QTest::newRow("13 bytes") << QByteArray("hello, notes!") << 16;
}

void TestZCiphers::blowfishPadding()
{
    QFETCH(QByteArray, clear);
    QFETCH(int, cipherSize);
    ZBlowfish bf("a secret key");
    // Padding is a setting of the object and applies both ways: encrypted adds the bytes and
    // decrypted takes them off again.
    bf.setPaddingEnabled(true);
    QVERIFY(bf.isPaddingEnabled());
    const QByteArray cipher = bf.encrypted(clear);
    QCOMPARE(cipher.size(), cipherSize);
    QCOMPARE(bf.decrypted(cipher), clear);

    // A wrong key leaves padding that does not check out (or, rarely, a
    // different clear text) - never the original.
    ZBlowfish other("another key");
    other.setPaddingEnabled(true);
    QVERIFY(other.decrypted(cipher) != clear);
}

// Failure is reported as a null array, which isNull tells apart from a result that is merely
// empty.
void TestZCiphers::blowfishErrors()
{
    ZBlowfish noPad("key");
    // Has to come before the call that warns; the test fails if the announced message does not
    // arrive. Five bytes without padding set it off.
    QTest::ignoreMessage(QtWarningMsg,
                         "Cannot encrypt. Clear-text length is not a multiple of 8 and padding is not enabled.");
    QVERIFY(noPad.encrypted("12345").isNull());
    QVERIFY(noPad.encrypted(QByteArray()).isNull());
    // 12 bytes are one and a half blocks, so there is nothing whole to decrypt.
    QVERIFY(noPad.decrypted(QByteArray(12, 'x')).isNull());
    QVERIFY(noPad.decrypted(QByteArray()).isNull());

    // Braces are needed: with round brackets this line would declare a function instead of an
    // object.
    ZBlowfish emptyKey{QByteArray()};
    // Announced after the object is built, so the warning is expected from encrypted and not from
    // the constructor. The text has 8 bytes, which leaves the empty key as the only reason to
    // fail.
    QTest::ignoreMessage(QtWarningMsg, "Cannot init. Key is empty.");
    QVERIFY(emptyKey.encrypted("12345678").isNull());

    // Padding check on decryption: a block whose last byte does not describe
    // valid padding gives a null result; a last byte of 0 removes nothing.
    ZBlowfish raw("key");
    ZBlowfish padded("key");
    padded.setPaddingEnabled(true);
    // A last byte of 3 claims three padding bytes of value 3, but the two before it are '6' and
    // '7'.
    const QByteArray badPad = raw.encrypted(QByteArray("1234567\x03", 8));
    QVERIFY(padded.decrypted(badPad).isNull());
    // 9 is more than the 8 bytes there are, so it cannot be a padding length.
    const QByteArray tooLong = raw.encrypted(QByteArray("1234567\x09", 8));
    QVERIFY(padded.decrypted(tooLong).isNull());
    // The explicit size keeps the closing zero byte, which would otherwise end the string after 7
    // characters. All 8 bytes come back.
    const QByteArray zero = raw.encrypted(QByteArray("1234567\x00", 8));
    QCOMPARE(padded.decrypted(zero), QByteArray("1234567\x00", 8));
}

QTEST_GUILESS_MAIN(TestZCiphers)
#include "tst_zciphers.moc"

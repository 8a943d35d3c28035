#ifndef ZBLOWFISH_H
#define ZBLOWFISH_H

#include "tolvarnotecore_global.h"

#include <QByteArray>

// Blowfish in ECB mode over byte arrays, with optional PKCS#5 padding.
// Failures give a null QByteArray.
class TOLVARNOTECORE_EXPORT ZBlowfish
{
public:
    explicit ZBlowfish(const QByteArray& key);

    void setPaddingEnabled(bool enabled);
    bool isPaddingEnabled() const;

    QByteArray encrypted(const QByteArray& clearText);
    QByteArray decrypted(const QByteArray& cipherText);

private:
    bool init();
    void coreEncrypt(char* block);
    void coreDecrypt(char* block);
    quint32 f(quint32 x) const;

    QByteArray m_key;
    bool m_initialized;
    bool m_paddingEnabled;
    QByteArray m_parray;
    QByteArray m_sbox1;
    QByteArray m_sbox2;
    QByteArray m_sbox3;
    QByteArray m_sbox4;
};

#endif

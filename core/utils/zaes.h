#ifndef ZAES_H
#define ZAES_H

#include "tolvarnotecore_global.h"

// AES (FIPS-197) on one 16-byte block. keyLen 24 selects AES-192, 32 AES-256,
// anything else AES-128 on the first 16 key bytes. No chaining, no padding.
// Not reentrant: the key schedule and state are process-wide.
class TOLVARNOTECORE_EXPORT ZAES
{
public:
    static void encrypt(unsigned char* input, unsigned char* output,
                        unsigned char* key, unsigned char keyLen);
    static void decrypt(unsigned char* input, unsigned char* output,
                        unsigned char* key, unsigned char keyLen);
};

#endif

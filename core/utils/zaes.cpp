/*
 * Encrypts or decrypts one 16-byte block with AES, computing its tables from small GF(2^8)
 * helpers. Both entry points make sure the tables exist, set the key size, expand the key and load
 * the state, then run the rounds in place and store the result. Tables, sizes, key schedule and
 * state are variables shared by the helpers, so the order counts: keyExpansion reads Nk, Nr and
 * sbox, and the rounds read roundKey.
 */
#include "zaes.h"

#include <cstring>

namespace {

typedef unsigned char u8;

int Nk = 4;
int Nr = 10;
// Room for the longest schedule: AES-256 has 15 round keys of 16 bytes, 240 in all.
u8 roundKey[240];
u8 state[4][4];

u8 sbox[256];
u8 rsbox[256];
u8 rcon[15];
bool tablesReady = false;

// Doubles x in GF(2^8): a bit shifted out at the top is folded back with 0x1b, so 0x80 gives 0x1b.
u8 xtime(u8 x)
{
    return u8((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add product: a is doubled for each bit of b and XORed in where that bit is set, so b =
// 3 gives a ^ xtime(a).
u8 mul(u8 a, u8 b)
{
    u8 r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

// The S-box is the multiplicative inverse in GF(2^8) followed by the affine
// transformation of the standard; building it avoids a hand-typed table.
void buildTables()
{
    if (tablesReady)
        return;
    for (int i = 0; i < 256; ++i) {
        // Zero has no inverse and keeps 0, so sbox[0] becomes 0x63.
        u8 inv = 0;
        if (i) {
            for (int j = 1; j < 256; ++j) {
                if (mul(u8(i), u8(j)) == 1) {
                    inv = u8(j);
                    break;
                }
            }
        }
        u8 s = inv;
        u8 x = inv;
        // XORs in the inverse rotated left by 1 to 4 bits. For i = 1 that gives 0x1f, and 0x63
        // then turns it into 0x7c.
        for (int k = 0; k < 4; ++k) {
            x = u8((x << 1) | (x >> 7));
            s ^= x;
        }
        s ^= 0x63;
        sbox[i] = s;
        rsbox[s] = u8(i);
    }
    u8 c = 0x8d; // so that rcon[1] == 0x01
    for (int i = 0; i < 15; ++i) {
        rcon[i] = c;
        c = xtime(c);
    }
    tablesReady = true;
}

void setKeyLength(unsigned char keyLen)
{
    if (keyLen == 24) {
        Nk = 6;
        Nr = 12;
    } else if (keyLen == 32) {
        Nk = 8;
        Nr = 14;
    } else {
        Nk = 4;
        Nr = 10;
    }
}

void keyExpansion(const u8* key)
{
    u8 temp[4];
    for (int i = 0; i < Nk; ++i) {
        for (int j = 0; j < 4; ++j)
            roundKey[i * 4 + j] = key[i * 4 + j];
    }
    for (int i = Nk; i < 4 * (Nr + 1); ++i) {
        for (int j = 0; j < 4; ++j)
            temp[j] = roundKey[(i - 1) * 4 + j];
        if (i % Nk == 0) {
            // Saved because temp[0] is overwritten before the rotation needs it for temp[3].
            const u8 t = temp[0];
            temp[0] = u8(sbox[temp[1]] ^ rcon[i / Nk]);
            temp[1] = sbox[temp[2]];
            temp[2] = sbox[temp[3]];
            temp[3] = sbox[t];
        } else if (Nk > 6 && i % Nk == 4) {
            for (int j = 0; j < 4; ++j)
                temp[j] = sbox[temp[j]];
        }
        for (int j = 0; j < 4; ++j)
            roundKey[i * 4 + j] = roundKey[(i - Nk) * 4 + j] ^ temp[j];
    }
}

void addRoundKey(int round)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            state[r][c] ^= roundKey[round * 16 + c * 4 + r];
}

void subBytes(const u8* box)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            state[r][c] = box[state[r][c]];
}

void shiftRows(bool inverse)
{
    for (int r = 1; r < 4; ++r) {
        u8 row[4];
        for (int c = 0; c < 4; ++c)
            row[c] = state[r][c];
        for (int c = 0; c < 4; ++c) {
            if (inverse)
                state[r][(c + r) % 4] = row[c];
            else
                state[r][c] = row[(c + r) % 4];
        }
    }
}

void mixColumns(bool inverse)
{
    const u8 m[2][4] = {{2, 3, 1, 1}, {14, 11, 13, 9}};
    const u8* k = m[inverse ? 1 : 0];
    for (int c = 0; c < 4; ++c) {
        u8 col[4];
        for (int r = 0; r < 4; ++r)
            col[r] = state[r][c];
        for (int r = 0; r < 4; ++r) {
            state[r][c] = u8(mul(col[r], k[0]) ^ mul(col[(r + 1) % 4], k[1])
                             ^ mul(col[(r + 2) % 4], k[2]) ^ mul(col[(r + 3) % 4], k[3]));
        }
    }
}

void loadState(const u8* in)
{
    // Filled column by column: input byte 5 lands in row 1, column 1. addRoundKey and storeState
    // use the same order.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            state[r][c] = in[r + 4 * c];
}

void storeState(u8* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[r + 4 * c] = state[r][c];
}

} // namespace

void ZAES::encrypt(unsigned char* input, unsigned char* output,
                   unsigned char* key, unsigned char keyLen)
{
    buildTables();
    setKeyLength(keyLen);
    keyExpansion(key);
    loadState(input);
    addRoundKey(0);
    for (int round = 1; round < Nr; ++round) {
        subBytes(sbox);
        shiftRows(false);
        mixColumns(false);
        addRoundKey(round);
    }
    // The last round has no mixColumns, so it stands outside the loop.
    subBytes(sbox);
    shiftRows(false);
    addRoundKey(Nr);
    storeState(output);
}

void ZAES::decrypt(unsigned char* input, unsigned char* output,
                   unsigned char* key, unsigned char keyLen)
{
    buildTables();
    setKeyLength(keyLen);
    keyExpansion(key);
    loadState(input);
    addRoundKey(Nr);
    // Runs encrypt's steps backwards. The round key comes off before the columns are unmixed,
    // because encrypt added it after mixing them.
    for (int round = Nr - 1; round > 0; --round) {
        shiftRows(true);
        subBytes(rsbox);
        addRoundKey(round);
        mixColumns(true);
    }
    shiftRows(true);
    subBytes(rsbox);
    addRoundKey(0);
    storeState(output);
}

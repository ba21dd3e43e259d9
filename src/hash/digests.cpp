/*
 * Hashes bytes that arrive in pieces of any length, so a caller never needs them all in memory at
 * once. DigestStream hands each piece to Crc32, Md5 and Sha1 in turn, and its Finish gathers their
 * results. In the code used without libmd, MD5 and SHA-1 share the block handling: AddToBlocks
 * cuts the input into 64-byte blocks, Pad closes the message, and each hash passes in its own
 * block function, which updates the object's state. Pieces must come in message order, and Finish
 * comes once, after the last of them.
 */
#include "digests.h"

#include <cstring>

#if DORVAK_WITH_ZLIB
#include <zlib.h>
#endif

namespace dorvak {

namespace {

#if !DORVAK_WITH_LIBMD
// `bits` must be 1 to 31: with 0 the right shift would be by 32, which C++ leaves undefined. The
// calls here pass 1 to 30.
uint32_t RotateLeft(uint32_t value, int bits) { return value << bits | value >> (32 - bits); }

// The casts come before the shifts because a byte promotes to int, and 0x80 << 24 does not fit in
// one. Bytes 01 02 03 04 give 0x01020304 here and 0x04030201 in LoadLittleEndian.
uint32_t LoadBigEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t LoadLittleEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Feeds `bytes` to a hash of 64-byte blocks: whole blocks go to `compress`,
// what is left waits in `block` for the next piece.
template <typename Compress>
void AddToBlocks(uint64_t& length, unsigned char (&block)[64], const unsigned char* bytes, size_t count,
                 Compress compress) {
    // The fill of `block` is not stored but follows from `length`, so it must be taken before
    // `length` grows. With 70 bytes already fed, 6 wait; a piece of 100 gives 58 to complete the
    // block, and the other 42 wait.
    size_t waiting = static_cast<size_t>(length % 64);
    length += count;
    if (waiting > 0) {
        const size_t take = count < 64 - waiting ? count : 64 - waiting;
        std::memcpy(block + waiting, bytes, take);
        bytes += take;
        count -= take;
        waiting += take;
        if (waiting < 64) {
            return;
        }
        compress(block);
    }
    // Whole blocks are hashed straight from the caller's memory, without a copy through `block`.
    for (; count >= 64; bytes += 64, count -= 64) {
        compress(bytes);
    }
    // Nothing waits in `block` by now, so the rest, 0 to 63 bytes, goes to its start, where the
    // next call expects it.
    std::memcpy(block, bytes, count);
}

// The padding both hashes end with: 0x80, zeros, and the length in bits in
// the last 8 bytes, big-endian for SHA-1 and little-endian for MD5.
template <typename Compress>
void Pad(uint64_t length, unsigned char (&block)[64], bool bigEndian, Compress compress) {
    size_t waiting = static_cast<size_t>(length % 64);
    // At most 63 bytes wait, so there is always room for this one.
    block[waiting++] = 0x80;
    // The length needs bytes 56 to 63. With 55 bytes waiting, 0x80 makes 56 and one block is
    // enough; with 56 it makes 57, so this block is filled with zeros and hashed, and the length
    // goes into a second one.
    if (waiting > 56) {
        std::memset(block + waiting, 0, 64 - waiting);
        compress(block);
        waiting = 0;
    }
    std::memset(block + waiting, 0, 56 - waiting);
    const uint64_t bits = length * 8;
    for (int i = 0; i < 8; ++i) {
        // Byte i of the count, lowest first, goes to 63 - i or 56 + i. A 3-byte message has 24
        // bits: 0x18 lands in block[63] for SHA-1 and in block[56] for MD5.
        block[bigEndian ? 63 - i : 56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    compress(block);
}

// One block of SHA-1 (FIPS 180-4, 6.1.2).
void Sha1Block(uint32_t (&h)[5], const unsigned char* block) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        w[t] = LoadBigEndian(block + 4 * t);
    }
    for (int t = 16; t < 80; ++t) {
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
        const uint32_t f = t < 20 ? (b & c) | (~b & d) : t < 40 ? b ^ c ^ d : t < 60 ? (b & c) | (b & d) | (c & d) : b ^ c ^ d;
        const uint32_t k = t < 20 ? 0x5A827999u : t < 40 ? 0x6ED9EBA1u : t < 60 ? 0x8F1BBCDCu : 0xCA62C1D6u;
        const uint32_t next = RotateLeft(a, 5) + f + e + k + w[t];
        // The variables move along from the last to the first, so that each is read before it is
        // overwritten.
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

// One block of MD5 (RFC 1321, 3.4).
void Md5Block(uint32_t (&h)[4], const unsigned char* block) {
    static const uint32_t kSines[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    // Four rotations a round, used in turn: step 21 is in round 1 and takes entry 1 * 4 + 1, which
    // is 9.
    static const int kShifts[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = LoadLittleEndian(block + 4 * i);
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        const uint32_t f = round == 0 ? (b & c) | (~b & d) : round == 1 ? (d & b) | (~d & c) : round == 2 ? b ^ c ^ d : c ^ (b | ~d);
        // Each round reads all 16 words once, in its own order: step 17 takes word (5 * 17 + 1) %
        // 16 = 6.
        const int g = round == 0 ? i : round == 1 ? (5 * i + 1) % 16 : round == 2 ? (3 * i + 5) % 16 : (7 * i) % 16;
        const uint32_t next = b + RotateLeft(a + f + kSines[i] + m[g], kShifts[round * 4 + i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}
#endif

}  // namespace

#if DORVAK_WITH_LIBMD
Sha1::Sha1() { SHA1Init(&context); }
void Sha1::Add(const unsigned char* bytes, size_t length) { SHA1Update(&context, bytes, length); }
void Sha1::Finish(unsigned char (&digest)[kSha1Size]) { SHA1Final(digest, &context); }

Md5::Md5() { MD5Init(&context); }
void Md5::Add(const unsigned char* bytes, size_t length) { MD5Update(&context, bytes, length); }
void Md5::Finish(unsigned char (&digest)[kMd5Size]) { MD5Final(digest, &context); }
#else
Sha1::Sha1() : state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}, length(0), block() {}

void Sha1::Add(const unsigned char* bytes, size_t count) {
    AddToBlocks(length, block, bytes, count, [this](const unsigned char* b) { Sha1Block(state, b); });
}

// Padding goes through `state` and nothing resets it, so the object can't take more bytes or be
// finished again. Each state word is written highest byte first: digest[5] is state[1] >> 16.
void Sha1::Finish(unsigned char (&digest)[kSha1Size]) {
    Pad(length, block, true, [this](const unsigned char* b) { Sha1Block(state, b); });
    for (int i = 0; i < kSha1Size; ++i) {
        digest[i] = static_cast<unsigned char>(state[i / 4] >> (24 - 8 * (i % 4)));
    }
}

Md5::Md5() : state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u}, length(0), block() {}

void Md5::Add(const unsigned char* bytes, size_t count) {
    AddToBlocks(length, block, bytes, count, [this](const unsigned char* b) { Md5Block(state, b); });
}

// As in Sha1, this uses the object up. The words are written lowest byte first: digest[5] is
// state[1] >> 8.
void Md5::Finish(unsigned char (&digest)[kMd5Size]) {
    Pad(length, block, false, [this](const unsigned char* b) { Md5Block(state, b); });
    for (int i = 0; i < kMd5Size; ++i) {
        digest[i] = static_cast<unsigned char>(state[i / 4] >> (8 * (i % 4)));
    }
}
#endif

uint32_t Crc32(uint32_t crc, const unsigned char* bytes, size_t length) {
#if DORVAK_WITH_ZLIB
    // zlib takes at most 4 GiB a call where its length is 32 bits.
    while (length > 0) {
        const uInt piece = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = static_cast<uint32_t>(crc32(crc, bytes, piece));
        bytes += piece;
        length -= piece;
    }
    return crc;
#else
    // The reflected CRC-32 of ISO-HDLC (polynomial 0xEDB88320), a table of
    // the 256 byte values made on first use.
    static uint32_t table[256];
    // Entry 1 is non-zero once the table is made; entry 0 is zero even then, so it could not serve
    // as the mark.
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
    }
    // The inversion here undoes the one at the return of the call before, which is what lets a CRC
    // continue over pieces. With no bytes the two cancel and `crc` comes back unchanged.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
#endif
}

void DigestStream::Add(const unsigned char* bytes, size_t length) {
    size += length;
    crc = Crc32(crc, bytes, length);
    md5.Add(bytes, length);
    sha1.Add(bytes, length);
}

// Size and CRC are already final after each Add; only MD5 and SHA-1 still need their padding,
// which is why this can be called just once.
Digests DigestStream::Finish() {
    Digests digests = {size, crc, {}, {}};
    md5.Finish(digests.md5);
    sha1.Finish(digests.sha1);
    return digests;
}

// `text` needs room for 2 * length + 1 characters. The high half of a byte comes first: 0xA7 gives
// "a7".
void HexDigits(const unsigned char* bytes, int length, char* text) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < length; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    text[2 * length] = '\0';
}

}  // namespace dorvak

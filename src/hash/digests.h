// Digests: the hashes a collector checks a disk against (CRC32, MD5 and
// SHA-1, as the software lists give them), fed a piece at a time.
//
// Where the toolchain has them, the hashes are the libraries' own (zlib's
// crc32, libmd's MD5 and SHA-1), linked in so that the programs still need
// nothing but the C library; elsewhere (the page, the Windows build) they are
// this file's own code, checked against the standards' test vectors. Every
// build gives the same hashes.
#pragma once

#include <cstddef>
#include <cstdint>

// The build says which libraries it links; without a word, none.
#ifndef DORVAK_WITH_ZLIB
#define DORVAK_WITH_ZLIB 0
#endif
#ifndef DORVAK_WITH_LIBMD
#define DORVAK_WITH_LIBMD 0
#endif

#if DORVAK_WITH_LIBMD
#include <md5.h>
#include <sha1.h>
#endif

namespace dorvak {

constexpr int kMd5Size = 16;
constexpr int kSha1Size = 20;

// SHA-1 alone, fed a piece at a time.
class Sha1 {
public:
    Sha1();
    void Add(const unsigned char* bytes, size_t length);
    void Finish(unsigned char (&digest)[kSha1Size]);

private:
#if DORVAK_WITH_LIBMD
    SHA1_CTX context;
#else
    uint32_t state[5];
    uint64_t length;
    unsigned char block[64];
#endif
};

// MD5 alone, fed a piece at a time.
class Md5 {
public:
    Md5();
    void Add(const unsigned char* bytes, size_t length);
    void Finish(unsigned char (&digest)[kMd5Size]);

private:
#if DORVAK_WITH_LIBMD
    MD5_CTX context;
#else
    uint32_t state[4];
    uint64_t length;
    unsigned char block[64];
#endif
};

// The CRC-32 of `length` bytes that follow those `crc` is the CRC-32 of (0
// for none), as zlib's crc32 gives it.
uint32_t Crc32(uint32_t crc, const unsigned char* bytes, size_t length);

// What a collector checks: the three hashes of the same bytes.
struct Digests {
    uint64_t size;
    uint32_t crc32;
    unsigned char md5[kMd5Size];
    unsigned char sha1[kSha1Size];
};

// The three hashes of bytes fed a piece at a time.
class DigestStream {
public:
    DigestStream() = default;
    void Add(const unsigned char* bytes, size_t length);
    Digests Finish();

private:
    uint64_t size = 0;
    uint32_t crc = 0;
    Md5 md5;
    Sha1 sha1;
};

// Writes `length` bytes as lower-case hex, and a NUL, to `text`.
void HexDigits(const unsigned char* bytes, int length, char* text);

}  // namespace dorvak

// The hashes against the standards' test vectors (RFC 1321 for MD5, FIPS 180
// for SHA-1, the check value of CRC-32), whole and fed in pieces of every
// size. The suite runs twice: against the libraries the build links and
// against the project's own code, which the page and the Windows build use.
#include "digests.h"

#include <gtest/gtest.h>

#include <string>

using namespace dorvak;

namespace {

struct Vector {
    std::string input;
    const char* md5;
    const char* sha1;
    uint32_t crc32;
};

std::string Hex(const unsigned char* bytes, int length) {
    char text[2 * kSha1Size + 1];
    HexDigits(bytes, length, text);
    return text;
}

// The digests of `input` fed in pieces of `piece` bytes.
Digests InPieces(const std::string& input, size_t piece) {
    DigestStream stream;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (size_t at = 0; at < input.size(); at += piece) {
        stream.Add(bytes + at, std::min(piece, input.size() - at));
    }
    return stream.Finish();
}

TEST(Digests, TheStandardsTestVectors) {
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", 0},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8", 0xe8b7be43},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", 0x352441c2},
        {"123456789", "25f9e794323b453885f5181f1b624d0b", "f7c3bc1d808e04732adf679965ccc34ca7ae3441", 0xcbf43926},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3", 0x20159d7f},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1", 0x171a3f5f},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732", 0x7ca94a72},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         0xdc25bfbc},
    };
    for (const Vector& v : vectors) {
        const std::string what = v.input.substr(0, 20) + " (" + std::to_string(v.input.size()) + " bytes)";
        for (size_t piece : {size_t{1}, size_t{3}, size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}, size_t{1000000}}) {
            const Digests d = InPieces(v.input, piece);
            EXPECT_EQ(Hex(d.md5, kMd5Size), v.md5) << what << " in pieces of " << piece;
            EXPECT_EQ(Hex(d.sha1, kSha1Size), v.sha1) << what << " in pieces of " << piece;
            EXPECT_EQ(d.crc32, v.crc32) << what << " in pieces of " << piece;
            EXPECT_EQ(d.size, v.input.size()) << what;
        }
    }
}

}  // namespace

// The hashes against the standards' test vectors (RFC 1321 for MD5, FIPS 180
// for SHA-1, the check value of CRC-32), whole and fed in pieces of every
// size. The suite runs twice: against the libraries the build links and
// against the project's own code, which the page and the Windows build use.
#include "digests.h"

#include <gtest/gtest.h>

#include <string>

using namespace dorvak;

namespace {

// Checks MD5, SHA-1, CRC-32 and the byte count by comparing computed digests with tables of known
// answers. Each test takes an input, has InPieces cut it up and feed it to a new DigestStream, and
// turns the two binary digests into text with Hex so that they can be compared with the table's
// strings. The expected values do not depend on the piece size, so one row serves several ways of
// feeding the same bytes. No state passes from one run to the next, and every failure message
// names the input.
struct Vector {
    std::string input;
    const char* md5;
    const char* sha1;
    uint32_t crc32;
};

// The result must be a std::string: EXPECT_EQ against a const char* then compares characters,
// where two plain char pointers would compare addresses. The tables hold lower-case digits, and
// the comparison is exact.
std::string Hex(const unsigned char* bytes, int length) {
    // Sized for SHA-1, the longer digest: 40 digits and a NUL. An MD5 digest takes 33 of these 41
    // chars. A length above kSha1Size would not fit.
    char text[2 * kSha1Size + 1];
    HexDigits(bytes, length, text);
    // The string is built up to the first NUL, so it relies on HexDigits ending its digits with
    // one.
    return text;
}

// The digests of `input` fed in pieces of `piece` bytes.
Digests InPieces(const std::string& input, size_t piece) {
    // A new stream for each call, so no digest carries bytes over from an earlier piece size.
    DigestStream stream;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    // The piece must not be 0, or the position would never advance. Empty input skips the loop, so
    // Finish is then reached without a single Add.
    for (size_t at = 0; at < input.size(); at += piece) {
        // The last piece is cut to what is left: 80 bytes in pieces of 55 go in as 55 and then 25.
        // A piece longer than the input passes it whole in one call.
        stream.Add(bytes + at, std::min(piece, input.size() - at));
    }
    // Finish has to follow the last Add, because MD5 and SHA-1 both end with padding that holds
    // the total length.
    return stream.Finish();
}

// Runs every vector through every piece size. The inputs reach from no bytes at all to a million,
// and include one of 56 bytes, whose padding no longer fits in its only block and spills into a
// second.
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
        // The label keeps the first 20 characters and gives the length, so a failure on the
        // million-byte input does not print all of it.
        const std::string what = v.input.substr(0, 20) + " (" + std::to_string(v.input.size()) + " bytes)";
        // The sizes lie around the 64-byte block: 63, 64 and 65 end just before, on and just after
        // its edge, and 55 and 56 lie on either side of the last place where the length still
        // fits. Pieces of 3 drift across the edge, as 64 is not a multiple of 3. The largest
        // passes each input whole. The list needs one common type, hence size_t on each number.
        for (size_t piece : {size_t{1}, size_t{3}, size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}, size_t{1000000}}) {
            const Digests d = InPieces(v.input, piece);
            EXPECT_EQ(Hex(d.md5, kMd5Size), v.md5) << what << " in pieces of " << piece;
            EXPECT_EQ(Hex(d.sha1, kSha1Size), v.sha1) << what << " in pieces of " << piece;
            EXPECT_EQ(d.crc32, v.crc32) << what << " in pieces of " << piece;
            // The stream's own count must equal the sum of the pieces, whichever way they were
            // cut.
            EXPECT_EQ(d.size, v.input.size()) << what;
        }
    }
}

// Inputs of every length mod 64, 64 to 127 bytes of (7 i + 3) mod 251, so
// that the padding of the last block is checked wherever the data ends in
// it (55 bytes mod 64 is where the length just fits), hashed by Python's
// hashlib and zlib.
TEST(Digests, EveryLengthModuloABlock) {
    // A row stores a length instead of its input, because every input is a prefix of the same byte
    // sequence.
    struct Known {
        size_t length;
        const char* md5;
        const char* sha1;
        uint32_t crc32;
    };
    // One row for each remainder mod 64. With 119 bytes, 64 + 55 + 1 + 8 = 128, so the padding
    // ends exactly with the second block; 120 bytes need a third.
    const Known known[] = {
        {64, "7a0cbe2eab91195c56eae7f83588d243", "24d0ab86ac7542b26241687c97b79ae2cc22ac90", 0x4b082b09},
        {65, "940b4e909b09d4828b0eebe642613192", "f71ba60012ec8015b3d5ba56798c4ff43aeb8beb", 0x3e2a1580},
        {66, "2b8ab982aac1a1fd71728f34c7330b79", "77549a2233d53939906b59083daa53a9a7a7ef63", 0x345f9999},
        {67, "be851796199a81007b00b1a09190ca13", "ab3ac4e7352bceabe4ba3ca1b2b3c25022647107", 0x3455ec15},
        {68, "8eeac371039a92d2c4805f26c04e96c3", "c92e42b86f21d2d81ed2f4953ac96f88a67374a0", 0x4789f0e3},
        {69, "80a4f554f96ab4ea8dc0eca5f0d5f6e1", "495318b66901b0f3a791cf22e35e5c3f20ee4fdf", 0x4c21f3de},
        {70, "dc4b41de51dff1b83e0435346cf8dd4d", "c9cd4d64b7e9e8a552c33b8890eeaeb3829bd621", 0x84fd0a5d},
        {71, "96bcee658a5806382469fb9229da171d", "3258622d4769ac2d8eb0904fd9997131301b499a", 0x94efacfe},
        {72, "62a483f1969d96679b2123b8e4295cc1", "9953586a86ee2c6494d8ac738a58f767c36a27f6", 0x4cf29582},
        {73, "09ea87b4311ce9066eb0a398f9cc9bb0", "c92df356126a67f9ef746e716760dab91a11fdb2", 0xa1920b9b},
        {74, "626bff30e30454e1052ad7d557789fed", "41738f333ad5479b5ba6380e85391f2190119057", 0xbcc87b61},
        {75, "9ebcd774008c934802536b4dca03bb18", "80ad557fe52539fecf071547c31ab25cf8c94ec5", 0x6cb537e6},
        {76, "100e307134221db4dea8d71a1a69145f", "794e7c10ea1b919c1cc535bdf14c9a1b6085bd3e", 0x6665e48d},
        {77, "6012a0a97a29927d1c955ef41b801618", "629733bb42fe2cff5167ee459807a6d60e699a08", 0x0d0465aa},
        {78, "79f61dddc6c7e18c57ab3b8957a4a012", "d51e1aab523e8c50f4a089ca7dc3814edd1e9f48", 0xd1b909e4},
        {79, "84c42d50e90188cae25965cc9e3984ca", "139b311b2d88655af763d10862d9298eb86e675e", 0xde654dbc},
        {80, "a6206621ea7078515747454797d11e51", "27c77cbff7d621ce41a8840a4ebe5ec8a8f8ce10", 0xdfb1e0fe},
        {81, "d5868ff7f52321414d0c539969a0faa6", "b976e601110512f9af459cc61638a5d4aebb72b3", 0xd0b0cd67},
        {82, "188d18cffaeb4d895bbc89a51789a93d", "59dafe7e8b230632448ec132604210a9d0fa6137", 0x70b52e32},
        {83, "d4afc4cdbeb60319052f2092363ac021", "92a1091b440e1d60a4f3cad84a323ac07bed355f", 0xfbab933b},
        {84, "2f578c9ca0c18deb582562a26848523d", "2d2c38a249019169d6e6369bdbfc7666746a2a58", 0xe6979de2},
        {85, "a930ee9c616248d90a4f69586411c058", "655d13845edb7d8e2a5650cd0722b18d96cd75cc", 0x8e571214},
        {86, "fe0cd07c36209b8aaa773bd853b65d3b", "14ae842975cca58f59dfa0950c61be4e90b986ca", 0x85e40dba},
        {87, "7b9ee703ec215c11a9f92dd76d3ccb40", "33031b1d0f244b8b985781b5681a03d196f82adc", 0x2ae5a5e9},
        {88, "8a1b93a6b41ee99d11840b11adf4ea82", "d4b5af400813a7f765b2d6519f41546c36fd3807", 0xa1f41cab},
        {89, "0c2da3498ee1e2a4acc05e38b4149881", "e5ea72896ab0a8f4b5c2ccb99b0eff8e4e5528e2", 0xb3c8e442},
        {90, "8cb96dcd897227a8eaa5ef47f6724114", "27e5f34f8439f97411c387bd8fed160272c276d8", 0x13d03ac2},
        {91, "0f6e7960a1d55728117ce8fe1943cb65", "e7e5adf1462283724bf68b205290d13b77cdb827", 0xd3ca4eb1},
        {92, "d9e71895a71df0d353a31d20364a20bd", "2798356689c06943e35b6ae40ebd3c605bd19db7", 0x63dacce7},
        {93, "c2f751ad0a9e24b39ee2df36c58ffbcc", "311975458237e1a84dd1b465b03d087ac99504e2", 0x6b07e148},
        {94, "aad2825ecd57aadcdd2073fdd5d4a6cf", "4efb4f8c75f7698abe9e332be4e1cc39b2cc6b23", 0x54ba3ab8},
        {95, "b2d689d6072bde7aa564abbf11acebbd", "2169b2c1f1f414f0b596eb6d9997762c8ef01024", 0x775ce0dc},
        {96, "f4564c82a6f17d7e7ac880a5e7b85e6d", "69782be8683f95f58fa428b7cb8ef8964353a725", 0x62a52b4f},
        {97, "7fe805e98c372a02cb834745f1f974f9", "0eceb87704035549eae51dca37303c3dbc0b2c1f", 0x9c64c9f2},
        {98, "7837cfd4accd3ff70847b462919f0fbe", "be6c629e2f1de6377865bcdeac7b425cea2c129d", 0x4d216fe1},
        {99, "bdc75c4aeff89c53e7368579e25faad4", "7db57c3c67ebbae55a5924b1c27f521db5de1952", 0x59f17608},
        {100, "23f04714b3d05589eeb0858b7c1a6d8f", "370e9ef830a8fc98c17e02798843ec071fa7c309", 0xa9ea3555},
        {101, "1ba9feb392bcda9be7185ca23b186437", "af1788601599d27f599acdcec5c657237ad5bc42", 0x2b12dad7},
        {102, "9af87118220c6e1e2d970520e7d063e7", "8c8df96052e624ea49b12ee543140743027d3dad", 0x4c4d68f4},
        {103, "b9f880fd9116decccb36e17d46c5939c", "9b50cce657bc2ee83d1a6dd9a38986203f8a0b29", 0x7029d397},
        {104, "940639c188e54e2f0c748e90915e9a21", "db5b1b83b7d93274bc1a0ff1dd95b792a4a8d16e", 0xdd723f6a},
        {105, "2f81b47ad128712a9c4a298f77ce2cd5", "559d59dfe1a990e3df020e6cb85aebbbaa6a59da", 0xafd80303},
        {106, "b617829c41b2cf342ebe95ab9c5c9572", "18a3289de97e028d38006ea43d3918f4b90478a2", 0xe218c867},
        {107, "8457eebca9eb2ab9e425d038e44508e6", "b0e45a650e1e9fffc569fd64c3b43a9b586ddc79", 0x2582a018},
        {108, "452def06bcabe20a7dd317f839952d9d", "cc836f0300e4f268ee481e17c3a2e42e66f7bbf5", 0x9c23ee79},
        {109, "dce17a28a5dbbd3d1446cfbcc891274f", "c577dd637a3a32076f2ded14867b8ab50535338e", 0x1224a0ce},
        {110, "77c1a09730e683b285ba97351ca419e4", "a806e7ea5715b0d5b0d6152a5b32151c5e07d1aa", 0xd07d5827},
        {111, "3f17e9ea336d7f96b3f0db1936b91946", "568d0ccb8540894bd61a8e586391ac920d9e6196", 0x6d02f3c3},
        {112, "96ae39552a91e0215646c5ed47139e3e", "0899dadadbcdd6e10fc9b022b73e22a3d8e59993", 0x5a67b798},
        {113, "12570b12ad856c05079649e4a9c83e1d", "e63ab6b73a4dfa4a0cc53c89ec516b170a839113", 0xf9ecd2a8},
        {114, "0310ec5528caf1afbe10a57632b89a95", "f9601826ed0e98d12ec3ddbe38907f9562bbb27d", 0x4844b0e9},
        {115, "bc2edac0f31f333bdacdefab154216b7", "0c36f27529b83d4a6f8e375e40ad9c3f87284c2b", 0x2d45c14d},
        {116, "544c0df1951e3878cd496dd17f953ef1", "3a0fcb33fe7ac88baab5539f827459fa96ddbfad", 0x62ff326e},
        {117, "fe2ce8d8397faa82d133fa994b48439d", "000b5fb9ae0e0ed7a387a69cc854d226f47abf9e", 0xb90b414b},
        {118, "52af54913684dd81b9dad9f2ed68fdf9", "141a46d5eada61713928bc214573a40fd374b22f", 0x3503c9cb},
        {119, "c78b1987e67f5f382adb7de5fed3e55e", "ea44537c014a6f0d332e845ed7f9331ae45440c5", 0xa1ebfac7},
        {120, "4bebaf2293f8b2e434f1a4f024eea593", "939b2cbff515552d0bc4cfa0c332a57f9fce7736", 0x25c1532a},
        {121, "3c68a71adfe5801bdfdfe28e0cf56421", "cde60194273cfc79fb677a45de0021a3f06f2167", 0x82225fe2},
        {122, "88f904a8e922b6ca51f819a6eef1b84c", "6b45fc38faae98292690abcd35caff574659bad8", 0xa6311f48},
        {123, "5a31640a33c2c042f96a4fe5678d1392", "ee2c859dfacb87fdcbb9e5ed15c444eff7d14b2c", 0xe9cafe5a},
        {124, "b5aa024d9914ae1e81f67a1fa1685681", "835fb6d880041d89ba50401e14c3c3f279a857e4", 0x8458e150},
        {125, "c04a761f5c5a315eb44151aba09fd734", "7bc01076789ac95111645dcf279f8d31ca83fb04", 0x008b3291},
        {126, "93e73171afd7ecee2f20856599cd349d", "4f0b3e85f62f69e08f3dd6a2272a9d2c32a9ffa7", 0x7bbecaec},
        {127, "72a9cc53dbae65d0146d626d46f6fb74", "f5b00f038e9a8ef4711336bba10726c553d46063", 0x9110b82d},
    };
    std::string input;
    for (int i = 0; i < 128; ++i) {
        // The sequence starts 3, 10, 17 and wraps at i = 36, where 255 mod 251 gives 4. No value
        // repeats within these 128 bytes, so a lost or swapped byte changes the input. Values
        // above 127 may turn negative as char, but InPieces reads them back as unsigned bytes.
        // Changing the formula invalidates every row of the table.
        input += static_cast<char>((7 * i + 3) % 251);
    }
    for (const Known& k : known) {
        // Pieces of 63 leave the first block one byte short, so the second call has to complete
        // it: 127 bytes go in as 63, 63 and 1. The row's own length gives a single Add.
        for (size_t piece : {size_t{1}, size_t{63}, k.length}) {
            // The prefix is a temporary that lives until the end of this statement, long enough
            // because the digests come back by value.
            const Digests d = InPieces(input.substr(0, k.length), piece);
            EXPECT_EQ(Hex(d.md5, kMd5Size), k.md5) << k.length << " bytes in pieces of " << piece;
            EXPECT_EQ(Hex(d.sha1, kSha1Size), k.sha1) << k.length << " bytes in pieces of " << piece;
            EXPECT_EQ(d.crc32, k.crc32) << k.length << " bytes in pieces of " << piece;
        }
    }
}

}  // namespace

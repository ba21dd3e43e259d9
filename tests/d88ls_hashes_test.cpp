// d88ls --hashes: the data hash stays with the sectors whatever else a file
// changes, and a run over many files goes on past the ones it can't list.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "d88_file.h"
#include "d88ls_run.h"
#include "disk_hashes.h"

using namespace dorvak;

namespace {

// What hashing `image` finds; it holds until the next call.
const FileHashes& Hashed(const Bytes& image) {
    ImageFile file(image);
    D88File reader;
    EXPECT_TRUE(reader.Open(file.Path().c_str()));
    static FileHashes hashes;
    static HashScratch scratch;
    EXPECT_TRUE(HashFile(reader, scratch, &hashes));
    return hashes;
}

// The data hash of disk `disk` of `image`, as hex.
std::string DataHash(const Bytes& image, int disk = 0) {
    const FileHashes& hashes = Hashed(image);
    EXPECT_GT(hashes.diskCount, disk);
    EXPECT_TRUE(hashes.disks[disk].dataHashed);
    char hex[2 * kSha1Size + 1];
    HexDigits(hashes.disks[disk].data, kSha1Size, hex);
    return hex;
}

// A disk of four tracks of three sectors, stored in the order given.
DiskBuilder Tracks(const std::vector<int>& order) {
    DiskBuilder disk;
    for (int track : order) {
        for (int r : {3, 1, 2}) {
            disk.AddSector(track, PatternSector(TrackCylinder(track), TrackHead(track), r, 1, 256));
        }
    }
    return disk;
}

// The data hash of a small disk, worked out by hand from its definition in
// the manual page (each track in table order; its headers by ID, one ID in
// stored order; 11 bytes each, then the data the file holds) and hashed by
// another program's SHA-1: two sectors of one ID, one of them error-marked,
// deleted and single density (neither of which the hash covers), stored
// after a sector of a higher R, and a sector of 100 bytes on track 5.
TEST(DataHash, AKnownAnswer) {
    auto filled = [](size_t size, uint8_t byte) { return Bytes(size, byte); };
    Sector higher{0, 0, 2, 1, filled(256, 0x11)};
    Sector marked{0, 0, 1, 1, filled(256, 0x22)};
    marked.status = 0xB0;
    marked.deleted = 0x10;
    marked.density = 0x40;
    const Sector shadowed{0, 0, 1, 1, {1, 2, 3, 4}};
    Bytes hundred(100);
    for (size_t i = 0; i < hundred.size(); ++i) {
        hundred[i] = static_cast<uint8_t>(i);
    }
    DiskBuilder disk;
    disk.Name("KAT").WriteProtect(0x10).MediaType(0x20);
    disk.AddSector(0, higher).AddSector(0, marked).AddSector(0, shadowed).AddSector(5, Sector{2, 1, 1, 3, hundred});
    EXPECT_EQ(DataHash(disk.Build()), "9c47e76182d6892fe0fc74d148d191018ceea030");
}

TEST(DataHash, TheSameSectorsHashTheSame) {
    const std::string base = DataHash(Tracks({0, 1, 2, 3}).Build());
    // The tracks stored in another order, and each track's sectors too.
    DiskBuilder shuffled;
    for (int track : {2, 0, 3, 1}) {
        for (int r : {2, 3, 1}) {
            shuffled.AddSector(track, PatternSector(TrackCylinder(track), TrackHead(track), r, 1, 256));
        }
    }
    const Bytes other = StandardDisk(2).Build();
    struct Case {
        const char* what;
        Bytes image;
        int disk;
        bool same;
    };
    Sector changedData = PatternSector(1, 1, 2, 1, 256);
    changedData.data[100] ^= 1;
    Sector changedId = PatternSector(1, 1, 2, 1, 256);
    changedId.r = 9;
    auto withSector = [](const Sector& s) {
        DiskBuilder disk = Tracks({0, 1, 2});
        for (int r : {3, 1}) {
            disk.AddSector(3, PatternSector(1, 1, r, 1, 256));
        }
        return disk.AddSector(3, s).Build();
    };
    const Case cases[] = {
        {"another name", Tracks({0, 1, 2, 3}).Name("OTHER").Build(), 0, true},
        {"write-protected", Tracks({0, 1, 2, 3}).WriteProtect(0x10).Build(), 0, true},
        {"another media byte", Tracks({0, 1, 2, 3}).MediaType(0x20).Build(), 0, true},
        {"a table of 160 entries", Tracks({0, 1, 2, 3}).ShortTable().Build(), 0, true},
        {"tracks and sectors stored in another order", shuffled.Build(), 0, true},
        {"the second disk of a file", Concat({other, Tracks({0, 1, 2, 3}).Build()}), 1, true},
        {"the first of two", Concat({Tracks({0, 1, 2, 3}).Build(), other}), 0, true},
        {"one data byte changed", withSector(changedData), 0, false},
        {"one ID changed", withSector(changedId), 0, false},
        {"the unchanged sector put back", withSector(PatternSector(1, 1, 2, 1, 256)), 0, true},
        {"a track fewer", Tracks({0, 1, 2}).Build(), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataHash(c.image, c.disk) == base, c.same) << c.what;
    }
}

// The data hashes of a file read at most 4 x its size of sector data, and
// at least 16 MiB: a small file whose entries all lead to one track of three
// sectors of 65,535 bytes hashes that track's data once an entry.
TEST(DataHash, TheDataItHashesIsBounded) {
    struct Case {
        int entries;
        bool hashed;
    };
    const Case cases[] = {
        {1, true},
        {85, true},    // 16,711,425 bytes of data
        {86, false},   // 16,908,030: past 16 MiB
        {164, false},
    };
    for (const Case& c : cases) {
        DiskBuilder disk;
        for (int r = 1; r <= 3; ++r) {
            Sector big = PatternSector(0, 0, r, 6, 65535);
            disk.AddSector(0, big);
        }
        for (int track = 1; track < c.entries; ++track) {
            disk.TrackOffset(track, disk.TrackStart(0));
        }
        const FileHashes& hashes = Hashed(disk.Build());
        ASSERT_EQ(hashes.diskCount, 1) << c.entries;
        EXPECT_EQ(hashes.disks[0].dataHashed, c.hashed) << c.entries << " entries";
    }
}

// The hashes of each disk as stored.
std::vector<Digests> DiskDigests(const Bytes& image) {
    const FileHashes& hashes = Hashed(image);
    std::vector<Digests> digests;
    for (int d = 0; d < hashes.diskCount; ++d) {
        digests.push_back(hashes.disks[d].digests);
    }
    return digests;
}

bool SameDigests(const Digests& a, const Digests& b) {
    return a.size == b.size && a.crc32 == b.crc32 && std::equal(a.md5, a.md5 + kMd5Size, b.md5) &&
           std::equal(a.sha1, a.sha1 + kSha1Size, b.sha1);
}

// A disk's hashes are those of the file it would be alone, however the
// pieces the file is read in fall across the disks.
TEST(DiskHashes, ADiskHashesAsTheFileItWouldBeAlone) {
    const Bytes big = RegularDisk(80, 16, 3).Name("BIG").Build();  // past the 1 MiB a piece holds
    const Bytes small = StandardDisk(2).Name("SMALL").Build();
    struct Case {
        const char* what;
        std::vector<Bytes> disks;
    };
    const Case cases[] = {
        {"two disks past a piece each", {big, big}},
        {"a small disk between big ones", {big, small, big}},
        {"small disks, then a big one", {small, small, big}},
    };
    for (const Case& c : cases) {
        const std::vector<Digests> together = DiskDigests(Concat(c.disks));
        ASSERT_EQ(together.size(), c.disks.size()) << c.what;
        for (size_t d = 0; d < c.disks.size(); ++d) {
            const std::vector<Digests> alone = DiskDigests(c.disks[d]);
            ASSERT_EQ(alone.size(), 1u) << c.what;
            EXPECT_TRUE(SameDigests(together[d], alone[0])) << c.what << ": disk " << d;
        }
    }
}

TEST(D88lsHashes, AManyFileRunGoesOnPastWhatItCannotList) {
    TempDir dir;
    const Bytes two = Concat({StandardDisk(2).Name("A").Build(), StandardDisk(1).Name("B").Build()});
    WriteFile(dir.File("1.d88"), two);
    WriteFile(dir.File("2.d88"), Bytes(100, 0));  // holds no disk
    WriteFile(dir.File("4.d88"), StandardDisk(3).Name("C").Build());
    const std::vector<std::string> args = {"--hashes", dir.File("1.d88"), dir.File("2.d88"), dir.File("3.d88"),
                                           dir.File("4.d88")};
    const RunResult run = D88ls(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "d88ls: " + dir.File("2.d88") + " holds no D88 disk: 100 bytes, shorter than a disk header (688 bytes)\n"
                       "d88ls: cannot open " + dir.File("3.d88") + ": No such file or directory\n");
    // A line for each disk and each file read, in the order given: file, disk, name last.
    std::vector<std::string> tails;
    for (size_t at = 0; at < run.out.size();) {
        const size_t end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end - at);
        size_t field = 0;
        for (int tabs = 0; tabs < 5; ++tabs) {
            field = line.find('\t', field) + 1;
        }
        tails.push_back(line.substr(field));
        at = end + 1;
    }
    const std::string one = dir.File("1.d88");
    const std::string four = dir.File("4.d88");
    EXPECT_EQ(tails, (std::vector<std::string>{one + "\t0\tA", one + "\t1\tB", one + "\tfile\t",
                                                dir.File("2.d88") + "\tfile\t", four + "\t0\tC", four + "\tfile\t"}));
    // JSON: one document of the files read.
    std::vector<std::string> jsonArgs = args;
    jsonArgs.insert(jsonArgs.begin(), "--json");
    const RunResult json = D88ls(jsonArgs);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, run.err);
    EXPECT_EQ(json.out.substr(0, 11), "{\"files\":[\n");
    EXPECT_NE(json.out.find("\"path\":\"" + four + "\""), std::string::npos);
}

}  // namespace

// The file field of a hash line reads back as the file's name: a tab in one
// name and a backslash, x, 0 and 9 in another give two fields.
TEST(D88lsHashes, EveryPathGivesAFieldOfItsOwn) {
    if (TargetIsWindows()) {
        GTEST_SKIP() << "Windows names hold no tab, and a backslash parts the folders";
    }
    TempDir dir;
    const std::string tab = dir.File("a\tb.d88");
    const std::string backslash = dir.File("a\\x09b.d88");
    WriteFile(tab, StandardDisk(1).Build());
    WriteFile(backslash, StandardDisk(1).Build());
    const RunResult run = D88ls({"--hashes", tab, backslash});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\t" + dir.File("a\\x09b.d88") + "\tfile\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t" + dir.File("a\\\\x09b.d88") + "\tfile\t"), std::string::npos) << run.out;
}

// The JSON gives each hash under its own name, of the bytes it names: the
// whole file with what trails its one disk, the disk alone, and a disk the
// file cuts short as what the file holds of it.
TEST(D88lsHashes, TheJsonNamesEachHashOfItsBytes) {
    const Bytes disk = StandardDisk(2).Name("KNOWN").Build();
    const Bytes trailing = Concat({disk, Bytes(100, 0x5A)});
    const Bytes cut(disk.begin(), disk.end() - 300);
    struct Case {
        const char* what;
        Bytes file;
        size_t diskBytes;  // the disk's bytes the file holds, from 0
        bool clipped;
    };
    const Case cases[] = {
        {"a disk that fits the file exactly", disk, disk.size(), false},
        {"a disk and 100 bytes after it", trailing, disk.size(), false},
        {"a disk the file cuts short", cut, cut.size(), true},
    };
    auto expect = [](const nlohmann::json& got, const Bytes& bytes, const std::string& what) {
        DigestStream stream;
        stream.Add(bytes.data(), bytes.size());
        const Digests d = stream.Finish();
        char md5[2 * kMd5Size + 1];
        char sha1[2 * kSha1Size + 1];
        char crc[9];
        HexDigits(d.md5, kMd5Size, md5);
        HexDigits(d.sha1, kSha1Size, sha1);
        snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(d.crc32));
        EXPECT_EQ(got.value("md5", ""), md5) << what;
        EXPECT_EQ(got.value("sha1", ""), sha1) << what;
        EXPECT_EQ(got.value("crc32", ""), crc) << what;
        EXPECT_EQ(got.value("size", uint64_t{0}), bytes.size()) << what;
    };
    for (const Case& c : cases) {
        ImageFile file(c.file);
        const RunResult run = D88ls({"--hashes", "--json", file.Path()});
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        const nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << c.what;
        const nlohmann::json& f = doc["files"][0];
        expect(f, c.file, std::string(c.what) + ", the file");
        ASSERT_EQ(f["disks"].size(), 1u) << c.what;
        const nlohmann::json& d = f["disks"][0];
        expect(d, Bytes(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(c.diskBytes)),
               std::string(c.what) + ", the disk");
        EXPECT_EQ(d.value("clipped", !c.clipped), c.clipped) << c.what;
        EXPECT_EQ(d.value("statedSize", 0u), disk.size()) << c.what;
        EXPECT_EQ(d.value("name", ""), "KNOWN") << c.what;
    }
}

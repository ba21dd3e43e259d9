// d88 split and d88 join end to end: each disk written as the bytes it has
// in the image, the names it is given, what the image holds besides its
// disks, and the files no output may replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "d88_file.h"
#include "disk_hashes.h"
#include "d88_run.h"

namespace {


// Disks unlike each other, each a single-disk file's bytes, named as given.
std::vector<Bytes> Disks(const std::vector<std::string>& names) {
    std::vector<Bytes> disks;
    for (size_t d = 0; d < names.size(); ++d) {
        disks.push_back(StandardDisk(2 + static_cast<int>(d)).Name(names[d]).Build());
    }
    return disks;
}

std::vector<std::string> DiskNames(size_t count, const std::string& base) {
    std::vector<std::string> names;
    for (size_t d = 1; d <= count; ++d) {
        names.push_back(base + " (Disk " + std::to_string(d) + ").d88");
    }
    return names;
}

// Each disk of a file of several comes out as its bytes in the image, and
// joining them gives the file back, byte for byte.
TEST(D88Split, EachDiskIsItsBytesAndJoinGivesTheFileBack) {
    const std::vector<size_t> counts = {2, 3, 64};
    for (size_t count : counts) {
        TempDir dir;
        const std::vector<Bytes> disks = Disks(std::vector<std::string>(count, "GAME"));
        const Bytes image = Concat(disks);
        WriteFile(dir.File("game.d88"), image);
        const RunResult split = D88({"split", "game.d88"}, dir.Path());
        EXPECT_EQ(split.status, 0) << count << split.err;
        EXPECT_EQ(split.err, "") << count;
        const std::vector<std::string> names = DiskNames(count, "game");
        for (size_t d = 0; d < count; ++d) {
            EXPECT_EQ(ReadFile(dir.File(names[d])), disks[d]) << count << " disks: " << names[d];
        }
        EXPECT_EQ(split.out.substr(0, 25), "disk 0: game (Disk 1).d88") << count;
        std::vector<std::string> join = {"join", "back.d88"};
        join.insert(join.end(), names.begin(), names.end());
        const RunResult joined = D88(join, dir.Path());
        EXPECT_EQ(joined.status, 0) << count << joined.err;
        EXPECT_EQ(joined.out, std::to_string(count) + " disks of " + std::to_string(count) + " files: back.d88\n");
        EXPECT_EQ(ReadFile(dir.File("back.d88")), image) << count;
        // Nothing else is left in the folder: no temporary file of a write.
        EXPECT_EQ(dir.List().size(), count + 2) << count;
    }
}

// Every multi-disk file the project's fixtures make (the fuzz seeds and the
// collection of 52): each file split writes hashes as d88ls --hashes says
// its disk does, and join of them gives the original bytes when the file is
// whole disks and nothing else.
TEST(D88Split, EveryMultiDiskFixtureSplitsAsItsHashesSayAndJoinsBack) {
    std::vector<std::pair<std::string, Bytes>> fixtures = SeedImages();
    fixtures.emplace_back("collection", DiskCollection(52));
    static HashScratch scratch;
    static FileHashes hashes;
    int multi = 0;
    for (const auto& [name, bytes] : fixtures) {
        TempDir dir;
        const std::string image = dir.File(name + ".d88");
        WriteFile(image, bytes);
        dorvak::D88File reader;
        ASSERT_TRUE(reader.Open(image.c_str()));
        if (reader.GetDiskCount() < 2 || reader.JudgeDiskPresence() != dorvak::DiskPresence::kHoldsDisk) {
            continue;
        }
        ++multi;
        ASSERT_TRUE(HashFile(reader, scratch, &hashes)) << name;
        const RunResult split = D88({"split", "--into", "out", image}, dir.Path());
        std::vector<std::string> join = {"join", "back.d88"};
        for (int d = 0; d < hashes.diskCount; ++d) {
            const std::string piece = dir.File("out/" + name + " (Disk " + std::to_string(d + 1) + ").d88");
            const Bytes written = ReadFile(piece);
            dorvak::DigestStream stream;
            stream.Add(written.data(), written.size());
            const dorvak::Digests digests = stream.Finish();
            EXPECT_EQ(digests.size, hashes.disks[d].digests.size) << name << " disk " << d;
            EXPECT_EQ(Bytes(digests.sha1, digests.sha1 + dorvak::kSha1Size),
                      Bytes(hashes.disks[d].digests.sha1, hashes.disks[d].digests.sha1 + dorvak::kSha1Size))
                << name << " disk " << d;
            join.push_back(piece);
        }
        // Whole disks and nothing else: split says nothing, and join gives the file back.
        if (split.status == 0) {
            const RunResult joined = D88(join, dir.Path());
            EXPECT_EQ(joined.status, 0) << name << joined.err;
            EXPECT_EQ(ReadFile(dir.File("back.d88")), bytes) << name;
        }
    }
    EXPECT_GE(multi, 2);
}

// --names takes each disk's own name, decoded and made safe for a file's
// name on Linux and Windows; a name that comes out empty, or twice, is
// numbered.
TEST(D88Split, DiskNamesAsFileNames) {
    struct Case {
        const char* what;
        std::string stored;
        std::string file;
    };
    const Case cases[] = {
        {"Shift-JIS", "\x83\x51\x81\x5B\x83\x80 A", "ゲーム A.d88"},
        {"characters Windows refuses", "A/B:C*D?\"<>|", "A_B_C_D_____.d88"},
        {"a dot and spaces at the end", "DISK. ", "DISK.d88"},
        {"a device's name", "CON", "_CON.d88"},
        {"a control byte", "A\x01Z", "A_Z.d88"},
        {"nothing", "", "game (Disk 6).d88"},
        {"a name twice", "\x83\x51\x81\x5B\x83\x80 A", "ゲーム A (7).d88"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        names.push_back(c.stored);
    }
    TempDir dir;
    const std::vector<Bytes> disks = Disks(names);
    WriteFile(dir.File("game.d88"), Concat(disks));
    const RunResult run = D88({"split", "--names", "--into", "out", "game.d88"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    for (size_t d = 0; d < disks.size(); ++d) {
        EXPECT_EQ(ReadFile(dir.File("out/" + cases[d].file)), disks[d]) << cases[d].what;
    }
}

// What the image holds besides whole disks is said, and the status says so.
TEST(D88Split, WhatAnImageHoldsBesidesItsDisksIsSaid) {
    const std::vector<Bytes> disks = Disks({"A", "B"});
    struct Case {
        const char* what;
        Bytes image;
        std::vector<std::string> options;
        int status;
        std::string err;                 // after "d88 split: game.d88"
        std::vector<std::string> files;  // written, besides game.d88
    };
    const Bytes both = Concat(disks);
    const Bytes clipped(both.begin(), both.end() - 100);
    const Case cases[] = {
        {"a last disk cut short", clipped, {}, 1,
         ": disk 1 is cut short by the end of the file: " + std::to_string(disks[1].size() - 100) + " of its " +
             std::to_string(disks[1].size()) + " bytes, written as the file holds them\n",
         {"game (Disk 1).d88", "game (Disk 2).d88"}},
        {"bytes after the last disk", Concat({disks[0], disks[1], Bytes(10, 0xEE)}), {}, 1,
         ": 10 bytes follow its last disk (--rest writes them to a file of their own)\n",
         {"game (Disk 1).d88", "game (Disk 2).d88"}},
        {"bytes after the last disk, written", Concat({disks[0], disks[1], Bytes(10, 0xEE)}), {"--rest"}, 1,
         ": 10 bytes follow its last disk, written to game (rest).bin\n",
         {"game (Disk 1).d88", "game (Disk 2).d88", "game (rest).bin"}},
        {"one disk", disks[0], {}, 1, " holds one disk: it is a file of one disk already (--force writes it again)\n", {}},
        {"one disk, forced", disks[0], {"--force"}, 0, "", {"game (Disk 1).d88"}},
        {"no disk", Bytes(100), {}, 1, " holds no D88 disk: 100 bytes, shorter than a disk header (688 bytes)\n", {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir.File("game.d88"), c.image);
        std::vector<std::string> args = {"split"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("game.d88");
        const RunResult run = D88(args, dir.Path());
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.err, c.err.empty() ? "" : "d88 split: game.d88" + c.err) << c.what;
        std::vector<std::string> files = c.files;
        files.push_back("game.d88");
        std::sort(files.begin(), files.end());
        std::vector<std::string> listed = dir.List();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, files) << c.what;
    }
    // The rest is the file's bytes after its last disk.
    TempDir dir;
    WriteFile(dir.File("game.d88"), Concat({disks[0], Bytes(10, 0xEE)}));
    D88({"split", "--rest", "--force", "game.d88"}, dir.Path());
    EXPECT_EQ(ReadFile(dir.File("game (rest).bin")), Bytes(10, 0xEE));
}

// An input, an earlier output and what a join refuses are never written over.
TEST(D88Join, NothingIsWrittenOverOrHalfWritten) {
    const std::vector<Bytes> disks = Disks({"A", "B"});
    TempDir dir;
    WriteFile(dir.File("a.d88"), disks[0]);
    WriteFile(dir.File("b.d88"), disks[1]);
    WriteFile(dir.File("rest.d88"), Concat({disks[0], Bytes(5, 1)}));
    WriteFile(dir.File("none.d88"), Bytes(10));
    WriteFile(dir.File("old.d88"), Bytes(3, 7));
    WriteFile(dir.File("two.d88"), Concat(disks));
    ASSERT_EQ(symlink("a.d88", dir.File("link.d88").c_str()), 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {"an input as the output", {"join", "a.d88", "a.d88", "b.d88"},
         "d88 join: a.d88: not written, it is an image being read\n"},
        {"a link to an input as the output", {"join", "link.d88", "b.d88", "a.d88"},
         "d88 join: link.d88: not written, it is an image being read\n"},
        {"an input with bytes after its last disk", {"join", "old.d88", "a.d88", "rest.d88"},
         "d88 join: rest.d88: 5 bytes follow its last disk, which would be read as more disks; nothing is written\n"},
        {"an input with no disk", {"join", "old.d88", "none.d88", "a.d88"},
         "d88 join: none.d88 holds no D88 disk: 10 bytes, shorter than a disk header (688 bytes); nothing is written\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = D88(c.args, dir.Path());
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_EQ(ReadFile(dir.File("a.d88")), disks[0]) << c.what;
        EXPECT_EQ(ReadFile(dir.File("old.d88")), Bytes(3, 7)) << c.what;
    }
    // 33 files of two disks: 66, two past the bound.
    std::vector<std::string> tooMany = {"join", "many.d88"};
    for (int i = 0; i < 33; ++i) {
        tooMany.push_back("two.d88");
    }
    const RunResult over = D88(tooMany, dir.Path());
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err, "d88 join: the files hold 66 disks, more than the 64 a D88 file is read for; nothing is written\n");
    EXPECT_EQ(access(dir.File("many.d88").c_str(), F_OK), -1);
    // An existing file is replaced whole; one that cannot be replaced keeps its bytes.
    EXPECT_EQ(D88({"join", "old.d88", "a.d88", "b.d88"}, dir.Path()).status, 0);
    EXPECT_EQ(ReadFile(dir.File("old.d88")), Concat(disks));
    if (TargetIsWindows()) {
        return;  // Wine runs as the tests' own user, who may write anywhere here
    }
    mkdir(dir.File("closed").c_str(), 0755);
    WriteFile(dir.File("closed/kept.d88"), Bytes(3, 7));
    chmod(dir.File("closed").c_str(), 0555);
    chmod(dir.Path().c_str(), 0755);
    for (const char* name : {"a.d88", "b.d88"}) {
        chmod(dir.File(name).c_str(), 0644);
    }
    const RunResult closed = D88({"join", dir.File("closed/kept.d88"), dir.File("a.d88")}, "/", RunAs::kOrdinaryUser);
    chmod(dir.File("closed").c_str(), 0755);
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.err.find("cannot create " + dir.File("closed/kept.d88") + ": Permission denied"), std::string::npos)
        << closed.err;
    EXPECT_EQ(ReadFile(dir.File("closed/kept.d88")), Bytes(3, 7));
}

}  // namespace

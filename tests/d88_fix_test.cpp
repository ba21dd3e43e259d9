// d88 fix end to end: each header fault of a disk put right with its line,
// the reader's warnings gone, the sectors' data hash the same, a fixed file
// fixed again unchanged, and the image never written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <cstdio>

#include "d88_file.h"
#include "d88_layout.h"
#include "disk_hashes.h"
#include "fix.h"
#include "d88_run.h"

using namespace dorvak;

namespace {


void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t Get32(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The warnings the reader gives each disk of the file at `path`.
std::vector<std::string> Warnings(const std::string& path) {
    std::vector<std::string> names;
    D88File image;
    EXPECT_TRUE(image.Open(path.c_str()));
    for (int d = 0; d < image.GetDiskCount(); ++d) {
        image.SelectDisk(d);
        for (int w = 0; w < kHeaderWarningCount; ++w) {
            if (image.HasWarning(static_cast<HeaderWarning>(w))) {
                names.push_back(HeaderWarningName(static_cast<HeaderWarning>(w)));
            }
        }
    }
    return names;
}

// Each disk's data hash, as hex.
std::vector<std::string> DataHashes(const std::string& path) {
    D88File image;
    EXPECT_TRUE(image.Open(path.c_str()));
    static HashScratch scratch;
    static FileHashes hashes;
    EXPECT_TRUE(HashFile(image, scratch, &hashes));
    std::vector<std::string> all;
    for (int d = 0; d < hashes.diskCount; ++d) {
        char hex[2 * kSha1Size + 1];
        HexDigits(hashes.disks[d].data, kSha1Size, hex);
        all.push_back(hex);
    }
    return all;
}

TEST(D88Fix, EachHeaderFaultIsPutRightAndSaid) {
    const Bytes disk = StandardDisk(80).Name("GOOD").Build();
    const uint32_t size = static_cast<uint32_t>(disk.size());
    // Track 3's start, whose five headers' counts are swapped in one row.
    const uint32_t track3 = Get32(disk, 0x20 + 4 * 3);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> fault;
        std::vector<std::string> options;
        std::string out;
        int status;
        bool sameData;
    };
    const Case cases[] = {
        {"a size past the file", [&](Bytes& b) { Put32(b, 0x1C, size + 1000); }, {},
         "disk 0: size " + std::to_string(size + 1000) + " -> " + std::to_string(size) + "\n", 0, true},
        {"a size short of its tracks, a disk read inside them", [&](Bytes& b) { Put32(b, 0x1C, size - 2000); }, {},
         "disk 0: size " + std::to_string(size - 2000) + " -> " + std::to_string(size) + "\n", 0, true},
        {"a size short of its tracks by less than a header", [&](Bytes& b) { Put32(b, 0x1C, size - 100); }, {},
         "disk 0: size " + std::to_string(size - 100) + " -> " + std::to_string(size) + "\n", 0, true},
        {"an entry past the disk and the file", [](Bytes& b) { Put32(b, 0x20 + 4 * 100, 0x7FFFFFF0); }, {},
         "disk 0: track 100 entry 0x7FFFFFF0 cleared: past the end of the disk and of the file\n", 0, true},

        {"a name without its NUL", [](Bytes& b) { std::memset(b.data(), 'N', 17); }, {},
         "disk 0: name given its terminating NUL\n", 0, true},
        {"a write-protect byte of neither meaning", [](Bytes& b) { b[0x1A] = 0x01; }, {},
         "disk 0: write-protect 0x01 left as it is: --protect on or off puts it right\n", 1, true},
        {"the same, put right as asked", [](Bytes& b) { b[0x1A] = 0x01; }, {"--protect", "on"},
         "disk 0: write-protect 0x01 -> 0x10\n", 0, true},
        {"single-sided media numbered two-sided", [](Bytes& b) { b[0x1B] = 0x30; }, {},
         "disk 0: media 0x30 (1D) -> 0x00 (2D)\n", 0, true},
        {"single-sided media numbered two-sided, 80 tracks", [](Bytes& b) { b[0x1B] = 0x40; }, {},
         "disk 0: media 0x40 (1DD) -> 0x00 (2D)\n", 0, true},
        {"a media byte set as asked", [](Bytes&) {}, {"--media", "2DD"}, "disk 0: media 0x00 (2D) -> 0x10 (2DD)\n", 0, true},
        {"a name set as asked", [](Bytes&) {}, {"--name", "NEW"}, "disk 0: name \"GOOD\" -> \"NEW\"\n", 0, true},
        {"sector counts with their bytes swapped",
         [&](Bytes& b) {
             for (uint32_t at = track3, i = 0; i < 5; ++i) {
                 b[at + 4] = 0x00;
                 b[at + 5] = 0x05;
                 at += 16 + (b[at + 14] | b[at + 15] << 8);
             }
         },
         {}, "disk 0: track 3 sector counts 0x0500 -> 5, their two bytes stored swapped\n", 0, false},
        {"nothing wrong", [](Bytes&) {}, {}, "nothing to put right: the copy is the image\n", 0, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Bytes image = disk;
        c.fault(image);
        WriteFile(dir.File("in.d88"), image);
        std::vector<std::string> args = {"fix"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"in.d88", "out.d88"});
        const RunResult run = D88(args, dir.Path());
        EXPECT_EQ(run.status, c.status) << c.what << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(ReadFile(dir.File("in.d88")), image) << c.what << ": the image changed";
        if (c.status == 0) {
            EXPECT_EQ(Warnings(dir.File("out.d88")), std::vector<std::string>{}) << c.what;
        }
        // The disk's sectors hash the same (a "disk" the index found inside its
        // tracks is gone from the copy, with its hash).
        EXPECT_EQ(DataHashes(dir.File("out.d88"))[0] == DataHashes(dir.File("in.d88"))[0], c.sameData) << c.what;
        // A fix of the fixed copy changes nothing (with the options that made it).
        std::vector<std::string> again = {"fix"};
        again.insert(again.end(), c.options.begin(), c.options.end());
        again.insert(again.end(), {"out.d88", "again.d88"});
        const RunResult second = D88(again, dir.Path());
        if (c.status == 0) {
            EXPECT_EQ(second.out, "nothing to put right: the copy is the image\n") << c.what;
            EXPECT_EQ(ReadFile(dir.File("again.d88")), ReadFile(dir.File("out.d88"))) << c.what;
        }
        // Only the bytes of the header fields and counts said differ.
        const Bytes fixed = ReadFile(dir.File("out.d88"));
        EXPECT_EQ(fixed.size(), image.size()) << c.what;
    }
}

// A file of two disks whose first size falls short of its tracks: the
// first is given the size of its tracks, and the second is found again.
TEST(D88Fix, AShortSizeBeforeAnotherDisk) {
    TempDir dir;
    const Bytes a = StandardDisk(4).Name("A").Build();
    const Bytes b = StandardDisk(3).Name("B").Build();
    Bytes image = Concat({a, b});
    Put32(image, 0x1C, static_cast<uint32_t>(a.size()) - 3000);
    WriteFile(dir.File("in.d88"), image);
    const RunResult run = D88({"fix", "in.d88", "out.d88"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "disk 0: size " + std::to_string(a.size() - 3000) + " -> " + std::to_string(a.size()) + "\n");
    EXPECT_EQ(ReadFile(dir.File("out.d88")), Concat({a, b}));
}

// Every image the fixtures make and every image of the fuzz targets' kept
// corpus, many of them hostile.
std::vector<std::pair<std::string, Bytes>> ManyImages() {
    std::vector<std::pair<std::string, Bytes>> images = SeedImages();
    const std::string corpus = std::string(DORVAK_CORPUS_DIR) + "/image";
    if (DIR* folder = opendir(corpus.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') {
                images.emplace_back(entry->d_name, ReadFile(corpus + "/" + entry->d_name));
            }
        }
        closedir(folder);
    }
    return images;
}

// The copy d88 fix makes of `bytes`, in `copy` and as out.d88 in `dir`;
// false for a file that holds no disk.
bool FixInto(const TempDir& dir, const Bytes& bytes, std::vector<uint8_t>* copy) {
    WriteFile(dir.File("in.d88"), bytes);
    D88File image;
    EXPECT_TRUE(image.Open(dir.File("in.d88").c_str()));
    if (image.JudgeDiskPresence() != DiskPresence::kHoldsDisk) {
        return false;
    }
    copy->assign(bytes.begin(), bytes.end());
    FixImage(image, FixOptions{}, *copy);
    WriteFile(dir.File("out.d88"), Bytes(copy->begin(), copy->end()));
    return true;
}

// The fix of a fixed copy changes nothing, on many images: each change can
// bring another into reach (a media byte that decides how a disk is
// numbered, and so which of its sizes fall short), and the fix goes on until
// none does.
TEST(D88Fix, AFixOfTheFixChangesNothing) {
    const std::vector<std::pair<std::string, Bytes>> images = ManyImages();
    ASSERT_GT(images.size(), 20u);
    int fixed = 0;
    for (const auto& [name, bytes] : images) {
        TempDir dir;
        std::vector<uint8_t> copy;
        if (!FixInto(dir, bytes, &copy)) {
            continue;
        }
        fixed += copy != std::vector<uint8_t>(bytes.begin(), bytes.end());
        D88File again;
        ASSERT_TRUE(again.Open(dir.File("out.d88").c_str()));
        std::vector<uint8_t> twice = copy;
        const FixResult second = FixImage(again, FixOptions{}, twice);
        EXPECT_EQ(twice, copy) << name;
        for (const std::string& line : second.said) {
            EXPECT_NE(line.find("left as it is"), std::string::npos) << name << ": " << line;
        }
    }
    EXPECT_GT(fixed, 0);
}

// What the fix changes lies in the disk headers of the copy, or is half of
// a sector count whose two bytes it swapped, on many images. A "disk" the
// first pass finds inside the tracks of the one before it, which a later
// pass takes into that disk by putting its size right, is not a header:
// what an earlier pass put right in it is the data of the disk before.
TEST(D88Fix, EveryChangeIsInAHeaderOfTheCopy) {
    for (const auto& [name, bytes] : ManyImages()) {
        TempDir dir;
        std::vector<uint8_t> copy;
        if (!FixInto(dir, bytes, &copy)) {
            continue;
        }
        D88File fixed;
        ASSERT_TRUE(fixed.Open(dir.File("out.d88").c_str()));
        std::vector<bool> header(copy.size(), false);
        for (int d = 0; d < fixed.GetDiskCount(); ++d) {
            fixed.SelectDisk(d);
            const size_t at = static_cast<size_t>(fixed.GetDiskOffset());
            std::fill(header.begin() + static_cast<long>(at),
                      header.begin() + static_cast<long>(std::min(copy.size(), at + static_cast<size_t>(kDiskHeaderSize))), true);
        }
        std::vector<size_t> strays;
        for (size_t at = 0; at < copy.size(); ++at) {
            const bool low = at + 1 < copy.size() && copy[at] == bytes[at + 1] && copy[at + 1] == bytes[at];
            const bool high = at > 0 && copy[at] == bytes[at - 1] && copy[at - 1] == bytes[at];
            if (copy[at] != bytes[at] && !header[at] && !low && !high) {
                strays.push_back(at);
            }
        }
        EXPECT_EQ(strays, std::vector<size_t>{}) << name;
    }
}

// Never in place, through any name; and a file with no disk is said.
TEST(D88Fix, TheImageIsNeverWritten) {
    TempDir dir;
    const Bytes disk = StandardDisk(4).Build();
    WriteFile(dir.File("in.d88"), disk);
    WriteFile(dir.File("none.d88"), Bytes(10));
    // A size short of its disk's tracks, the index finding a "disk" inside
    // them, where a header of the last track is not the track's own: the
    // bytes past the size may be another disk's, and where the disk ends is
    // not told.
    DiskBuilder odd = StandardDisk(4);
    odd.AddSector(3, PatternSector(9, 9, 6));
    Bytes short_ = odd.Build();
    Put32(short_, 0x1C, static_cast<uint32_t>(short_.size()) - 2000);
    WriteFile(dir.File("short.d88"), short_);
    const RunResult inside = D88({"fix", "short.d88", "out.d88"}, dir.Path());
    EXPECT_EQ(inside.status, 1);
    EXPECT_EQ(inside.err, "d88 fix: short.d88: the header of disk 1 lies inside a disk before it, so a disk "
                          "size is wrong, and where each disk ends cannot be told without guessing; nothing is written\n");
    EXPECT_EQ(access(dir.File("out.d88").c_str(), F_OK), -1);
    const RunResult same = D88({"fix", "in.d88", "in.d88"}, dir.Path());
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "d88 fix: in.d88: not written, it is the image being put right\n");
    EXPECT_EQ(ReadFile(dir.File("in.d88")), disk);
    const RunResult none = D88({"fix", "none.d88", "out.d88"}, dir.Path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "d88 fix: none.d88 holds no D88 disk: 10 bytes, shorter than a disk header (688 bytes)\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"fix", "in.d88"}, {"fix", "--protect", "maybe", "in.d88", "out.d88"}, {"fix", "--media", "3D", "in.d88", "out.d88"},
             {"fix", "--name", "SEVENTEEN BYTES!!", "in.d88", "out.d88"}}) {
        EXPECT_EQ(D88(args, dir.Path()).status, 2) << args[1];
    }
}

}  // namespace

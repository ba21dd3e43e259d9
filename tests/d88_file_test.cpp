// Opening a D88 file, indexing its disks and selecting one.
#include "d88_file.h"
#include "little_endian.h"

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "test_files.h"

using namespace dorvak;

namespace {

// A disk of one track holding one sector, small enough to repeat many times.
Bytes SmallDisk(const std::string& name, int c = 0) {
    // The data is 64 bytes, not the 1024 that N 3 stands for, so a read that finds the sector
    // returns 64. Only the ID's C follows c, while the sector stays on track 0, which lets a test
    // tell one such disk from another by C.
    return DiskBuilder().Name(name).AddSector(0, PatternSector(c, 0, 1, 3, 64)).Build();
}

// Reads the one sector of a SmallDisk and returns its C, or -1.
int SmallDiskC(D88File& image) {
    unsigned char data[64];
    // Tries each value the one-byte C of an ID can hold and stops at the first read of exactly 64
    // bytes. With no disk selected, or no track within the disk, no try succeeds and the loop
    // falls through to -1.
    for (int c = 0; c < 256; ++c) {
        if (image.ReadSector(0, c, 0, 1, 3, data, sizeof data) == 64) {
            return c;
        }
    }
    return -1;
}

TEST(LittleEndian, AssemblesLeastSignificantByteFirst) {
    const unsigned char bytes[] = {0x34, 0x12, 0xFE, 0xFF};
    EXPECT_EQ(ReadLe16(bytes), 0x1234);
    // Both bytes have their top bit set, so widening them as signed would give -2 instead of
    // 65534.
    EXPECT_EQ(ReadLe16(bytes + 2), 0xFFFE);
    EXPECT_EQ(ReadLe32(bytes), 0xFFFE1234u);
}

// The words each result is named by, as the header gives them: listings,
// messages and the library's own callers print them.
TEST(Names, AreTheDocumentedWords) {
    // Scratch text for StatusName. The table keeps bare pointers that are compared only after all
    // the calls, so this must live as long as the loop, in case a returned name points into it.
    char other[16];
    const std::pair<const char*, const char*> cases[] = {
        {OpenStatusName(OpenStatus::kOpened), "opened"},
        {OpenStatusName(OpenStatus::kCannotOpen), "cannot be opened"},
        {OpenStatusName(OpenStatus::kNotRegularFile), "not a regular file"},
        {TrackPlaceName(TrackPlace::kAbsent), "absent"},
        {TrackPlaceName(TrackPlace::kPastDisk), "past-disk"},
        {TrackPlaceName(TrackPlace::kInsideHeader), "inside-header"},
        {TrackPlaceName(TrackPlace::kInDisk), "in-disk"},
        {SearchEndName(SearchEnd::kFound), "found"},
        {SearchEndName(SearchEnd::kNoTrack), "no-track"},
        {SearchEndName(SearchEnd::kTrackPastDisk), "track-past-disk"},
        {SearchEndName(SearchEnd::kTrackUnreachable), "track-unreachable"},
        {SearchEndName(SearchEnd::kCountEnded), "count-ended"},
        {SearchEndName(SearchEnd::kZeroCount), "zero-count"},
        {SearchEndName(SearchEnd::kFileEnded), "file-ended"},
        {SearchEndName(SearchEnd::kWalkBound), "walk-bound"},
        {SearchEndName(SearchEnd::kNoDisk), "no-disk"},
        {DiskPresenceName(DiskPresence::kShorterThanHeader), "shorter than a disk header (688 bytes)"},
        {DiskPresenceName(DiskPresence::kNoSector), "no track of its first disk holds a sector"},
        {StatusName(0x10, other), "deleted-data"},
        {StatusName(0xA0, other), "id-crc-error"},
        {StatusName(0xB0, other), "data-crc-error"},
        {StatusName(0xE0, other), "no-address-mark"},
        {StatusName(0xF0, other), "no-data-mark"},
        {StatusName(0x2C, other), "status-0x2C"},
    };
    for (const auto& [got, expected] : cases) {
        EXPECT_STREQ(got, expected);
    }
    // Where there is nothing to report the name is a null pointer, not an empty string, so a
    // caller has to test it before printing.
    EXPECT_EQ(DiskPresenceName(DiskPresence::kHoldsDisk), nullptr);
    EXPECT_EQ(StatusName(0x00, other), nullptr);
}

TEST(Index, CountsWholeDiskHeaders) {
    struct Case {
        const char* what;
        Bytes file;
        int diskCount;
    };
    Bytes one = SmallDisk("ONE");
    Bytes zeroSize = DiskBuilder().DiskSize(0).Build();
    std::vector<Bytes> seventy(70, one);
    // An entry counts when all 688 bytes of its header lie in the file: 687 trailing bytes add
    // nothing, while a file cut at 700 keeps its one disk. The index stops at 64 entries, which
    // also ends the size 0 case, where each next header is the same one again.
    const Case cases[] = {
        {"empty file", {}, 0},
        {"shorter than a header", Bytes(687, 0), 0},
        {"one disk", one, 1},
        {"three disks and 100 stray bytes", Concat({one, one, one, Bytes(100, 0xAA)}), 3},
        {"trailing piece of 687 bytes", Concat({one, Bytes(687, 0)}), 1},
        {"seventy disks", Concat(seventy), 64},
        {"disk size 0 repeats the same disk", Concat({zeroSize, one}), 64},
        {"header whole, data past the end", Bytes(one.begin(), one.begin() + 700), 1},
    };
    for (const Case& c : cases) {
        ImageFile file(c.file);
        D88File image;
        // Opening succeeds even for the empty file; that it holds no disk shows only in the count.
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        EXPECT_EQ(image.GetDiskCount(), c.diskCount) << c.what;
    }
}

TEST(Index, DisksFollowOneAnother) {
    ImageFile file(Concat({SmallDisk("A", 10), SmallDisk("B", 11), SmallDisk("C", 12)}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    for (int disk = 0; disk < 3; ++disk) {
        ASSERT_TRUE(image.SelectDisk(disk));
        // The C comes from a sector reached through the track table and the name from the header,
        // so together they show that both are taken from the selected disk's own offset.
        EXPECT_EQ(SmallDiskC(image), 10 + disk);
        EXPECT_STREQ(image.GetDiskName(), std::string(1, static_cast<char>('A' + disk)).c_str());
    }
}

TEST(Index, DiskSizeZeroGivesEveryEntryTheSameDisk) {
    Bytes disk = DiskBuilder().Name("LOOP").AddSector(0, PatternSector(7, 0, 1, 3, 64)).DiskSize(0).Build();
    // The second disk is never reached, because adding a size of 0 leaves the running offset on
    // the first header.
    ImageFile file(Concat({disk, SmallDisk("NEVER", 9)}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_EQ(image.GetDiskCount(), 64);
    ASSERT_TRUE(image.SelectDisk(63));
    EXPECT_STREQ(image.GetDiskName(), "LOOP");
    // Disk size 0 also means no track lies within the disk.
    EXPECT_EQ(SmallDiskC(image), -1);
}

TEST(Index, RunningOffsetDoesNotWrapAt32Bits) {
    // Disk 1's size would bring a 32-bit running offset back to disk 1 itself.
    Bytes first = DiskBuilder().Name("FIRST").Build();
    Bytes second = DiskBuilder().Name("SECOND").DiskSize(0xFFFFFFFFu).Build();
    ImageFile file(Concat({first, second}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    // Kept in full, the offset after disk 1 is more than 4 GiB, far past the end of the file, so
    // the index ends there. A wrapped offset would fall back inside the file and could add
    // entries.
    EXPECT_EQ(image.GetDiskCount(), 2);
}

TEST(Index, OpenFailsOnlyWhenTheFileCannotBeOpened) {
    TempDir dir;
    D88File image;
    EXPECT_FALSE(image.Open(dir.File("missing.d88").c_str()));
    EXPECT_EQ(image.GetDiskCount(), 0);
    EXPECT_FALSE(image.SelectDisk(0));
    // A null path opens nothing and still reports success, so it serves as a way to close the
    // current file.
    EXPECT_TRUE(image.Open(nullptr));
}

TEST(Select, LoadsNameAndMediaType) {
    struct Case {
        std::string rawName;
        uint8_t mediaType;
        const char* name;
    };
    // A name ends at its first NUL or after 16 bytes: the 17 letters A to Q give A to P, and AB,
    // NUL, CD gives AB. Names with a NUL inside need the explicit length, since a plain literal
    // would be cut at the NUL before reaching the builder.
    const Case cases[] = {
        {"SHORT", 0x20, "SHORT"},
        {std::string("ABCDEFGHIJKLMNOPQ"), 0x10, "ABCDEFGHIJKLMNOP"},  // 17 bytes, no NUL
        {std::string("0123456789ABCDEF\0", 17), 0xFF, "0123456789ABCDEF"},
        {std::string("AB\0CD", 5), 0x00, "AB"},
        {"", 0x40, ""},
    };
    for (const Case& c : cases) {
        ImageFile file(DiskBuilder().Name(c.rawName).MediaType(c.mediaType).Build());
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()));
        ASSERT_TRUE(image.SelectDisk(0));
        EXPECT_STREQ(image.GetDiskName(), c.name);
        EXPECT_EQ(image.GetMediaType(), c.mediaType);
    }
}

TEST(Select, FailureLeavesNoDiskSelected) {
    // Media byte 0xFF must come back as 255. Widened as signed it would be -1, the value that
    // means no disk is selected.
    ImageFile file(DiskBuilder().Name("DISK").MediaType(0xFF).AddSector(0, PatternSector(0, 0, 1, 3, 64)).Build());
    D88File image;
    EXPECT_EQ(image.GetMediaType(), -1);
    EXPECT_FALSE(image.SelectDisk(0));  // nothing open yet
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    // With one disk in the file, 1 is the first index past the count and 64 the first past what
    // the index can hold.
    for (int index : {-1, 1, 64, 1000}) {
        // Selecting disk 0 again in each round gives the failing call something to clear;
        // otherwise only the first index would prove anything.
        ASSERT_TRUE(image.SelectDisk(0));
        EXPECT_EQ(image.GetMediaType(), 255);
        EXPECT_FALSE(image.SelectDisk(index)) << index;
        EXPECT_EQ(image.GetMediaType(), -1) << index;
        EXPECT_STREQ(image.GetDiskName(), "") << index;
        EXPECT_EQ(SmallDiskC(image), -1) << index;
    }
}

TEST(Reopen, NewFileNeverUsesTheEarlierTrackTable) {
    ImageFile first(SmallDisk("FIRST", 3));
    ImageFile second(SmallDisk("SECOND", 4));  // same layout: a stale table would find C 4
    D88File image;
    ASSERT_TRUE(image.Open(first.Path().c_str()));
    ASSERT_TRUE(image.SelectDisk(0));
    // Reading a sector here proves the first file's track table is in use before the second file
    // replaces it.
    ASSERT_EQ(SmallDiskC(image), 3);

    ASSERT_TRUE(image.Open(second.Path().c_str()));
    EXPECT_EQ(image.GetMediaType(), -1);
    EXPECT_STREQ(image.GetDiskName(), "");
    // Opening selects no disk, so neither the old C 3 nor the new C 4 may be found until
    // SelectDisk is called.
    EXPECT_EQ(SmallDiskC(image), -1);

    // A failed Open does not fall back to the file that was open before it: that file's disks are
    // gone as well.
    EXPECT_FALSE(image.Open(first.Path().append(".missing").c_str()));
    EXPECT_EQ(image.GetDiskCount(), 0);
    EXPECT_EQ(SmallDiskC(image), -1);
}

TEST(Reopen, ClosingKeepsTheSectorRange) {
    // The range set before opening still decides where a run moves on.
    ImageFile file(StandardDisk(8).Build());
    D88File image;
    image.SetSectorRange(1, 2);
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_TRUE(image.SelectDisk(0));
    unsigned char data[2048];
    // R 2 is the last of the range 1 to 2, so after its 1024 bytes the run goes on at R 1 of the
    // next head. The second half of the buffer must then hold C 0, H 1, R 1.
    ASSERT_EQ(image.ReadSectors(0, 0, 0, 2, 3, data, sizeof data), 2048);
    EXPECT_EQ(Bytes(data + 1024, data + 2048), PatternData(0, 1, 1));

    ASSERT_TRUE(image.Open(nullptr));
    EXPECT_EQ(image.GetDiskCount(), 0);
    EXPECT_EQ(image.ReadSector(0, 0, 0, 1, 3, data, 1024), 0);
}

}  // namespace

namespace {

// The track rule, its inverse, and the step a run takes after a track's
// last sector agree for every track index of a disk.
TEST(TrackRule, CylinderHeadAndTheNextTrackAgree) {
    int wrong = 0;
    for (int track = 0; track < kTrackCount; ++track) {
        const int c = TrackCylinder(track);
        const int h = TrackHead(track);
        const CylinderHead next = NextHead(c, h);
        // Track 3, for example, is C 1 H 1, and the step from it leads to C 2 H 0, track 4. The
        // check on h is needed because C 0 H 3 would also give index 3. For the last track the
        // step must give kTrackCount, one past the end, without wrapping or clamping.
        const bool agree = (h == 0 || h == 1) && TrackIndex(c, h) == track &&
                           TrackIndex(next.c, next.h) == track + 1 && NextTrack(track) == track + 1;
        // The count rises only for a track that disagrees, and just the first five are printed, so
        // a broken rule doesn't flood the log; the check after the loop still reports the total.
        if (!agree && ++wrong <= 5) {
            ADD_FAILURE() << "track " << track << ": C " << c << " H " << h << ", next C " << next.c << " H " << next.h;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

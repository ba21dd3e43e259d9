// Finding sectors by ID, reading runs across heads and tracks, listing IDs.
#include "d88_file.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstring>

#include "d88_builder.h"
#include "selected_image.h"
#include "test_files.h"

using namespace dorvak;

namespace {

constexpr uint8_t kUntouched = 0xEE;

using Image = SelectedImage;

Sector WithCount(Sector s, int count) {
    s.count = count;
    return s;
}

Bytes Prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)); }

TEST(TrackLookup, AbsentTracksReadNothingAndLeaveDestUntouched) {
    DiskBuilder disk = StandardDisk(2);
    Bytes whole = disk.Build();
    const uint32_t size = static_cast<uint32_t>(whole.size());
    struct Case {
        const char* what;
        DiskBuilder disk;
        int track;
    };
    const Case cases[] = {
        {"track index 164", disk, 164},
        {"track index -1", disk, -1},
        {"table entry 0", disk, 2},
        {"entry beyond the disk size", StandardDisk(2).TrackOffset(0, size + 1), 0},
        {"entry at the disk's end", StandardDisk(2).TrackOffset(0, size), 0},
        {"entry beyond a smaller size field", StandardDisk(2).DiskSize(disk.TrackStart(1) - 1), 1},
    };
    for (const Case& c : cases) {
        Image image(c.disk.Build());
        uint8_t dest[2048];
        std::memset(dest, kUntouched, sizeof dest);
        int cyl = c.track >= 0 ? c.track / 2 : 0;
        int head = c.track >= 0 ? c.track % 2 : 0;
        EXPECT_EQ(image->ReadSector(c.track, cyl, head, 1, 3, dest, 1024), 0) << c.what;
        EXPECT_EQ(image->ReadSectors(c.track, cyl, head, 1, 3, dest, 2048), 0) << c.what;
        EXPECT_EQ(image->ListSectorIds(c.track, dest, sizeof dest), 0) << c.what;
        EXPECT_EQ(Bytes(dest, dest + sizeof dest), Bytes(sizeof dest, kUntouched)) << c.what;
    }
}

TEST(TrackLookup, NoDiskSelectedFindsNothing) {
    ImageFile file(StandardDisk(2).Build());
    D88File image;
    uint8_t dest[1024];
    EXPECT_EQ(image.ReadSector(0, 0, 0, 1, 3, dest, 1024), 0);  // nothing open
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    EXPECT_EQ(image.ReadSector(0, 0, 0, 1, 3, dest, 1024), 0);  // open, none selected
    ASSERT_TRUE(image.SelectDisk(0));
    EXPECT_EQ(image.ReadSector(0, 0, 0, 1, 3, dest, 1024), 1024);
}

TEST(SectorWalk, FindsTheFirstSectorWithTheWholeId) {
    Sector firstCopy = PatternSector(0, 0, 2, 3, 1024);
    Sector secondCopy = PatternSector(9, 9, 9, 3, 1024);
    secondCopy.c = 0;
    secondCopy.h = 0;
    secondCopy.r = 2;  // same ID as firstCopy, other data
    struct Case {
        const char* what;
        std::vector<Sector> track;
        int c, h, r, n, maxLength;
        Bytes expected;  // empty: not found
    };
    const Case cases[] = {
        {"first sector", {PatternSector(0, 0, 1), PatternSector(0, 0, 2)}, 0, 0, 1, 3, 1024, PatternData(0, 0, 1)},
        {"later sector", {PatternSector(0, 0, 1), PatternSector(0, 0, 2)}, 0, 0, 2, 3, 1024, PatternData(0, 0, 2)},
        {"first match wins", {PatternSector(0, 0, 1), firstCopy, secondCopy}, 0, 0, 2, 3, 1024, PatternData(0, 0, 2)},
        {"N must match", {PatternSector(0, 0, 1)}, 0, 0, 1, 2, 1024, {}},
        {"C must match", {PatternSector(0, 0, 1)}, 1, 0, 1, 3, 1024, {}},
        {"H must match", {PatternSector(0, 0, 1)}, 0, 1, 1, 3, 1024, {}},
        {"argument 256 is not byte 0", {PatternSector(0, 0, 1)}, 256, 0, 1, 3, 1024, {}},
        {"argument -255 is not byte 1", {PatternSector(0, 0, 1)}, 0, 0, -255, 3, 1024, {}},
        {"high byte values match", {PatternSector(0xFF, 0x80, 0xF5, 0xFF, 64)}, 0xFF, 0x80, 0xF5, 0xFF, 1024, PatternData(0xFF, 0x80, 0xF5, 64)},
        {"short sector gives its size", {PatternSector(0, 0, 1, 3, 512)}, 0, 0, 1, 3, 1024, PatternData(0, 0, 1, 512)},
        {"maxLength clamps", {PatternSector(0, 0, 1)}, 0, 0, 1, 3, 256, PatternData(0, 0, 1, 256)},
        {"maxLength 0", {PatternSector(0, 0, 1)}, 0, 0, 1, 3, 0, {}},
        {"maxLength negative", {PatternSector(0, 0, 1)}, 0, 0, 1, 3, -5, {}},
        {"data size 0", {PatternSector(0, 0, 1, 3, 0)}, 0, 0, 1, 3, 1024, {}},
        {"count of the first header ends the walk", {WithCount(PatternSector(0, 0, 1), 1), PatternSector(0, 0, 2)}, 0, 0, 2, 3, 1024, {}},
        {"count of a later header ends the walk", {PatternSector(0, 0, 1), WithCount(PatternSector(0, 0, 2), 2), PatternSector(0, 0, 3)}, 0, 0, 3, 3, 1024, {}},
        {"a later header can extend the walk", {WithCount(PatternSector(0, 0, 1), 2), WithCount(PatternSector(0, 0, 2), 9), PatternSector(0, 0, 3)}, 0, 0, 3, 3, 1024, PatternData(0, 0, 3)},
        {"count 0 ends the walk, even on a match", {WithCount(PatternSector(0, 0, 1), 0)}, 0, 0, 1, 3, 1024, {}},
    };
    for (const Case& c : cases) {
        DiskBuilder disk;
        for (const Sector& s : c.track) {
            disk.AddSector(0, s);
        }
        Image image(disk.Build());
        uint8_t dest[1100];
        std::memset(dest, kUntouched, sizeof dest);
        int got = image->ReadSector(0, c.c, c.h, c.r, c.n, dest, c.maxLength);
        ASSERT_EQ(got, static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(Prefix(Bytes(dest, dest + sizeof dest), c.expected.size()), c.expected) << c.what;
        EXPECT_EQ(dest[got], kUntouched) << c.what;
    }
}

TEST(SectorWalk, CountsOnlyTheDataThatArrives) {
    // The image ends 100 bytes into the data of sector (0, 0, 2).
    Bytes whole = StandardDisk(1).Build();
    Image image(Prefix(whole, 0x2B0 + 1040 + 16 + 100));
    uint8_t dest[1024];
    EXPECT_EQ(image->ReadSector(0, 0, 0, 1, 3, dest, 1024), 1024);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 2, 3, dest, 1024), 100);
    EXPECT_EQ(Bytes(dest, dest + 100), PatternData(0, 0, 2, 100));
    EXPECT_EQ(image->ReadSectors(0, 0, 0, 1, 3, dest, 1024), 1024);
    uint8_t run[2048];
    EXPECT_EQ(image->ReadSectors(0, 0, 0, 1, 3, run, 2048), 1024);
    // A header cut short by the end of the file is no sector.
    Image cutHeader(Prefix(whole, 0x2B0 + 1040 + 8));
    EXPECT_EQ(cutHeader->ReadSector(0, 0, 0, 2, 3, dest, 1024), 0);
}

TEST(SectorRun, MovesOnAcrossHeadsAndTracks) {
    struct Case {
        const char* what;
        int track, c, h, r, n, length;
        std::vector<Bytes> pieces;  // what the run reads, in order
    };
    const Case cases[] = {
        {"head 1 to head 0 of the next cylinder", 3, 1, 1, 5, 3, 2048, {PatternData(1, 1, 5), PatternData(2, 0, 1)}},
        {"head 0 to head 1", 4, 2, 0, 5, 3, 2048, {PatternData(2, 0, 5), PatternData(2, 1, 1)}},
        {"four sectors of one track", 3, 1, 1, 1, 3, 4096,
         {PatternData(1, 1, 1), PatternData(1, 1, 2), PatternData(1, 1, 3), PatternData(1, 1, 4)}},
        {"across three tracks", 19, 9, 1, 5, 3, 7168,
         {PatternData(9, 1, 5), PatternData(10, 0, 1), PatternData(10, 0, 2), PatternData(10, 0, 3),
          PatternData(10, 0, 4), PatternData(10, 0, 5), PatternData(10, 1, 1)}},
        {"length 0", 3, 1, 1, 1, 3, 0, {}},
        {"length 1000 is one step", 3, 1, 1, 1, 3, 1000, {PatternData(1, 1, 1, 1000)}},
        {"last step shorter", 3, 1, 1, 1, 3, 1300, {PatternData(1, 1, 1), PatternData(1, 1, 2, 276)}},
        {"wrong N finds nothing", 3, 1, 1, 1, 2, 1024, {}},
        {"negative length", 3, 1, 1, 1, 3, -1, {}},
    };
    Image image(StandardDisk(40).Build());
    for (const Case& c : cases) {
        Bytes expected = Concat(c.pieces);
        Bytes dest(8192, kUntouched);
        ASSERT_EQ(image->ReadSectors(c.track, c.c, c.h, c.r, c.n, dest.data(), c.length),
                  static_cast<int>(expected.size()))
            << c.what;
        EXPECT_EQ(Prefix(dest, expected.size()), expected) << c.what;
        EXPECT_EQ(dest[expected.size()], kUntouched) << c.what;
    }
}

TEST(SectorRun, StopsAtAShortOrMissingStep) {
    DiskBuilder disk = StandardDisk(4);
    disk.AddSector(6, PatternSector(3, 0, 1));
    disk.AddSector(6, PatternSector(3, 0, 2, 3, 512));
    disk.AddSector(6, PatternSector(3, 0, 3));
    Image image(disk.Build());
    Bytes dest(4096, kUntouched);
    // The 512-byte sector's bytes are copied but not counted.
    EXPECT_EQ(image->ReadSectors(6, 3, 0, 1, 3, dest.data(), 3072), 1024);
    EXPECT_EQ(Prefix(dest, 1536), Concat({PatternData(3, 0, 1), PatternData(3, 0, 2, 512)}));
    // Track 4 (C 2, H 0) does not exist: a run from track 3 stops there.
    EXPECT_EQ(image->ReadSectors(3, 1, 1, 5, 3, dest.data(), 2048), 1024);
}

TEST(SectorRun, RecordAboveTheRangeStaysInItsTrack) {
    DiskBuilder disk;
    for (int r : {6, 7}) {
        disk.AddSector(0, PatternSector(0, 0, r));
    }
    disk.AddSector(1, PatternSector(0, 1, 1));
    Image image(disk.Build());
    Bytes dest(3072);
    EXPECT_EQ(image->ReadSectors(0, 0, 0, 6, 3, dest.data(), 2048), 2048);
    EXPECT_EQ(Prefix(dest, 2048), Concat({PatternData(0, 0, 6), PatternData(0, 0, 7)}));
    EXPECT_EQ(image->ReadSectors(0, 0, 0, 6, 3, dest.data(), 3072), 2048);
}

// Tracks 0 and 1 of sixteen 1,024-byte sectors R 1 to 16, C 0.
Bytes TwoTracksOfSixteen() {
    DiskBuilder disk;
    for (int track = 0; track < 2; ++track) {
        for (int r = 1; r <= 16; ++r) {
            disk.AddSector(track, PatternSector(0, track, r));
        }
    }
    return disk.Build();
}

// Until SetSectorRange says otherwise, a track's sectors are R 1 to 16: a
// run goes on to R 6 and beyond in its track, and from R 16 to the next.
TEST(SectorRun, TheDefaultRangeIsR1To16) {
    ImageFile file(TwoTracksOfSixteen());
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_TRUE(image.SelectDisk(0));
    Bytes dest(3072);
    EXPECT_EQ(image.ReadSectors(0, 0, 0, 5, 3, dest.data(), 2048), 2048);
    EXPECT_EQ(Prefix(dest, 2048), Concat({PatternData(0, 0, 5), PatternData(0, 0, 6)}));
    EXPECT_EQ(image.ReadSectors(0, 0, 0, 16, 3, dest.data(), 2048), 2048);
    EXPECT_EQ(Prefix(dest, 2048), Concat({PatternData(0, 0, 16), PatternData(0, 1, 1)}));
}

// The range set decides where a run goes on: after its last R, at its first
// R of the next track.
TEST(SectorRun, TheRangeSetDecidesWhereTheNextTrackStarts) {
    ImageFile file(TwoTracksOfSixteen());
    struct Case {
        int first;
        int last;
        int from;     // the run's first R, in track 0
        int secondR;  // the R its second sector has in track 1; 0 when there is none
    };
    const Case cases[] = {{1, 16, 16, 1}, {3, 16, 16, 3}, {3, 5, 5, 3}, {0, 2, 2, 0}};
    for (const Case& c : cases) {
        D88File image;
        image.SetSectorRange(c.first, c.last);
        ASSERT_TRUE(image.Open(file.Path().c_str()));
        ASSERT_TRUE(image.SelectDisk(0));
        const Bytes expected = c.secondR == 0 ? PatternData(0, 0, c.from)
                                              : Concat({PatternData(0, 0, c.from), PatternData(0, 1, c.secondR)});
        Bytes dest(2048);
        const int read = image.ReadSectors(0, 0, 0, c.from, 3, dest.data(), 2048);
        EXPECT_EQ(Bytes(dest.begin(), dest.begin() + read), expected) << c.first << " to " << c.last;
    }
}

TEST(SectorSize, FollowsTheSizeCodeUntilItOverflows) {
    struct Case {
        int n;
        int bytes;
    };
    const Case cases[] = {{0, 128}, {1, 256}, {3, 1024}, {8, 32768}, {9, 65536}, {23, 1 << 30},
                          {24, INT_MAX}, {255, INT_MAX}, {-1, INT_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(SectorSizeForCode(c.n), c.bytes) << "N " << c.n;
    }
}

TEST(SectorRun, StepSizeFollowsN) {
    DiskBuilder disk;
    for (int r = 1; r <= 3; ++r) {
        disk.AddSector(0, PatternSector(0, 0, r, 1, 256));
    }
    Image image(disk.Build());
    Bytes dest(768);
    EXPECT_EQ(image->ReadSectors(0, 0, 0, 1, 1, dest.data(), 768), 768);
    EXPECT_EQ(dest, Concat({PatternData(0, 0, 1, 256), PatternData(0, 0, 2, 256), PatternData(0, 0, 3, 256)}));
}

TEST(ListSectorIds, ListsStoredOrderWithinTheBuffer) {
    DiskBuilder shuffled;
    for (int r : {3, 1, 5, 2, 4}) {
        shuffled.AddSector(0, PatternSector(0, 0, r, 3, 128));
    }
    DiskBuilder countZero;
    for (int r = 1; r <= 3; ++r) {
        countZero.AddSector(0, WithCount(PatternSector(1, 0, r, 2, 8), 0));
    }
    DiskBuilder countOne;
    for (int r = 1; r <= 3; ++r) {
        countOne.AddSector(0, WithCount(PatternSector(0, 1, r, 1, 8), 1));
    }
    struct Case {
        const char* what;
        DiskBuilder disk;
        int maxLength;
        Bytes expected;
    };
    const Case cases[] = {
        {"whole track", shuffled, 100, {0, 0, 3, 3, 0, 0, 1, 3, 0, 0, 5, 3, 0, 0, 2, 3, 0, 0, 4, 3}},
        {"room for one entry and a half", shuffled, 6, {0, 0, 3, 3}},
        {"room for less than one", shuffled, 3, {}},
        {"no room", shuffled, 0, {}},
        {"negative room", shuffled, -4, {}},
        {"count 0 goes on to the end of the file", countZero, 100, {1, 0, 1, 2, 1, 0, 2, 2, 1, 0, 3, 2}},
        {"count 1 stops after one", countOne, 100, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Image image(c.disk.Build());
        Bytes dest(100, kUntouched);
        int got = image->ListSectorIds(0, dest.data(), c.maxLength);
        ASSERT_EQ(got, static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(Prefix(dest, c.expected.size()), c.expected) << c.what;
        EXPECT_EQ(dest[c.expected.size()], kUntouched) << c.what;
    }
}

TEST(Offsets, TrackOffsetSumDoesNotWrapAt32Bits) {
    // Disk 1's entry for track 0 plus its disk offset is 2^32 more than the
    // offset of disk 0's only sector: wrapped, it would find that sector.
    DiskBuilder first;
    first.AddSector(0, PatternSector(0, 0, 1));
    Bytes disk0 = first.Build();
    uint64_t disk1At = disk0.size();
    uint64_t target = (uint64_t{1} << 32) + first.TrackStart(0);
    Bytes disk1 = DiskBuilder().TrackOffset(0, static_cast<uint32_t>(target - disk1At)).DiskSize(0xFFFFFFFFu).Build();
    ImageFile file(Concat({disk0, disk1}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_TRUE(image.SelectDisk(0));
    uint8_t dest[1024];
    EXPECT_EQ(image.ReadSector(0, 0, 0, 1, 3, dest, 1024), 1024);
    ASSERT_TRUE(image.SelectDisk(1));
    EXPECT_EQ(image.ReadSector(0, 0, 0, 1, 3, dest, 1024), 0);
}

}  // namespace

// For comparing and printing records; in the records' namespace, where lookup finds them.
namespace dorvak {

static bool operator==(const SectorRecord& a, const SectorRecord& b) {
    return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n && a.statedCount == b.statedCount &&
           a.dataSize == b.dataSize && a.deleted == b.deleted && a.status == b.status && a.present == b.present &&
           a.position == b.position && a.at == b.at;
}

static std::ostream& operator<<(std::ostream& out, const SectorRecord& s) {
    return out << "(" << int{s.c} << "," << int{s.h} << "," << int{s.r} << "," << int{s.n} << ") count "
               << s.statedCount << " size " << s.dataSize << " deleted " << int{s.deleted} << " status "
               << int{s.status} << " present " << s.present << " position " << s.position << " at " << s.at;
}

}  // namespace dorvak

namespace {

TEST(ListSectors, RecordsEveryHeaderFieldInStoredOrder) {
    Sector deleted = PatternSector(0, 0, 2, 3, 512);
    deleted.deleted = 0x10;
    deleted.status = 0xB0;
    Sector lying = PatternSector(0, 0, 3, 2, 0);
    lying.count = 7;
    DiskBuilder track;
    track.AddSector(0, PatternSector(0, 0, 1));
    track.AddSector(0, deleted);
    track.AddSector(0, lying);
    DiskBuilder countZero;
    for (int r = 1; r <= 3; ++r) {
        countZero.AddSector(0, WithCount(PatternSector(1, 0, r, 2, 8), 0));
    }
    const std::vector<SectorRecord> whole = {
        {0, 0, 1, 3, 3, 1024, 0, 0}, {0, 0, 2, 3, 3, 512, 0x10, 0xB0}, {0, 0, 3, 2, 7, 0, 0, 0}};
    struct Case {
        const char* what;
        DiskBuilder disk;
        int track;
        int maxRecords;
        std::vector<SectorRecord> expected;
    };
    const Case cases[] = {
        {"whole track", track, 0, 10, whole},
        {"room for two", track, 0, 2, {whole[0], whole[1]}},
        {"no room", track, 0, 0, {}},
        {"negative room", track, 0, -1, {}},
        {"absent track", track, 1, 10, {}},
        {"count 0 goes on to the end of the file", countZero, 0, 10,
         {{1, 0, 1, 2, 0, 8, 0, 0}, {1, 0, 2, 2, 0, 8, 0, 0}, {1, 0, 3, 2, 0, 8, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Each header stands after the one before and its data, all in the file.
        std::vector<SectorRecord> expected = c.expected;
        int64_t at = c.disk.TrackStart(c.track);
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i].present = expected[i].dataSize;
            expected[i].position = static_cast<int>(i);
            expected[i].at = at;
            at += 16 + expected[i].dataSize;
        }
        Image image(c.disk.Build());
        const SectorRecord untouched = {0xEE, 0xEE, 0xEE, 0xEE, -7, -7, 0xEE, 0xEE};
        std::vector<SectorRecord> dest(11, untouched);
        int got = image->ListSectors(c.track, dest.data(), c.maxRecords);
        ASSERT_EQ(got, static_cast<int>(expected.size())) << c.what;
        EXPECT_EQ(std::vector<SectorRecord>(dest.begin(), dest.begin() + got), expected) << c.what;
        EXPECT_EQ(dest[static_cast<size_t>(got)], untouched) << c.what;
    }
}

TEST(ListSectors, DiskFieldsOfTheSelection) {
    ImageFile file(Concat({StandardDisk(1).Build(), DiskBuilder().WriteProtect(0x10).MediaType(0x20).TrackOffset(3, 0x150).Build()}));
    D88File image;
    EXPECT_EQ(image.GetWriteProtect(), -1);
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_TRUE(image.SelectDisk(1));
    EXPECT_EQ(image.GetWriteProtect(), 0x10);
    EXPECT_EQ(image.GetDiskOffset(), 0x2B0 + 5 * 1040);
    EXPECT_EQ(image.GetDiskSize(), 0x2B0u);
    EXPECT_EQ(image.GetTrackOffset(3), 0x150u);
    EXPECT_EQ(image.GetTrackOffset(164), 0u);
    EXPECT_FALSE(image.SelectDisk(2));
    EXPECT_EQ(image.GetWriteProtect(), -1);
    EXPECT_EQ(image.GetDiskOffset(), -1);
    EXPECT_EQ(image.GetDiskSize(), 0u);
}

}  // namespace

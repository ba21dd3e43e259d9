// Reading: runs of sectors across heads and tracks, where a run goes on
// after a track's last sector, where it stops and why, the marks it meets;
// a header's data by its place in the walk; the size a size code stands for.
#include "d88_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "d88_builder.h"
#include "test_files.h"

using namespace dorvak;

namespace {

// Puts built disk images into files, opens them with a D88File and compares what its reads return
// and store with known pattern bytes. Each test walks a table of rows holding inputs and expected
// results; tracks are read only after Open and then SelectDisk have succeeded. Destinations for
// runs, whole tracks and raw file bytes start out filled with 0xEE, and the byte after the
// expected data must still hold it, so a write too far shows up. The read of a single header,
// checked against fixed bytes first, then serves as the measure for the whole-track read. The
// size-code test needs no image.
constexpr uint8_t kUntouched = 0xEE;

// `length` must not exceed the size of `bytes`, since the end iterator is formed without a check.
Bytes Prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)); }

Sector WithStatus(Sector s, uint8_t status) {
    s.status = status;
    return s;
}

// Tracks 0 and 1 of sixteen 1,024-byte sectors R 1 to 16, C 0.
Bytes TwoTracksOfSixteen() {
    // Sixteen sectors a track give the reader's own range, R 1 to 16, a real last sector to cross
    // from. The track number doubles as H, which holds for C 0 only.
    DiskBuilder disk;
    for (int track = 0; track < 2; ++track) {
        for (int r = 1; r <= 16; ++r) {
            disk.AddSector(track, PatternSector(0, track, r));
        }
    }
    return disk.Build();
}

// The sector range a row reads with.
struct Range {
    int first, last;  // last 0: the reader's own, R 1 to 16
    bool beforeOpen;  // set before the image is opened
};
// R 1 to 5 are the sectors of a StandardDisk track, so a run leaves such a track right after its R
// 5.
constexpr Range kPlanRange = {1, 5, false};
constexpr Range kDefaultRange = {0, 0, false};

TEST(ReadRun, ReadsOnAcrossHeadsAndTracksAndSaysWhereItStopped) {
    const Bytes forty = StandardDisk(40).Build();
    // Tracks 0 to 3 are filled and track 6 is added, which leaves 4 and 5 without sectors: a run
    // leaving track 3 after R 5 has nowhere to go on.
    DiskBuilder shortMiddle = StandardDisk(4);
    shortMiddle.AddSector(6, PatternSector(3, 0, 1));
    // N 3 calls for 1,024 bytes but the sector holds 512, so a run must stop here although the ID
    // is found, and never reach R 3.
    shortMiddle.AddSector(6, PatternSector(3, 0, 2, 3, 512));
    shortMiddle.AddSector(6, PatternSector(3, 0, 3));
    const Bytes shortStep = shortMiddle.Build();
    DiskBuilder aboveRange;
    // Track 1 has an R 1 as bait: a reader that changed tracks at any R not below the range's last
    // would go there after R 6 instead of reading R 7.
    aboveRange.AddSector(0, PatternSector(0, 0, 6)).AddSector(0, PatternSector(0, 0, 7)).AddSector(1, PatternSector(0, 1, 1));
    DiskBuilder smallSectors;
    for (int r = 1; r <= 3; ++r) {
        smallSectors.AddSector(0, PatternSector(0, 0, r, 1, 256));
    }
    DiskBuilder marked;
    // Of the statuses 0xB0, 0, 0xA0 and 0x10, the rows expect only the first and third to count as
    // errors. A run from R 1 therefore reports two with R 1 first, and a run from R 2 reports one,
    // at R 3.
    marked.AddSector(0, WithStatus(PatternSector(0, 0, 1), 0xB0)).AddSector(0, PatternSector(0, 0, 2));
    marked.AddSector(0, WithStatus(PatternSector(0, 0, 3), 0xA0)).AddSector(0, WithStatus(PatternSector(0, 0, 4), 0x10));
    const Bytes sixteen = TwoTracksOfSixteen();
    auto p = [](int c, int h, int r) { return PatternData(c, h, r); };

    struct Case {
        const char* what;
        Bytes image;
        Range range;
        SectorAddress start;
        int length;
        int done;
        Bytes data;  // what the run leaves in its buffer, the failing step's bytes included
        SectorAddress failedAt = {};  // where it stopped, when done < length
        // kFound together with `done` below `length` means the sector was there but gave fewer
        // bytes than its step asked for.
        SearchEnd failure = SearchEnd::kFound;
        int marked = 0;   // error-marked sectors read
        int markedR = 0;  // the R of the first of them
    };
    // Addresses are track, C, H, R, N. From {3, 1, 1, 5, 3} with range 1 to 5, the first 1,024
    // bytes are R 5 of track 3; R then returns to 1, the track becomes 4, and H 1 turns to H 0 of
    // C 2, so the next step is {4, 2, 0, 1, 3}. A length that is no multiple of the step shortens
    // the last one: 1,300 is 1,024 and 276.
    const Case cases[] = {
        // Whole runs.
        {"head 1 to head 0 of the next cylinder", forty, kPlanRange, {3, 1, 1, 5, 3}, 2048, 2048, Concat({p(1, 1, 5), p(2, 0, 1)})},
        {"head 0 to head 1", forty, kPlanRange, {4, 2, 0, 5, 3}, 2048, 2048, Concat({p(2, 0, 5), p(2, 1, 1)})},
        {"four sectors of one track", forty, kPlanRange, {3, 1, 1, 1, 3}, 4096, 4096,
         Concat({p(1, 1, 1), p(1, 1, 2), p(1, 1, 3), p(1, 1, 4)})},
        {"across three tracks", forty, kPlanRange, {19, 9, 1, 5, 3}, 7168, 7168,
         Concat({p(9, 1, 5), p(10, 0, 1), p(10, 0, 2), p(10, 0, 3), p(10, 0, 4), p(10, 0, 5), p(10, 1, 1)})},
        {"length 0", forty, kPlanRange, {3, 1, 1, 1, 3}, 0, 0, {}},
        {"a negative length", forty, kPlanRange, {3, 1, 1, 1, 3}, -1, 0, {}},
        {"length 1000 is one step", forty, kPlanRange, {3, 1, 1, 1, 3}, 1000, 1000, PatternData(1, 1, 1, 1000)},
        {"the last step shorter", forty, kPlanRange, {3, 1, 1, 1, 3}, 1300, 1300, Concat({p(1, 1, 1), PatternData(1, 1, 2, 276)})},
        {"steps of the size N gives", smallSectors.Build(), kPlanRange, {0, 0, 0, 1, 1}, 768, 768,
         Concat({PatternData(0, 0, 1, 256), PatternData(0, 0, 2, 256), PatternData(0, 0, 3, 256)})},
        // Where a run goes on after a track's last sector.
        {"R above the range stays in its track", aboveRange.Build(), kPlanRange, {0, 0, 0, 6, 3}, 2048, 2048,
         Concat({p(0, 0, 6), p(0, 0, 7)})},
        {"the reader's own range goes on past R 5", sixteen, kDefaultRange, {0, 0, 0, 5, 3}, 2048, 2048,
         Concat({p(0, 0, 5), p(0, 0, 6)})},
        {"the reader's own range ends at R 16", sixteen, kDefaultRange, {0, 0, 0, 16, 3}, 2048, 2048,
         Concat({p(0, 0, 16), p(0, 1, 1)})},
        {"a range from R 3 starts the next track at R 3", sixteen, {3, 16, false}, {0, 0, 0, 16, 3}, 2048, 2048,
         Concat({p(0, 0, 16), p(0, 1, 3)})},
        {"a range R 3 to 5", sixteen, {3, 5, false}, {0, 0, 0, 5, 3}, 2048, 2048, Concat({p(0, 0, 5), p(0, 1, 3)})},
        {"a range set before the image is opened", StandardDisk(8).Build(), {1, 2, true}, {0, 0, 0, 2, 3}, 2048, 2048,
         Concat({p(0, 0, 2), p(0, 1, 1)})},
        // Where a run stops.
        {"a range from R 0, whose next track has no R 0", sixteen, {0, 2, false}, {0, 0, 0, 2, 3}, 2048, 1024, p(0, 0, 2),
         {1, 0, 1, 0, 3}, SearchEnd::kCountEnded},
        {"a step of 512 bytes", shortStep, kPlanRange, {6, 3, 0, 1, 3}, 3072, 1024, Concat({p(3, 0, 1), PatternData(3, 0, 2, 512)}),
         {6, 3, 0, 2, 3}, SearchEnd::kFound},
        {"a track the disk lacks", shortStep, kPlanRange, {3, 1, 1, 5, 3}, 2048, 1024, p(1, 1, 5), {4, 2, 0, 1, 3},
         SearchEnd::kNoTrack},
        {"a sector the track lacks", aboveRange.Build(), kPlanRange, {0, 0, 0, 6, 3}, 3072, 2048, Concat({p(0, 0, 6), p(0, 0, 7)}),
         {0, 0, 0, 8, 3}, SearchEnd::kCountEnded},
        {"another N at the start", forty, kPlanRange, {3, 1, 1, 1, 2}, 1024, 0, {}, {3, 1, 1, 1, 2}, SearchEnd::kCountEnded},
        // Marks met on the way, deleted data being no error.
        {"error marks", marked.Build(), kPlanRange, {0, 0, 0, 1, 3}, 4096, 4096,
         Concat({p(0, 0, 1), p(0, 0, 2), p(0, 0, 3), p(0, 0, 4)}), {}, SearchEnd::kFound, 2, 1},
        {"error marks after the start", marked.Build(), kPlanRange, {0, 0, 0, 2, 3}, 3072, 3072,
         Concat({p(0, 0, 2), p(0, 0, 3), p(0, 0, 4)}), {}, SearchEnd::kFound, 1, 3},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        // The row that sets its range this early uses 1 to 2 on tracks of five sectors. If opening
        // the image put back the reader's own range, the run would go on to R 3 rather than to
        // head 1.
        if (c.range.beforeOpen) {
            image.SetSectorRange(c.range.first, c.range.last);
        }
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        ASSERT_TRUE(image.SelectDisk(0)) << c.what;
        // Rows with `last` 0 make no call at all, which is what puts the reader's own range to the
        // test.
        if (c.range.last != 0 && !c.range.beforeOpen) {
            image.SetSectorRange(c.range.first, c.range.last);
        }
        // The longest run is 7,168 bytes, so the byte after the expected data lies inside the
        // buffer for every row.
        Bytes dest(8192, kUntouched);
        const RunRead run = image.ReadRun(c.start, dest.data(), c.length);
        EXPECT_EQ(run.done, c.done) << c.what;
        EXPECT_EQ(Prefix(dest, c.data.size()), c.data) << c.what;
        EXPECT_EQ(dest[c.data.size()], kUntouched) << c.what << ": a byte past the run was written";
        // Lengths of 0 and -1 both give `done` 0 and skip this block, since they ask for nothing
        // and so have no failing step.
        if (c.done < c.length) {
            const SectorAddress& at = run.failedAt;
            EXPECT_EQ((std::vector<int>{at.track, at.c, at.h, at.r, at.n}),
                      (std::vector<int>{c.failedAt.track, c.failedAt.c, c.failedAt.h, c.failedAt.r, c.failedAt.n}))
                << c.what;
            EXPECT_STREQ(SearchEndName(run.failure.end), SearchEndName(c.failure)) << c.what;
            // `done` counts whole steps only, and the failing step's bytes are reported apart. In
            // the 512-byte row 1,024 + 512 makes the 1,536 bytes expected in the buffer; where no
            // sector was found, `copied` has to be 0.
            EXPECT_EQ(run.done + run.failure.copied, static_cast<int>(c.data.size())) << c.what;
        }
        EXPECT_EQ(run.marked, c.marked > 0) << c.what;
        EXPECT_EQ(run.markedSectors, c.marked) << c.what;
        // With no marked sector there is no address to compare, so `markedAt` is looked at only
        // when the row expects one.
        if (c.marked > 0) {
            EXPECT_EQ(run.markedAt.r, c.markedR) << c.what;
        }
        // ReadSectors is the same run, giving the bytes of its whole steps.
        const SectorAddress& s = c.start;
        // In the 512-byte row this must give 1,024, not 1,536. The call comes after the buffer
        // checks because it writes to the same `dest`.
        EXPECT_EQ(image.ReadSectors(s.track, s.c, s.h, s.r, s.n, dest.data(), c.length), c.done) << c.what;
    }
}

TEST(ReadSectorAt, GivesTheDataOfAnyHeaderOfTheWalk) {
    // (0,0,1) twice, the second with other bytes, then a count that ends the
    // track after three, then a header the walk never reaches; the data of
    // the third is cut off by the end of the file.
    Sector copy = PatternSector(0, 0, 1);
    // Inverting makes every byte differ from the first copy, so a read that went by ID and
    // returned the first match for position 1 would fail.
    for (uint8_t& b : copy.data) {
        b = static_cast<uint8_t>(~b);
    }
    auto counted = [](Sector s) {
        s.count = 3;
        return s;
    };
    DiskBuilder disk;
    disk.AddSector(0, counted(PatternSector(0, 0, 1))).AddSector(0, counted(copy));
    disk.AddSector(0, counted(PatternSector(0, 0, 2))).AddSector(0, counted(PatternSector(0, 0, 3)));
    const Bytes whole = disk.Build();
    // A sector takes 1,040 bytes, 16 of header and 1,024 of data. Cutting 1,040 drops the fourth
    // sector, and 24 more leave the third with 1,000 bytes.
    ImageFile file(Prefix(whole, whole.size() - 1040 - 24));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_TRUE(image.SelectDisk(0));
    struct Case {
        int position, maxLength, result;
        Bytes data;
    };
    // Positions count from 0. One outside the walk gives -1, which keeps it apart from a sector
    // with no bytes to copy.
    const Case cases[] = {
        {0, 1024, 1024, PatternData(0, 0, 1)},
        {1, 1024, 1024, copy.data},
        {1, 10, 10, Prefix(copy.data, 10)},
        {2, 1024, 1000, PatternData(0, 0, 2, 1000)},
        {3, 1024, -1, {}},
        {-1, 1024, -1, {}},
    };
    for (const Case& c : cases) {
        unsigned char dest[1024];
        const int got = image.ReadSectorAt(0, c.position, dest, c.maxLength);
        EXPECT_EQ(got, c.result) << c.position;
        // A result of -1 would make a range that ends before it begins.
        if (got > 0) {
            EXPECT_EQ(Bytes(dest, dest + got), c.data) << c.position;
        }
    }
}

// The data of every header of a walk at once is the data each header has
// by its place, one after another, as far as the room goes.
TEST(ReadTrackData, EveryHeadersDataInOneWalk) {
    // The second header repeats the first one's ID with 100 bytes of data, so reading by ID could
    // never reach it.
    DiskBuilder shadowing;
    shadowing.AddSector(0, PatternSector(0, 0, 1)).AddSector(0, PatternSector(0, 0, 1, 3, 100));
    Sector zero = PatternSector(0, 0, 2, 1, 256);
    // A count of 0 ends a search by ID, but the row expects all five headers, so this walk has to
    // go on past it.
    zero.count = 0;
    shadowing.AddSector(0, zero).AddSector(0, PatternSector(0, 0, 3, 3, 0)).AddSector(0, PatternSector(0, 0, 4));
    const Bytes cutShort = StandardDisk(1).Build();
    struct Case {
        const char* what;
        Bytes image;
        int track;
        int room;
        int maxSectors;
        int headers;
    };
    // Running out of room shortens the data, not the walk: with 2,560 bytes the first two sectors
    // take 2,048, the third gets 512, and all five headers are still counted. Cutting 300 bytes
    // off the file leaves the fifth sector 724.
    const Case cases[] = {
        {"five whole sectors", StandardDisk(2).Build(), 1, 8192, 300, 5},
        {"copies, a count of 0, no data", shadowing.Build(), 0, 8192, 300, 5},
        {"the file ends inside the last", Prefix(cutShort, cutShort.size() - 300), 0, 8192, 300, 5},
        {"room for two and a half", StandardDisk(1).Build(), 0, 2560, 300, 5},
        {"no room", StandardDisk(1).Build(), 0, 0, 300, 5},
        {"three headers asked for", StandardDisk(1).Build(), 0, 8192, 3, 3},
        {"300 headers of 0 and 3 bytes", EndlessTrack(0, 300).Build(), 0, 8192, 300, 300},
        {"no such track", StandardDisk(1).Build(), 5, 8192, 300, 0},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()) && image.SelectDisk(0)) << c.what;
        // One byte more than the largest room, so there is a byte to check even after a read that
        // fills it.
        Bytes data(8192 + 1, kUntouched);
        // The 301st entry stays free when 300 headers are read; -7 is no length a read returns, so
        // an entry still holding it was not written.
        std::vector<int> lengths(301, -7);
        const int headers = image.ReadTrackData(c.track, data.data(), c.room, lengths.data(), c.maxSectors);
        // Stops the test on a wrong count, because `headers` is used below as an index into
        // `lengths`.
        ASSERT_EQ(headers, c.headers) << c.what;
        // Each header by its place, with the room the ones before left.
        Bytes expected;
        for (int i = 0; i < headers; ++i) {
            Bytes one(8192);
            // The room shrinks by what earlier headers copied, as it does inside the single walk,
            // so both cut the data at the same header and byte.
            const int room = c.room - static_cast<int>(expected.size());
            const int got = image.ReadSectorAt(c.track, i, one.data(), room);
            EXPECT_EQ(lengths[static_cast<size_t>(i)], got) << c.what << ": header " << i;
            // A negative result adds nothing; without the clamp it would give an end iterator
            // before the start.
            expected.insert(expected.end(), one.begin(), one.begin() + std::max(got, 0));
        }
        EXPECT_EQ(lengths[static_cast<size_t>(headers)], -7) << c.what;
        EXPECT_EQ(Prefix(data, expected.size()), expected) << c.what;
        EXPECT_EQ(data[expected.size()], kUntouched) << c.what;
    }
}

// The file's own bytes from a position, from the file and held in memory.
TEST(ReadFileBytes, GivesTheFilesBytesFromAPosition) {
    const Bytes bytes = StandardDisk(2).Build();
    const int64_t size = static_cast<int64_t>(bytes.size());
    ImageFile file(bytes);
    struct Case {
        int64_t position;
        int maxLength;
        int result;
    };
    // Reading is clipped at the end of the file: 100 bytes asked for at `size - 10` give 10. A
    // position at or past the end, a negative one, and a length of 0 or less all give 0, not -1.
    const Case cases[] = {{0, 16, 16}, {100, 1000, 1000}, {size - 10, 100, 10}, {size, 10, 0}, {size + 5, 10, 0},
                          {-1, 10, 0}, {0, 0, 0}, {0, -3, 0}};
    for (bool held : {false, true}) {
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()));
        Bytes room(bytes.size());
        // Both passes hold the image first. The file pass then opens the path again, so its rows
        // run on a reader that was held before and must give the same answers.
        ASSERT_EQ(image.HoldInMemory(room.data(), size), true);
        if (!held) {
            ASSERT_TRUE(image.Open(file.Path().c_str()));
        }
        for (const Case& c : cases) {
            const std::string what = std::to_string(c.position) + ", " + std::to_string(c.maxLength) +
                                     (held ? " (held in memory)" : " (file)");
            Bytes dest(1024, kUntouched);
            const int got = image.ReadFileBytes(c.position, dest.data(), c.maxLength);
            ASSERT_EQ(got, c.result) << what;
            if (got > 0) {
                EXPECT_EQ(Prefix(dest, static_cast<size_t>(got)),
                          Bytes(bytes.begin() + c.position, bytes.begin() + c.position + got))
                    << what;
            }
            // Where nothing is read, the first byte is the one that must be untouched.
            EXPECT_EQ(dest[got > 0 ? static_cast<size_t>(got) : 0], kUntouched) << what;
        }
    }
}

TEST(SectorSize, FollowsTheSizeCodeUntilItOverflows) {
    struct Case {
        int n;
        int bytes;
    };
    // The size is 128 shifted left by N: N 3 gives 1,024 and N 23 gives 2^30. N 24 would be 2^31,
    // one more than an int holds, so from there on, and for a negative N, the answer is INT_MAX.
    const Case cases[] = {{0, 128}, {1, 256}, {3, 1024}, {8, 32768}, {9, 65536}, {23, 1 << 30},
                          {24, INT_MAX}, {255, INT_MAX}, {-1, INT_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(SectorSizeForCode(c.n), c.bytes) << "N " << c.n;
    }
}

}  // namespace

// Listing a track: its headers in stored order as records and as IDs, what
// a search for each ID returns, and the summary of the whole track.
#include "d88_file.h"

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "selected_image.h"
#include "test_files.h"

using namespace dorvak;

namespace {

// Fills the ID buffer before a call, so that a byte written past the returned length shows. The
// IDs expected in this test do not contain it.
constexpr uint8_t kUntouched = 0xEE;

// Takes the sector by value, so the caller's copy keeps its own count. A sector whose count is not
// set gets the number of sectors on its track, as the expected counts of 3 and 5 below show.
Sector WithCount(Sector s, int count) {
    s.count = count;
    return s;
}

}  // namespace

// For comparing and printing records; in the records' namespace, where lookup finds them.
namespace dorvak {

// Leaves out reach, so a wrong reach does not fail these comparisons; two tests below check it by
// itself.
static bool operator==(const SectorRecord& a, const SectorRecord& b) {
    return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n && a.statedCount == b.statedCount &&
           a.dataSize == b.dataSize && a.deleted == b.deleted && a.status == b.status && a.present == b.present &&
           a.position == b.position && a.at == b.at;
}

// The int{} turns byte fields into numbers; streamed as they are, they would print as characters.
static std::ostream& operator<<(std::ostream& out, const SectorRecord& s) {
    return out << "(" << int{s.c} << "," << int{s.h} << "," << int{s.r} << "," << int{s.n} << ") count "
               << s.statedCount << " size " << s.dataSize << " deleted " << int{s.deleted} << " status "
               << int{s.status} << " present " << s.present << " position " << s.position << " at " << s.at;
}

}  // namespace dorvak

namespace {

// ListSectors gives every header's fields, and ListSectorIds the same
// headers' IDs, four bytes each, within the room given.
TEST(ListSectors, EveryHeaderInStoredOrderWithinTheRoom) {
    // N 3 stands for 1,024 bytes, but this sector holds 512: the size listed has to come from the
    // header's size field, not from N.
    Sector deleted = PatternSector(0, 0, 2, 3, 512);
    deleted.deleted = 0x10;
    deleted.status = 0xB0;
    // Has no data and states a count of 7 among three headers, so the record must repeat what the
    // header says rather than what is there.
    Sector lying = PatternSector(0, 0, 3, 2, 0);
    lying.count = 7;
    DiskBuilder track;
    track.AddSector(0, PatternSector(0, 0, 1)).AddSector(0, deleted).AddSector(0, lying);
    // Both tracks hold three headers and differ in the count stated: 0 lets the listing run
    // through all three, 1 ends it after the first.
    DiskBuilder countZero;
    DiskBuilder countOne;
    for (int r = 1; r <= 3; ++r) {
        countZero.AddSector(0, WithCount(PatternSector(1, 0, r, 2, 8), 0));
        countOne.AddSector(0, WithCount(PatternSector(0, 1, r, 1, 8), 1));
    }
    DiskBuilder shuffled;
    for (int r : {3, 1, 5, 2, 4}) {
        shuffled.AddSector(0, PatternSector(0, 0, r, 3, 128));
    }
    // Values run C, H, R, N, stated count, data size, deleted, status. The position, offset and
    // bytes present are filled in for each case in the loop below.
    const std::vector<SectorRecord> whole = {
        {0, 0, 1, 3, 3, 1024, 0, 0}, {0, 0, 2, 3, 3, 512, 0x10, 0xB0}, {0, 0, 3, 2, 7, 0, 0, 0}};
    std::vector<SectorRecord> inOrder;
    for (int r : {3, 1, 5, 2, 4}) {
        inOrder.push_back({0, 0, static_cast<uint8_t>(r), 3, 5, 128, 0, 0});
    }
    struct Case {
        const char* what;
        DiskBuilder disk;
        int track;
        int room;  // records; ListSectorIds is given four bytes a record, and two more
        std::vector<SectorRecord> expected;
        size_t drop = 0;  // bytes the file lacks at its end
    };
    // In the cut-off case each sector takes 16 + 1024 = 1040 bytes, five of them 5200. Dropping 3
    // * 1040 - 10 = 3110 leaves 2090, which is two sectors and 10 bytes of the third header. Ten
    // bytes are not a whole header, so two records are expected.
    const Case cases[] = {
        {"every field of every header", track, 0, 10, whole},
        {"stored order, not R order", shuffled, 0, 10, inOrder},
        {"room for two", track, 0, 2, {whole[0], whole[1]}},
        {"room for one", shuffled, 0, 1, {inOrder[0]}},
        {"no room", track, 0, 0, {}},
        {"negative room", track, 0, -1, {}},
        {"an absent track", track, 1, 10, {}},
        {"a count of 0 goes on to the end of the file", countZero, 0, 10,
         {{1, 0, 1, 2, 0, 8, 0, 0}, {1, 0, 2, 2, 0, 8, 0, 0}, {1, 0, 3, 2, 0, 8, 0, 0}}},
        {"a count of 1 stops after one", countOne, 0, 10, {{0, 1, 1, 1, 1, 8, 0, 0}}},
        {"a header cut off by the end of the file", StandardDisk(1), 0, 10,
         {{0, 0, 1, 3, 5, 1024, 0, 0}, {0, 0, 2, 3, 5, 1024, 0, 0}}, 3 * 1040 - 10},
    };
    for (const Case& c : cases) {
        // Each header stands after the one before and its data, all in the file.
        std::vector<SectorRecord> expected = c.expected;
        int64_t at = c.disk.TrackStart(c.track);
        // The data of every record expected here is whole, so present equals the data size. For
        // the first case the offsets are the track's start, then 1040 and 1568 bytes after it,
        // since the second sector takes 16 + 512.
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i].present = expected[i].dataSize;
            expected[i].position = static_cast<int>(i);
            expected[i].at = at;
            at += 16 + expected[i].dataSize;
        }
        const Bytes bytes = c.disk.Build();
        SelectedImage image(Bytes(bytes.begin(), bytes.end() - static_cast<long>(c.drop)));
        const SectorRecord untouched = {0xEE, 0xEE, 0xEE, 0xEE, -7, -7, 0xEE, 0xEE};
        // One record more than the largest room, so the record after the last one returned can be
        // checked even when the room is used up.
        std::vector<SectorRecord> records(11, untouched);
        const int got = image->ListSectors(c.track, records.data(), c.room);
        // Stops the test on a wrong number, because got is used as an index and as a range end
        // below.
        ASSERT_EQ(got, static_cast<int>(expected.size())) << c.what;
        EXPECT_EQ(std::vector<SectorRecord>(records.begin(), records.begin() + got), expected) << c.what;
        EXPECT_EQ(records[static_cast<size_t>(got)], untouched) << c.what;

        Bytes ids(50, kUntouched);
        Bytes expectedIds;
        for (const SectorRecord& s : expected) {
            expectedIds.insert(expectedIds.end(), {s.c, s.h, s.r, s.n});
        }
        // The two spare bytes cannot hold an ID and must stay unwritten: room for two records
        // gives 10 bytes, of which 8 are filled. A negative room is passed on as a negative byte
        // count.
        const int idBytes = image->ListSectorIds(c.track, ids.data(), c.room > 0 ? 4 * c.room + 2 : 4 * c.room);
        ASSERT_EQ(idBytes, static_cast<int>(expectedIds.size())) << c.what;
        EXPECT_EQ(Bytes(ids.begin(), ids.begin() + idBytes), expectedIds) << c.what;
        EXPECT_EQ(ids[static_cast<size_t>(idBytes)], kUntouched) << c.what;
    }
}

// Each record says what a search for its ID returns: itself, an earlier
// sector of the same ID, or nothing past a count of 0.
TEST(ListSectors, EachRecordSaysWhatASearchForItsIdReturns) {
    DiskBuilder disk;
    disk.AddSector(0, PatternSector(0, 0, 1)).AddSector(0, PatternSector(0, 0, 2));
    disk.AddSector(0, PatternSector(0, 0, 1));  // a second copy of (0,0,1)
    disk.AddSector(0, WithCount(PatternSector(0, 0, 3), 0));
    disk.AddSector(0, PatternSector(0, 0, 4)).AddSector(0, PatternSector(0, 0, 2));
    const Bytes whole = disk.Build();
    // The last sector's data is cut 24 bytes short by the end of the file.
    SelectedImage image(Bytes(whole.begin(), whole.end() - 24));
    SectorRecord records[8];
    ASSERT_EQ(image->ListSectors(0, records, 8), 6);
    // The last (0,0,2) lies past the count of 0, but a search for its ID
    // returns the earlier one, before the count: it is shadowed.
    const SearchReach expected[] = {SearchReach::kFound,     SearchReach::kFound,         SearchReach::kShadowed,
                                    SearchReach::kZeroCount, SearchReach::kPastZeroCount, SearchReach::kShadowed};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(SearchReachName(records[i].reach), SearchReachName(expected[i])) << i;
        EXPECT_EQ(records[i].present, i < 5 ? 1024 : 1000) << i;
    }
}

TEST(ListSectors, ManyDistinctIdsAndTheirCopies) {
    // 3,000 distinct IDs, then each of the first 100 again: the copies, and
    // only they, are shadowed, whatever order the sort put them in.
    DiskBuilder disk;
    // An ID is spread over C and R, so 2999 becomes C 11, R 183. The stated count of 65535 is
    // above 3100, so it does not end the walk early.
    for (int i = 0; i < 3100; ++i) {
        const int id = i < 3000 ? i : i - 3000;
        disk.AddSector(0, WithCount(PatternSector(id / 256, 0, id % 256, 3, 0), 65535));
    }
    SelectedImage image(disk.Build());
    static SectorRecord records[3100];
    ASSERT_EQ(image->ListSectors(0, records, 3100), 3100);
    int wrong = 0;
    for (int i = 0; i < 3100; ++i) {
        const int id = i < 3000 ? i : i - 3000;
        // Comparing the two conditions checks both ways: a copy not marked as shadowed fails, and
        // so does a first sector that is.
        const bool ok = records[i].position == i && records[i].c == id / 256 && records[i].r == id % 256 &&
                        (records[i].reach == SearchReach::kShadowed) == (i >= 3000);
        // Reports the first five wrong records at most, so that one fault does not flood the
        // output.
        if (!ok && ++wrong <= 5) {
            ADD_FAILURE() << "record " << i << ": C " << int{records[i].c} << " R " << int{records[i].r} << " "
                          << SearchReachName(records[i].reach);
        }
    }
}

TEST(SummarizeTrack, JudgesTheWholeTrack) {
    auto track = [](std::vector<Sector> sectors) {
        DiskBuilder disk;
        for (const Sector& s : sectors) {
            disk.AddSector(2, s);
        }
        return disk.Build();
    };
    auto run = [](int n, int from, int to) {
        std::vector<Sector> sectors;
        for (int r = from; r <= to; ++r) {
            sectors.push_back(PatternSector(1, 0, r, n, 128 << n));
        }
        return sectors;
    };
    std::vector<Sector> gap = run(3, 1, 5);
    gap.erase(gap.begin() + 2);
    std::vector<Sector> repeat = run(3, 1, 5);
    repeat[4].r = 2;
    std::vector<Sector> mixedN = run(1, 1, 16);
    mixedN[3] = PatternSector(1, 0, 4, 2, 512);
    std::vector<Sector> oddSize = run(3, 1, 5);
    oddSize[1] = PatternSector(1, 0, 2, 3, 512);
    std::vector<Sector> oversize = run(3, 1, 5);
    oversize[2] = PatternSector(1, 0, 3, 3, 1100);
    std::vector<Sector> stray = run(3, 1, 5);
    stray[4].c = 7;
    std::vector<Sector> interleaved = run(1, 1, 16);
    std::swap(interleaved[0], interleaved[9]);
    std::vector<Sector> uncounted = run(3, 1, 5);
    for (Sector& s : uncounted) {
        s.count = 6;
    }
    DiskBuilder endless = EndlessTrack(2, 300);
    const Bytes whole = track(run(3, 1, 5));
    const Bytes cutOff(whole.begin(), whole.end() - 24);
    struct Case {
        const char* what;
        Bytes image;
        TrackSummary expected;
    };
    const Case cases[] = {
        {"five sectors of 1,024 bytes", track(run(3, 1, 5)), {5, false, true, 3, 1, 5}},
        {"sixteen of 256", track(run(1, 1, 16)), {16, false, true, 1, 1, 16}},
        {"sixteen of 256, interleaved", track(interleaved), {16, false, true, 1, 1, 16}},
        {"R 0 to 8", track(run(2, 0, 8)), {9, false, true, 2, 0, 8}},
        {"one sector, R 0", track(run(3, 0, 0)), {1, false, true, 3, 0, 0}},
        {"a gap in R", track(gap), {4, false, false, -1, -1, -1}},
        {"an R twice", track(repeat), {5, false, false, -1, -1, -1}},
        {"N differs", track(mixedN), {16, false, false, -1, -1, -1}},
        {"a size that is not 128 << N", track(oddSize), {5, false, false, -1, -1, -1}},
        {"a size past 128 << N", track(oversize), {5, false, false, -1, -1, -1}},
        {"an ID of another cylinder", track(stray), {5, true, false, -1, -1, -1}},
        {"a count the headers do not reach", track(uncounted), {5, false, false, -1, -1, -1}},
        // A sector the file's end cuts off holds fewer bytes than 128 << N.
        {"the last sector cut off by the file's end", cutOff, {5, false, false, -1, -1, -1}},
        // The summary counts every header, however few a listing has room for.
        {"300 headers", endless.Build(), {300, false, false, -1, -1, -1}},
        {"70,000 headers, of which a walk visits 65,535", EndlessTrack(2, 70000).Build(), {65535, false, false, -1, -1, -1}},
        {"no such track", DiskBuilder().Build(), {0, false, false, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SelectedImage image(c.image);
        SectorRecord records[10];
        EXPECT_EQ(image->ListSectors(2, records, 10), c.expected.headers < 10 ? c.expected.headers : 10) << c.what;
        const TrackSummary got = image->SummarizeTrack(2);
        EXPECT_EQ(got.headers, c.expected.headers) << c.what;
        EXPECT_EQ(got.offTrack, c.expected.offTrack) << c.what;
        EXPECT_EQ(got.regular, c.expected.regular) << c.what;
        EXPECT_EQ(got.sizeCode, c.expected.sizeCode) << c.what;
        EXPECT_EQ(got.firstR, c.expected.firstR) << c.what;
        EXPECT_EQ(got.lastR, c.expected.lastR) << c.what;
    }
}

}  // namespace

// How a sector search ends, what a listing says a search will find, and the
// image file itself: refusals, identity, the disks past the index.
#include "d88_file.h"
#include "d88_layout.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "d88_builder.h"
#include "selected_image.h"
#include "test_files.h"

using namespace dorvak;

namespace {

Sector WithCount(Sector s, int count) {
    s.count = count;
    return s;
}

TEST(FindSector, SaysHowTheSearchEnded) {
    DiskBuilder five = StandardDisk(1);
    const Bytes fiveBytes = five.Build();
    const uint32_t fiveSize = static_cast<uint32_t>(fiveBytes.size());
    DiskBuilder zeroSecond;
    for (int r = 1; r <= 3; ++r) {
        zeroSecond.AddSector(0, WithCount(PatternSector(0, 0, r), r == 2 ? 0 : 3));
    }
    DiskBuilder emptySector = DiskBuilder().AddSector(0, PatternSector(0, 0, 1, 3, 0));
    // One header whose 8,000 bytes of data say it is the track's last, then a second.
    const Bytes bigFirst = DiskBuilder().AddSector(0, WithCount(PatternSector(0, 0, 1, 3, 8000), 1)).Build();
    Sector crcError = PatternSector(0, 0, 1);
    crcError.status = 0xB0;
    // Track 1's entry is the disk size: it leads to the second disk's header,
    // whose first 16 bytes read as the header of sector (0, 0, 7, 3) with a
    // count of 1 and 16 bytes of data.
    const Bytes intoNext = Concat({StandardDisk(1).TrackOffset(1, fiveSize).Build(),
                                   DiskBuilder().Name(std::string("\0\0\x07\x03\x01\0\0\0\0\0\0\0\0\0\x10\0", 16)).Build()});
    struct Case {
        const char* what;
        Bytes image;
        int track, r, maxLength;
        SectorSearch expected;
    };
    const Case cases[] = {
        {"found", fiveBytes, 0, 3, 1024, {SearchEnd::kFound, 3, 1024, 1024, 1024}},
        {"found, clamped", fiveBytes, 0, 3, 100, {SearchEnd::kFound, 3, 1024, 1024, 100}},
        {"found, maxLength 0", fiveBytes, 0, 3, 0, {SearchEnd::kFound, 3, 1024, 1024, 0}},
        {"found with no data", emptySector.Build(), 0, 1, 1024, {SearchEnd::kFound, 1, 0, 0, 0}},
        {"found, with its status", DiskBuilder().AddSector(0, crcError).Build(), 0, 1, 1024,
         {SearchEnd::kFound, 1, 1024, 1024, 1024, 0xB0}},
        {"entry equal to the disk size, followed into the next disk", intoNext, 1, 7, 1024,
         {SearchEnd::kFound, 1, 16, 16, 16}},
        {"found, data cut off by the end of the file", Bytes(fiveBytes.begin(), fiveBytes.end() - 1000), 0, 5, 1024,
         {SearchEnd::kFound, 5, 1024, 24, 24}},
        {"found, no data left at all", Bytes(fiveBytes.begin(), fiveBytes.end() - 1024), 0, 5, 1024,
         {SearchEnd::kFound, 5, 1024, 0, 0}},
        {"track entry 0", fiveBytes, 1, 1, 1024, {SearchEnd::kNoTrack, 0, 0, 0, 0}},
        {"track index 164", fiveBytes, 164, 1, 1024, {SearchEnd::kNoTrack, 0, 0, 0, 0}},
        {"entry past the disk", StandardDisk(1).TrackOffset(0, fiveSize + 1).Build(), 0, 1, 1024,
         {SearchEnd::kTrackPastDisk, 0, 0, 0, 0}},
        {"not among the track's sectors", fiveBytes, 0, 6, 1024, {SearchEnd::kCountEnded, 5, 0, 0, 0}},
        {"a count of 0 at the second header", zeroSecond.Build(), 0, 3, 1024, {SearchEnd::kZeroCount, 2, 0, 0, 0}},
        {"a count of 0 hides the sector itself", zeroSecond.Build(), 0, 2, 1024, {SearchEnd::kZeroCount, 2, 0, 0, 0}},
        {"the file ends after two headers", Bytes(fiveBytes.begin(), fiveBytes.begin() + 0x2B0 + 2 * 1040 + 5), 0, 4,
         1024, {SearchEnd::kFileEnded, 2, 0, 0, 0}},
        {"the walk bound", EndlessTrack(0, 65536).Build(), 0, 1, 1024, {SearchEnd::kWalkBound, 65535, 0, 0, 0}},
        // Passing over data that the file cuts off ends the walk there, for
        // sizes read through and sizes sought past alike.
        {"the file ends inside data passed over", Bytes(bigFirst.begin(), bigFirst.end() - 2000), 0, 2, 1024,
         {SearchEnd::kFileEnded, 1, 0, 0, 0}},
        {"the track starts past the end of the file", StandardDisk(1).TrackOffset(0, 0x10000).DiskSize(0x20000).Build(), 0, 1,
         1024, {SearchEnd::kFileEnded, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SelectedImage image(c.image);
        unsigned char dest[1024];
        const SectorSearch got = image->FindSector({c.track, 0, 0, c.r, 3}, dest, c.maxLength);
        EXPECT_STREQ(SearchEndName(got.end), SearchEndName(c.expected.end)) << c.what;
        EXPECT_EQ(got.headers, c.expected.headers) << c.what;
        EXPECT_EQ(got.dataSize, c.expected.dataSize) << c.what;
        EXPECT_EQ(got.present, c.expected.present) << c.what;
        EXPECT_EQ(got.copied, c.expected.copied) << c.what;
        EXPECT_EQ(got.status, c.expected.status) << c.what;
        // ReadSector is the same search, giving the bytes copied.
        EXPECT_EQ(image->ReadSector(c.track, 0, 0, c.r, 3, dest, c.maxLength), c.expected.copied) << c.what;
    }
}

TEST(ReadRun, NamesTheStepThatFellShort) {
    SelectedImage image(StandardDiskWithTrack(4, {PatternSector(2, 0, 1, 3, 512)}).Build());
    unsigned char dest[3072];
    // (1,1,5) of track 3, then (2,0,1) of track 4, which holds 512 bytes.
    const RunRead shortStep = image->ReadRun({3, 1, 1, 5, 3}, dest, 3072);
    EXPECT_EQ(shortStep.done, 1024);
    EXPECT_EQ(shortStep.failedAt.track, 4);
    EXPECT_EQ(shortStep.failedAt.c, 2);
    EXPECT_EQ(shortStep.failedAt.h, 0);
    EXPECT_EQ(shortStep.failedAt.r, 1);
    EXPECT_STREQ(SearchEndName(shortStep.failure.end), "found");
    EXPECT_EQ(shortStep.failure.copied, 512);
    EXPECT_EQ(Bytes(dest + 1024, dest + 1536), PatternData(2, 0, 1, 512));
    // Then (2,0,2), which track 4 lacks.
    const RunRead missing = image->ReadRun({4, 2, 0, 2, 3}, dest, 1024);
    EXPECT_EQ(missing.done, 0);
    EXPECT_EQ(missing.failedAt.r, 2);
    EXPECT_STREQ(SearchEndName(missing.failure.end), "count-ended");
    const RunRead whole = image->ReadRun({3, 1, 1, 1, 3}, dest, 3072);
    EXPECT_EQ(whole.done, 3072);
}

// No disk to search is its own answer, apart from a track the disk lacks.
TEST(FindSector, TellsNoDiskFromNoTrack) {
    ImageFile file(StandardDisk(2).Build());
    ImageFile tooShort(Bytes(kDiskHeaderSize - 1, 0));
    unsigned char dest[1024];
    struct Case {
        const char* what;
        const char* path;  // nullptr: no image opened
        int disk;          // -1: none selected
        int track;
        SearchEnd expected;
    };
    const std::string path = file.Path();
    const std::string shortPath = tooShort.Path();
    const Case cases[] = {
        {"no image open", nullptr, -1, 0, SearchEnd::kNoDisk},
        {"no disk selected", path.c_str(), -1, 0, SearchEnd::kNoDisk},
        {"a disk past the file's", path.c_str(), 1, 0, SearchEnd::kNoDisk},
        {"a file shorter than a disk header", shortPath.c_str(), 0, 0, SearchEnd::kNoDisk},
        {"a track past the disk's two", path.c_str(), 0, 2, SearchEnd::kNoTrack},
        {"a negative track index", path.c_str(), 0, -1, SearchEnd::kNoTrack},
        {"track index 164", path.c_str(), 0, 164, SearchEnd::kNoTrack},
    };
    for (const Case& c : cases) {
        D88File image;
        if (c.path != nullptr) {
            ASSERT_TRUE(image.Open(c.path)) << c.what;
        }
        if (c.disk >= 0) {
            image.SelectDisk(c.disk);
        }
        const SectorSearch got = image.FindSector({c.track, 0, 0, 1, 3}, dest, sizeof dest);
        EXPECT_STREQ(SearchEndName(got.end), SearchEndName(c.expected)) << c.what;
        EXPECT_EQ(got.headers, 0) << c.what;
        EXPECT_EQ(image.ListSectors(c.track, nullptr, 0), 0) << c.what;
    }
}

const char* ReachName(SearchReach reach) {
    switch (reach) {
        case SearchReach::kFound: return "found";
        case SearchReach::kShadowed: return "shadowed";
        case SearchReach::kZeroCount: return "count 0";
        case SearchReach::kPastZeroCount: return "past count 0";
    }
    return "?";
}

TEST(ListSectors, EachRecordSaysWhatASearchForItsIdReturns) {
    DiskBuilder disk;
    disk.AddSector(0, PatternSector(0, 0, 1));
    disk.AddSector(0, PatternSector(0, 0, 2));
    disk.AddSector(0, PatternSector(0, 0, 1));  // a second copy of (0,0,1)
    disk.AddSector(0, WithCount(PatternSector(0, 0, 3), 0));
    disk.AddSector(0, PatternSector(0, 0, 4));
    disk.AddSector(0, PatternSector(0, 0, 2));
    const Bytes whole = disk.Build();
    // The last sector's data is cut 24 bytes short by the end of the file.
    SelectedImage image(Bytes(whole.begin(), whole.end() - 24));
    SectorRecord records[8];
    ASSERT_EQ(image->ListSectors(0, records, 8), 6);
    const char* expected[] = {"found", "found", "shadowed", "count 0", "past count 0", "past count 0"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(ReachName(records[i].reach), expected[i]) << i;
        EXPECT_EQ(records[i].present, i < 5 ? 1024 : 1000) << i;
    }
    EXPECT_EQ(image->SummarizeTrack(0).headers, 6);
    EXPECT_EQ(image->ListSectors(0, records, 2), 2);
}

TEST(ListSectors, TheSummaryIsNotLimitedByRoom) {
    SelectedImage image(EndlessTrack(0, 300).Build());
    SectorRecord records[10];
    EXPECT_EQ(image->ListSectors(0, records, 10), 10);
    EXPECT_EQ(image->SummarizeTrack(0).headers, 300);
    EXPECT_EQ(image->SummarizeTrack(1).headers, 0);
}

TEST(ListSectors, ManyDistinctIdsAndTheirCopies) {
    // 3,000 distinct IDs, then each of the first 100 again: the copies, and
    // only they, are shadowed, whatever order the sort put them in.
    DiskBuilder disk;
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
        const bool ok = records[i].position == i && records[i].c == id / 256 && records[i].r == id % 256 &&
                        (records[i].reach == SearchReach::kShadowed) == (i >= 3000);
        if (!ok && ++wrong <= 5) {
            ADD_FAILURE() << "record " << i << ": C " << int{records[i].c} << " R " << int{records[i].r} << " "
                          << ReachName(records[i].reach);
        }
    }
}

TEST(ReadSectorAt, GivesTheDataOfAnyHeaderOfTheWalk) {
    // (0,0,1) twice, the second with other bytes, then a count that ends the
    // track after three, then a header the walk never reaches; the data of
    // the third is cut off by the end of the file.
    Sector copy = PatternSector(0, 0, 1);
    for (uint8_t& b : copy.data) {
        b = static_cast<uint8_t>(~b);
    }
    DiskBuilder disk;
    disk.AddSector(0, WithCount(PatternSector(0, 0, 1), 3)).AddSector(0, WithCount(copy, 3));
    disk.AddSector(0, WithCount(PatternSector(0, 0, 2), 3)).AddSector(0, WithCount(PatternSector(0, 0, 3), 3));
    Bytes image = disk.Build();
    SelectedImage selected(Bytes(image.begin(), image.end() - 1040 - 24));
    struct Case {
        int position, maxLength, result;
        Bytes data;
    };
    const Case cases[] = {
        {0, 1024, 1024, PatternData(0, 0, 1)},
        {1, 1024, 1024, copy.data},
        {1, 10, 10, Bytes(copy.data.begin(), copy.data.begin() + 10)},
        {2, 1024, 1000, PatternData(0, 0, 2, 1000)},
        {3, 1024, -1, {}},
        {-1, 1024, -1, {}},
    };
    for (const Case& c : cases) {
        unsigned char dest[1024];
        const int got = selected->ReadSectorAt(0, c.position, dest, c.maxLength);
        EXPECT_EQ(got, c.result) << c.position;
        if (got > 0) {
            EXPECT_EQ(Bytes(dest, dest + got), c.data) << c.position;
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
    std::vector<Sector> stray = run(3, 1, 5);
    stray[4].c = 7;
    std::vector<Sector> interleaved = run(1, 1, 16);
    std::swap(interleaved[0], interleaved[9]);
    std::vector<Sector> uncounted = run(3, 1, 5);
    for (Sector& s : uncounted) {
        s.count = 6;
    }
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
        {"an ID of another cylinder", track(stray), {5, true, false, -1, -1, -1}},
        {"a count the headers do not reach", track(uncounted), {5, false, false, -1, -1, -1}},
        {"no such track", DiskBuilder().Build(), {0, false, false, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SelectedImage image(c.image);
        const TrackSummary got = image->SummarizeTrack(2);
        EXPECT_EQ(got.headers, c.expected.headers) << c.what;
        EXPECT_EQ(got.offTrack, c.expected.offTrack) << c.what;
        EXPECT_EQ(got.regular, c.expected.regular) << c.what;
        EXPECT_EQ(got.sizeCode, c.expected.sizeCode) << c.what;
        EXPECT_EQ(got.firstR, c.expected.firstR) << c.what;
        EXPECT_EQ(got.lastR, c.expected.lastR) << c.what;
    }
}

TEST(OpenImage, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.File("socket");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string link = dir.File("link-to-dir");
    ASSERT_EQ(symlink(dir.Path().c_str(), link.c_str()), 0);
    ImageFile regular(StandardDisk(1).Build());
    const std::string linkToImage = dir.File("link-to-image");
    ASSERT_EQ(symlink(regular.Path().c_str(), linkToImage.c_str()), 0);

    struct Case {
        std::string path;
        OpenStatus status;
        int error;
        int disks;
    };
    const Case cases[] = {
        {dir.Path(), OpenStatus::kNotRegularFile, 0, 0},
        {link, OpenStatus::kNotRegularFile, 0, 0},
        {fifo, OpenStatus::kNotRegularFile, 0, 0},  // no writer: must not block
        {"/dev/null", OpenStatus::kNotRegularFile, 0, 0},
        {dir.File("missing"), OpenStatus::kCannotOpen, ENOENT, 0},
        {socketPath, OpenStatus::kCannotOpen, ENXIO, 0},
        {regular.Path(), OpenStatus::kOpened, 0, 1},
        {linkToImage, OpenStatus::kOpened, 0, 1},
    };
    for (const Case& c : cases) {
        D88File image;
        const OpenResult got = image.OpenImage(c.path.c_str());
        EXPECT_EQ(static_cast<int>(got.status), static_cast<int>(c.status)) << c.path;
        EXPECT_EQ(got.error, c.error) << c.path;
        EXPECT_EQ(image.GetDiskCount(), c.disks) << c.path;
        EXPECT_EQ(image.Open(c.path.c_str()), c.status == OpenStatus::kOpened) << c.path;
    }
    close(sock);
}

TEST(OpenStream, ReadsAnImageFromAStreamTheCallerOpened) {
    Bytes bytes = StandardDisk(2).Build();
    D88File image;
    EXPECT_FALSE(image.OpenStream(nullptr));
    ASSERT_TRUE(image.OpenStream(fmemopen(bytes.data(), bytes.size(), "rb")));
    ASSERT_EQ(image.GetDiskCount(), 1);
    ASSERT_TRUE(image.SelectDisk(0));
    unsigned char dest[1024];
    EXPECT_EQ(image.ReadSector(1, 0, 1, 5, 3, dest, 1024), 1024);
    EXPECT_EQ(Bytes(dest, dest + 1024), PatternData(0, 1, 5));
    EXPECT_EQ(image.GetFileSize(), static_cast<int64_t>(bytes.size()));
    // An empty stream is a file of 0 bytes, which holds no disk.
    D88File empty;
    ASSERT_TRUE(empty.OpenStream(tmpfile()));
    EXPECT_EQ(empty.GetFileSize(), 0);
    EXPECT_EQ(empty.GetDiskCount(), 0);
    EXPECT_EQ(empty.JudgeDiskPresence(), DiskPresence::kShorterThanHeader);
}

TEST(Index, SaysWhenMoreDisksFollowThe64th) {
    const Bytes disk = DiskBuilder().Name("D").Build();
    struct Case {
        int disks;
        bool more;
    };
    for (const Case& c : {Case{63, false}, Case{64, false}, Case{65, true}}) {
        ImageFile file(Concat(std::vector<Bytes>(static_cast<size_t>(c.disks), disk)));
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()));
        EXPECT_EQ(image.GetDiskCount(), c.disks < 64 ? c.disks : 64) << c.disks;
        EXPECT_EQ(image.MoreDisksFollow(), c.more) << c.disks;
    }
}

TEST(Close, LeavesNoSelectionBehind) {
    // Single-sided, one track a cylinder: its track 3 is C 3, H 0.
    DiskBuilder oneSided = DiskBuilder().Name("OLD").MediaType(0x30).WriteProtect(0x10);
    for (int track = 0; track < 4; ++track) {
        oneSided.AddSector(track, PatternSector(track, 0, 1));
    }
    ImageFile file(oneSided.Build());
    ImageFile empty(Bytes{});
    const std::string emptyPath = empty.Path();
    for (const char* next : {static_cast<const char*>(nullptr), emptyPath.c_str()}) {
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()));
        ASSERT_TRUE(image.SelectDisk(0));
        ASSERT_EQ(image.GetWriteProtect(), 0x10);
        ASSERT_EQ(image.GetTrackCylinderHead(3).c, 3);
        ASSERT_TRUE(image.Open(next));
        const char* what = next == nullptr ? "closed" : "another file opened";
        EXPECT_EQ(image.GetWriteProtect(), -1) << what;
        EXPECT_EQ(image.GetMediaType(), -1) << what;
        EXPECT_STREQ(image.GetDiskName(), "") << what;
        EXPECT_EQ(image.GetDiskSize(), 0u) << what;
        EXPECT_EQ(image.GetDiskOffset(), -1) << what;
        EXPECT_EQ(image.GetTrackOffset(0), 0u) << what;
        EXPECT_FALSE(image.MoreDisksFollow()) << what;
        EXPECT_EQ(image.GetFileSize(), 0) << what;
        EXPECT_EQ(image.GetDiskCount(), 0) << what;
        // Without a disk, tracks go by the track rule: 3 is C 1, H 1.
        EXPECT_EQ(image.GetTrackCylinderHead(3).c, 1) << what;
        EXPECT_EQ(image.GetTrackCylinderHead(3).h, 1) << what;
    }
    // A reader never opened says the same.
    D88File fresh;
    EXPECT_EQ(fresh.GetFileSize(), 0);
    EXPECT_EQ(fresh.GetDiskCount(), 0);
    EXPECT_EQ(fresh.GetWriteProtect(), -1);
    EXPECT_EQ(fresh.GetMediaType(), -1);
    EXPECT_EQ(fresh.GetDiskOffset(), -1);
    EXPECT_EQ(fresh.GetTrackOffset(0), 0u);
    EXPECT_FALSE(fresh.MoreDisksFollow());
}

}  // namespace

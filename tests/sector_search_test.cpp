// Searching a track for a sector ID: what a search finds, what it copies,
// and how it ends when it finds nothing, for every way a file can lead it
// there or stop it, read from the file and from the file held in memory.
#include "d88_file.h"
#include "d88_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "d88_builder.h"
#include "test_files.h"

using namespace dorvak;

namespace {

constexpr uint8_t kUntouched = 0xEE;
// The disk a row searches: a disk index, or one of these.
constexpr int kNoImage = -2;      // no image opened
constexpr int kNoneSelected = -1;  // the image opened, no disk selected

Sector WithCount(Sector s, int count) {
    s.count = count;
    return s;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t length) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + length));
}

Bytes Prefix(const Bytes& bytes, size_t length) { return Slice(bytes, 0, length); }

DiskBuilder Track0(const std::vector<Sector>& sectors) {
    DiskBuilder disk;
    for (const Sector& s : sectors) {
        disk.AddSector(0, s);
    }
    return disk;
}

// A stream over bytes in memory that refuses to seek at or past `limit`, as
// a device or a damaged medium can.
struct RefusingStream {
    const Bytes* bytes;
    int64_t at;
    int64_t limit;

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* s = static_cast<RefusingStream*>(cookie);
        const int64_t left = static_cast<int64_t>(s->bytes->size()) - s->at;
        const size_t count = left <= 0 ? 0 : std::min(size, static_cast<size_t>(left));
        std::memcpy(buffer, s->bytes->data() + s->at, count);
        s->at += static_cast<int64_t>(count);
        return static_cast<ssize_t>(count);
    }
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto* s = static_cast<RefusingStream*>(cookie);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : static_cast<int64_t>(s->bytes->size());
        if (base + *offset >= s->limit) {
            return -1;
        }
        s->at = base + *offset;
        *offset = s->at;
        return 0;
    }
    FILE* Open() { return fopencookie(this, "rb", {Read, nullptr, Seek, nullptr}); }
};

struct Case {
    const char* what;
    Bytes image;
    SectorAddress at;
    int maxLength;
    SectorSearch expected;
    Bytes data;              // what the search copies
    int disk = 0;            // or kNoImage, kNoneSelected
    int64_t seekLimit = -1;  // when set, the stream refuses seeks from here on
};

// How each row's reader is opened.
enum class Source { kFile, kMemory, kStream };

const char* SourceName(Source source) {
    return source == Source::kFile ? "file" : source == Source::kMemory ? "held in memory" : "stream";
}

// Checks one row's search with the reader opened from `source`.
void CheckSearch(const Case& c, Source source) {
    const std::string what = std::string(c.what) + " (" + SourceName(source) + ")";
    ImageFile file(c.image);
    RefusingStream stream = {&c.image, 0, c.seekLimit};
    Bytes held(c.image.size());
    D88File image;
    if (c.disk != kNoImage) {
        ASSERT_TRUE(source == Source::kStream ? image.OpenStream(stream.Open()) : image.Open(file.Path().c_str())) << what;
    }
    if (source == Source::kMemory) {
        ASSERT_TRUE(image.HoldInMemory(held.data(), static_cast<int64_t>(held.size()))) << what;
    }
    if (c.disk >= 0) {
        image.SelectDisk(c.disk);
    }
    image.SetSectorRange(1, 5);
    Bytes dest(70000, kUntouched);
    const SectorSearch got = image.FindSector(c.at, dest.data(), c.maxLength);
    EXPECT_STREQ(SearchEndName(got.end), SearchEndName(c.expected.end)) << what;
    EXPECT_EQ(got.headers, c.expected.headers) << what;
    EXPECT_EQ(got.dataSize, c.expected.dataSize) << what;
    EXPECT_EQ(got.present, c.expected.present) << what;
    EXPECT_EQ(got.copied, c.expected.copied) << what;
    EXPECT_EQ(got.status, c.expected.status) << what;
    EXPECT_EQ(Prefix(dest, c.data.size()), c.data) << what;
    const size_t copied = got.copied > 0 ? static_cast<size_t>(got.copied) : 0;
    EXPECT_EQ(dest[copied], kUntouched) << what << ": a byte past the copy was written";
    // ReadSector is the same search, giving the bytes copied.
    const SectorAddress& a = c.at;
    EXPECT_EQ(image.ReadSector(a.track, a.c, a.h, a.r, a.n, dest.data(), c.maxLength), c.expected.copied) << what;
    if (c.expected.end != SearchEnd::kFound) {
        // A run that starts there reads nothing.
        EXPECT_EQ(image.ReadSectors(a.track, a.c, a.h, a.r, a.n, dest.data(), 2048), 0) << what;
    }
    if (c.expected.end == SearchEnd::kNoDisk || c.expected.end == SearchEnd::kNoTrack ||
        c.expected.end == SearchEnd::kTrackPastDisk || c.expected.end == SearchEnd::kTrackUnreachable) {
        // With no track to walk, a listing has nothing either.
        EXPECT_EQ(image.ListSectors(a.track, nullptr, 0), 0) << what;
        EXPECT_EQ(image.ListSectorIds(a.track, dest.data(), 1024), 0) << what;
    }
}

TEST(FindSector, FindsOrSaysHowTheSearchEnded) {
    const DiskBuilder five = StandardDisk(1);
    const Bytes fiveBytes = five.Build();
    const uint32_t fiveSize = static_cast<uint32_t>(fiveBytes.size());
    const Bytes eight = StandardDisk(8).Build();
    const Bytes twoTracks = StandardDisk(2).Build();
    // Track 1's entry is the disk size: it leads to the second disk's header,
    // whose first 16 bytes read as the header of sector (0, 0, 7, 3) with a
    // count of 1 and 16 bytes of data.
    const Bytes intoNext = Concat({StandardDisk(1).TrackOffset(1, fiveSize).Build(),
                                   DiskBuilder().Name(std::string("\0\0\x07\x03\x01\0\0\0\0\0\0\0\0\0\x10\0", 16)).Build()});
    Sector crcError = PatternSector(0, 0, 1);
    crcError.status = 0xB0;
    Sector otherCopy = PatternSector(9, 9, 9, 3, 1024);
    otherCopy.c = 0;
    otherCopy.h = 0;
    otherCopy.r = 2;  // the ID of (0,0,2), other bytes
    const Bytes zeroSecond = Track0({WithCount(PatternSector(0, 0, 1), 3), WithCount(PatternSector(0, 0, 2), 0),
                                     WithCount(PatternSector(0, 0, 3), 3)})
                                 .Build();
    // One header whose 8,000 bytes of data say it is the track's last, then a second.
    const Bytes bigFirst = Track0({WithCount(PatternSector(0, 0, 1, 3, 8000), 1)}).Build();
    const Bytes sizes = Track0({PatternSector(0, 0, 1, 3, 0), PatternSector(0, 0, 2, 3, 65535), PatternSector(0, 0, 3, 3, 16)}).Build();
    // No header count ends this track of 70,000 sectors: a walk gives up after
    // the most sectors a count can state. Positions 65534, 65535, ... hold one
    // byte each and are R 2, 3, ...; the rest are empty R 1.
    DiskBuilder long70k;
    for (int i = 0; i < 70000; ++i) {
        Sector s = PatternSector(0, 0, i < 65534 ? 1 : i - 65534 + 2, 3, i < 65534 ? 0 : 1);
        s.count = i % 60000 + 3;  // never position + 1
        long70k.AddSector(0, s);
    }
    const Bytes longTrack = long70k.Build();
    // Disk 1's entry for track 0 plus its disk offset is 2^32 more than the
    // offset of disk 0's only sector: wrapped, it would find that sector.
    DiskBuilder first = Track0({PatternSector(0, 0, 1)});
    const Bytes disk0 = first.Build();
    const uint64_t target = (uint64_t{1} << 32) + first.TrackStart(0);
    const Bytes wrapping =
        Concat({disk0, DiskBuilder().TrackOffset(0, static_cast<uint32_t>(target - disk0.size())).DiskSize(0xFFFFFFFFu).Build()});
    // The C library seeks to the start of the 8 KiB block a position lies
    // in and reads on from there: the stream refuses track 7's block.
    const int64_t track7 = StandardDisk(8).TrackStart(7) / 8192 * 8192;

    const Case cases[] = {
        // Found, and what is copied.
        {"the first sector", fiveBytes, {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFound, 1, 1024, 1024, 1024}, PatternData(0, 0, 1)},
        {"a later sector", fiveBytes, {0, 0, 0, 3, 3}, 1024, {SearchEnd::kFound, 3, 1024, 1024, 1024}, PatternData(0, 0, 3)},
        {"the first of two with the ID", Track0({PatternSector(0, 0, 1), PatternSector(0, 0, 2), otherCopy}).Build(),
         {0, 0, 0, 2, 3}, 1024, {SearchEnd::kFound, 2, 1024, 1024, 1024}, PatternData(0, 0, 2)},
        {"high byte values", Track0({PatternSector(0xFF, 0x80, 0xF5, 0xFF, 64)}).Build(), {0, 0xFF, 0x80, 0xF5, 0xFF}, 1024,
         {SearchEnd::kFound, 1, 64, 64, 64}, PatternData(0xFF, 0x80, 0xF5, 64)},
        {"clamped to maxLength", fiveBytes, {0, 0, 0, 3, 3}, 100, {SearchEnd::kFound, 3, 1024, 1024, 100}, PatternData(0, 0, 3, 100)},
        {"maxLength 0", fiveBytes, {0, 0, 0, 3, 3}, 0, {SearchEnd::kFound, 3, 1024, 1024, 0}, {}},
        {"maxLength negative", fiveBytes, {0, 0, 0, 3, 3}, -5, {SearchEnd::kFound, 3, 1024, 1024, 0}, {}},
        {"a short sector", Track0({PatternSector(0, 0, 1, 3, 512)}).Build(), {0, 0, 0, 1, 3}, 1024,
         {SearchEnd::kFound, 1, 512, 512, 512}, PatternData(0, 0, 1, 512)},
        {"a sector of no data", sizes, {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFound, 1, 0, 0, 0}, {}},
        {"a sector of 65,535 bytes, whole", sizes, {0, 0, 0, 2, 3}, 70000, {SearchEnd::kFound, 2, 65535, 65535, 65535},
         PatternData(0, 0, 2, 65535)},
        {"the sector after 65,535 bytes", sizes, {0, 0, 0, 3, 3}, 1024, {SearchEnd::kFound, 3, 16, 16, 16}, PatternData(0, 0, 3, 16)},
        {"with its status", Track0({crcError}).Build(), {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFound, 1, 1024, 1024, 1024, 0xB0},
         PatternData(0, 0, 1)},
        {"a later header's count extends the walk",
         Track0({WithCount(PatternSector(0, 0, 1), 2), WithCount(PatternSector(0, 0, 2), 9), PatternSector(0, 0, 3)}).Build(),
         {0, 0, 0, 3, 3}, 1024, {SearchEnd::kFound, 3, 1024, 1024, 1024}, PatternData(0, 0, 3)},
        {"an entry equal to the disk size, followed into the next disk", intoNext, {1, 0, 0, 7, 3}, 1024,
         {SearchEnd::kFound, 1, 16, 16, 16}, Slice(intoNext, fiveSize + 16, 16)},
        {"a walk whose counts never end it, to its last sector", EndlessTrack(0, 50).Build(), {0, 0, 0, 149, 3}, 3,
         {SearchEnd::kFound, 50, 3, 3, 3}, PatternData(0, 0, 149, 3)},
        {"the last header before the walk's bound", longTrack, {0, 0, 0, 2, 3}, 1, {SearchEnd::kFound, 65535, 1, 1, 1},
         PatternData(0, 0, 2, 1)},
        // Found, with less data than its header states.
        {"data cut off by the end of the file", Prefix(fiveBytes, fiveBytes.size() - 1000), {0, 0, 0, 5, 3}, 1024,
         {SearchEnd::kFound, 5, 1024, 24, 24}, PatternData(0, 0, 5, 24)},
        {"the file ends 100 bytes into the data", Prefix(fiveBytes, 0x2B0 + 1040 + 16 + 100), {0, 0, 0, 2, 3}, 1024,
         {SearchEnd::kFound, 2, 1024, 100, 100}, PatternData(0, 0, 2, 100)},
        {"no data left at all", Prefix(fiveBytes, fiveBytes.size() - 1024), {0, 0, 0, 5, 3}, 1024,
         {SearchEnd::kFound, 5, 1024, 0, 0}, {}},
        // Not among the track's sectors: the whole ID must match.
        {"another R", fiveBytes, {0, 0, 0, 6, 3}, 1024, {SearchEnd::kCountEnded, 5, 0, 0, 0}, {}},
        {"another N", Track0({PatternSector(0, 0, 1)}).Build(), {0, 0, 0, 1, 2}, 1024, {SearchEnd::kCountEnded, 1, 0, 0, 0}, {}},
        {"another C", Track0({PatternSector(0, 0, 1)}).Build(), {0, 1, 0, 1, 3}, 1024, {SearchEnd::kCountEnded, 1, 0, 0, 0}, {}},
        {"another H", Track0({PatternSector(0, 0, 1)}).Build(), {0, 0, 1, 1, 3}, 1024, {SearchEnd::kCountEnded, 1, 0, 0, 0}, {}},
        {"C 256 is not C 0", Track0({PatternSector(0, 0, 1)}).Build(), {0, 256, 0, 1, 3}, 1024, {SearchEnd::kCountEnded, 1, 0, 0, 0}, {}},
        {"R -255 is not R 1", Track0({PatternSector(0, 0, 1)}).Build(), {0, 0, 0, -255, 3}, 1024,
         {SearchEnd::kCountEnded, 1, 0, 0, 0}, {}},
        {"the first header's count ends the walk", Track0({WithCount(PatternSector(0, 0, 1), 1), PatternSector(0, 0, 2)}).Build(),
         {0, 0, 0, 2, 3}, 1024, {SearchEnd::kCountEnded, 1, 0, 0, 0}, {}},
        {"a later header's count ends the walk",
         Track0({PatternSector(0, 0, 1), WithCount(PatternSector(0, 0, 2), 2), PatternSector(0, 0, 3)}).Build(), {0, 0, 0, 3, 3},
         1024, {SearchEnd::kCountEnded, 2, 0, 0, 0}, {}},
        // A count of 0 ends every search at its header.
        {"a count of 0 at the second header", zeroSecond, {0, 0, 0, 3, 3}, 1024, {SearchEnd::kZeroCount, 2, 0, 0, 0}, {}},
        {"a count of 0 hides its own sector", zeroSecond, {0, 0, 0, 2, 3}, 1024, {SearchEnd::kZeroCount, 2, 0, 0, 0}, {}},
        {"a count of 0 on the sector sought", Track0({WithCount(PatternSector(0, 0, 1), 0)}).Build(), {0, 0, 0, 1, 3}, 1024,
         {SearchEnd::kZeroCount, 1, 0, 0, 0}, {}},
        // The file ends the walk.
        {"the file ends after two headers", Prefix(fiveBytes, 0x2B0 + 2 * 1040 + 5), {0, 0, 0, 4, 3}, 1024,
         {SearchEnd::kFileEnded, 2, 0, 0, 0}, {}},
        {"a header cut off by the end of the file", Prefix(fiveBytes, 0x2B0 + 1040 + 8), {0, 0, 0, 2, 3}, 1024,
         {SearchEnd::kFileEnded, 1, 0, 0, 0}, {}},
        {"the file ends inside data passed over", Prefix(bigFirst, bigFirst.size() - 2000), {0, 0, 0, 2, 3}, 1024,
         {SearchEnd::kFileEnded, 1, 0, 0, 0}, {}},
        {"counts that never end the walk", EndlessTrack(0, 50).Build(), {0, 0, 0, 150, 3}, 1024,
         {SearchEnd::kFileEnded, 50, 0, 0, 0}, {}},
        {"the track starts past the end of the file", StandardDisk(1).TrackOffset(0, 0x10000).DiskSize(0x20000).Build(),
         {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFileEnded, 0, 0, 0, 0}, {}},
        {"the track starts at the disk's end, the file's end", StandardDisk(2).TrackOffset(0, static_cast<uint32_t>(twoTracks.size())).Build(),
         {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFileEnded, 0, 0, 0, 0}, {}},
        {"an entry near 4 GiB in a disk of 4 GiB", StandardDisk(1).TrackOffset(0, 0xFFFFFFF0u).DiskSize(0xFFFFFFFFu).Build(),
         {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFileEnded, 0, 0, 0, 0}, {}},
        {"the largest entry and disk size", StandardDisk(1).TrackOffset(0, 0xFFFFFFFFu).DiskSize(0xFFFFFFFFu).Build(),
         {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFileEnded, 0, 0, 0, 0}, {}},
        {"a disk offset and entry that pass 4 GiB together", wrapping, {0, 0, 0, 1, 3}, 1024,
         {SearchEnd::kFileEnded, 0, 0, 0, 0}, {}, 1},
        {"the same sector on the disk before", wrapping, {0, 0, 0, 1, 3}, 1024, {SearchEnd::kFound, 1, 1024, 1024, 1024},
         PatternData(0, 0, 1), 0},
        // The walk's own bound.
        {"the walk bound", EndlessTrack(0, 65536).Build(), {0, 0, 0, 1, 3}, 1024, {SearchEnd::kWalkBound, 65535, 0, 0, 0}, {}},
        {"past the walk bound", longTrack, {0, 0, 0, 3, 3}, 1, {SearchEnd::kWalkBound, 65535, 0, 0, 0}, {}},
        // No track to walk.
        {"table entry 0", fiveBytes, {1, 0, 1, 1, 3}, 1024, {SearchEnd::kNoTrack, 0, 0, 0, 0}, {}},
        {"a track past the disk's two", twoTracks, {2, 1, 0, 1, 3}, 1024, {SearchEnd::kNoTrack, 0, 0, 0, 0}, {}},
        {"track index 164", fiveBytes, {164, 82, 0, 1, 3}, 1024, {SearchEnd::kNoTrack, 0, 0, 0, 0}, {}},
        {"track index -1", fiveBytes, {-1, 0, 0, 1, 3}, 1024, {SearchEnd::kNoTrack, 0, 0, 0, 0}, {}},
        {"an entry past the disk", StandardDisk(1).TrackOffset(0, fiveSize + 1).Build(), {0, 0, 0, 1, 3}, 1024,
         {SearchEnd::kTrackPastDisk, 0, 0, 0, 0}, {}},
        {"an entry past a smaller size field", StandardDisk(2).DiskSize(StandardDisk(2).TrackStart(1) - 1).Build(),
         {1, 0, 1, 1, 3}, 1024, {SearchEnd::kTrackPastDisk, 0, 0, 0, 0}, {}},
        {"an entry near 4 GiB, past a small disk", StandardDisk(1).TrackOffset(0, 0xFFFFFFF0u).Build(), {0, 0, 0, 1, 3}, 1024,
         {SearchEnd::kTrackPastDisk, 0, 0, 0, 0}, {}},
        // The stream will not go there: nothing is read from wherever it stood.
        {"a seek the stream refuses", eight, {7, 3, 1, 1, 3}, 1024, {SearchEnd::kTrackUnreachable, 0, 0, 0, 0}, {}, 0, track7},
        {"a track the stream reaches", eight, {6, 3, 0, 1, 3}, 1024, {SearchEnd::kFound, 1, 1024, 1024, 1024},
         PatternData(3, 0, 1), 0, track7},
        // No disk to search is its own answer, apart from a track the disk lacks.
        {"no image open", fiveBytes, {0, 0, 0, 1, 3}, 1024, {SearchEnd::kNoDisk, 0, 0, 0, 0}, {}, kNoImage},
        {"no disk selected", fiveBytes, {0, 0, 0, 1, 3}, 1024, {SearchEnd::kNoDisk, 0, 0, 0, 0}, {}, kNoneSelected},
        {"a disk past the file's", fiveBytes, {0, 0, 0, 1, 3}, 1024, {SearchEnd::kNoDisk, 0, 0, 0, 0}, {}, 1},
        {"a file shorter than a disk header", Bytes(kDiskHeaderSize - 1, 0), {0, 0, 0, 1, 3}, 1024,
         {SearchEnd::kNoDisk, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        if (c.seekLimit >= 0) {
            CheckSearch(c, Source::kStream);
            continue;
        }
        CheckSearch(c, Source::kFile);
        if (c.disk != kNoImage) {
            CheckSearch(c, Source::kMemory);
        }
    }
}

}  // namespace

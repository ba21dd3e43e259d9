// Long tracks: the input is a short pattern of sector headers and data,
// repeated into one track of over a MiB, long enough for a walk to meet its
// bound of 65,535 headers. The first byte's low bit empties the data of every
// 16-byte piece of the pattern, so that each piece is a header of its own.
// Searches, listings and counts must all stay within the bound and agree.
//
// Inputs up to 65 bytes (-max_len in fuzz/fuzz.sh): the pattern repeats, so a short one
// reaches everything a long one does.
#include <cstring>

#include "d88_file.h"
#include "d88_layout.h"
#include "fuzz_support.h"

using namespace dorvak;

namespace {

constexpr size_t kTrackBytes = 65536 * 16 + 4096;
constexpr size_t kImageBytes = kDiskHeaderSize + kTrackBytes;
uint8_t g_file[kImageBytes];
SectorRecord g_records[16];
Dest<64> g_dest;

// The disk header: one disk as large as can be, track 0 right after the header.
void WriteDiskHeader() {
    std::memset(g_file, 0, kDiskHeaderSize);
    g_file[kDiskSizeAt] = g_file[kDiskSizeAt + 1] = g_file[kDiskSizeAt + 2] = g_file[kDiskSizeAt + 3] = 0xFF;
    g_file[kTrackTableAt] = kDiskHeaderSize & 0xFF;
    g_file[kTrackTableAt + 1] = kDiskHeaderSize >> 8;
}

// The pattern, with its data sizes emptied if asked (the pattern is then
// whole 16-byte pieces, as is the track), is copied once and then doubled,
// so a megabyte costs some twenty copies rather than thousands.
void RepeatPattern(const uint8_t* pattern, size_t length, bool emptyData) {
    uint8_t* track = g_file + kDiskHeaderSize;
    std::memcpy(track, pattern, length);
    if (emptyData) {
        for (size_t at = 0; at + kSectorHeaderSize <= length; at += kSectorHeaderSize) {
            track[at + kSectorDataSizeAt] = track[at + kSectorDataSizeAt + 1] = 0;
        }
    }
    for (size_t filled = length; filled < kTrackBytes; filled *= 2) {
        std::memcpy(track + filled, track, filled <= kTrackBytes - filled ? filled : kTrackBytes - filled);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + kSectorHeaderSize) {
        return 0;
    }
    const bool emptyData = (data[0] & 1) != 0;
    const size_t length = emptyData ? (size - 1) / kSectorHeaderSize * kSectorHeaderSize : size - 1;
    WriteDiskHeader();
    RepeatPattern(data + 1, length, emptyData);

    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(g_file, kImageBytes)));
    FUZZ_CHECK(image.SelectDisk(0));
    const int count = image.SummarizeTrack(0).headers;
    FUZZ_CHECK(count >= 1 && count <= kMaxSectorsPerTrack);
    const int listed = image.ListSectors(0, g_records, 16);
    FUZZ_CHECK(listed == (count < 16 ? count : 16));
    // Search for the IDs the pattern holds, and for one it never holds.
    for (int i = 0; i <= listed; ++i) {
        const bool absent = i == listed;
        const SectorRecord& s = g_records[absent ? 0 : i];
        const SectorSearch search =
            image.FindSector({0, s.c, s.h, s.r, absent ? 256 : s.n}, g_dest.Take(64), 64);
        FUZZ_CHECK(search.headers >= 1 && search.headers <= kMaxSectorsPerTrack);
        FUZZ_CHECK(search.end != SearchEnd::kWalkBound || search.headers == kMaxSectorsPerTrack);
        FUZZ_CHECK(g_dest.UntouchedFrom(search.copied));
        FUZZ_CHECK(absent || (search.end == SearchEnd::kFound && search.headers == i + 1) ==
                                 (s.reach == SearchReach::kFound));
        // A walk the counts do not end goes on as far as a listing does.
        FUZZ_CHECK(!absent || search.end != SearchEnd::kWalkBound || count == kMaxSectorsPerTrack);
    }
    return 0;
}

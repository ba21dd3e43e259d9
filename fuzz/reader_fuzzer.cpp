// The cheap reader target, for the parsing paths: the input's first bytes
// choose a disk, a track, a sector ID, lengths and room, and the rest is the
// image. It indexes and selects, lists that one track, searches it and
// reads a run from it, and checks every result against its contract and the
// listing's marks against what a search for each listed ID returns.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (a disk size of 0
// repeats one header). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <cstring>

#include "d88_file.h"
#include "fuzz_support.h"

using namespace dorvak;

namespace {

// The input's first bytes, before the image.
struct Arguments {
    int disk;
    int track;
    int c, h, r, n;
    int length;
    int firstR, lastR;
    int idsRoom;
    int recordRoom;
};
constexpr size_t kArgumentBytes = 12;

Arguments ReadArguments(const uint8_t* a) {
    return {a[0], a[1] % 166 - 1, a[2], a[3], a[4], a[5], (a[6] | a[7] << 8) - 8, a[8], a[9], a[10], a[11]};
}

Dest<65536> g_dest;
SectorRecord g_records[256];
constexpr int kReachChecks = 16;

void CheckSearch(D88File& image, const Arguments& a) {
    uint8_t* dest = g_dest.Take(a.length);
    const SectorSearch search = image.FindSector({a.track, a.c, a.h, a.r, a.n}, dest, a.length);
    FUZZ_CHECK(search.headers >= 0 && search.headers <= kMaxSectorsPerTrack);
    if (search.end == SearchEnd::kFound) {
        FUZZ_CHECK(search.headers >= 1);
        FUZZ_CHECK(search.present >= 0 && search.present <= search.dataSize);
        const int wanted = search.dataSize < g_dest.Size() ? search.dataSize : g_dest.Size();
        FUZZ_CHECK(search.copied == (search.present < wanted ? search.present : wanted));
    } else {
        FUZZ_CHECK(search.copied == 0 && search.dataSize == 0 && search.present == 0);
    }
    FUZZ_CHECK(search.end != SearchEnd::kWalkBound || search.headers == kMaxSectorsPerTrack);
    FUZZ_CHECK(g_dest.UntouchedFrom(search.copied));
    FUZZ_CHECK(image.ReadSector(a.track, a.c, a.h, a.r, a.n, g_dest.Take(a.length), a.length) == search.copied);
}

void CheckRun(D88File& image, const Arguments& a) {
    uint8_t* dest = g_dest.Take(a.length);
    const RunRead run = image.ReadRun({a.track, a.c, a.h, a.r, a.n}, dest, a.length);
    const int length = g_dest.Size();
    FUZZ_CHECK(run.done >= 0 && run.done <= length);
    // Only whole steps count, and only the last step may be shorter.
    const int step = SectorSizeForCode(a.n);
    FUZZ_CHECK(run.done == length || run.done % step == 0);
    if (run.done < length) {
        const int chunk = length - run.done < step ? length - run.done : step;
        FUZZ_CHECK(run.failure.copied < chunk);
        FUZZ_CHECK(g_dest.UntouchedFrom(run.done + run.failure.copied));
    }
}

void CheckTrack(D88File& image, const Arguments& a) {
    uint8_t* ids = g_dest.Take(a.idsRoom);
    const int idBytes = image.ListSectorIds(a.track, ids, a.idsRoom);
    FUZZ_CHECK(idBytes >= 0 && idBytes <= a.idsRoom && idBytes % 4 == 0);
    FUZZ_CHECK(g_dest.UntouchedFrom(idBytes));

    const int listed = image.ListSectors(a.track, g_records, a.recordRoom);
    FUZZ_CHECK(listed >= 0 && listed <= a.recordRoom);
    const int count = image.SummarizeTrack(a.track).headers;
    FUZZ_CHECK(count >= listed && count <= kMaxSectorsPerTrack);
    FUZZ_CHECK(listed == a.recordRoom || listed == count);
    // Both listings walk alike.
    const int both = idBytes / 4 < listed ? idBytes / 4 : listed;
    for (int i = 0; i < both; ++i) {
        const uint8_t* id = g_dest.Bytes() + 4 * i;
        const SectorRecord& s = g_records[i];
        FUZZ_CHECK(s.c == id[0] && s.h == id[1] && s.r == id[2] && s.n == id[3]);
    }
    // Each record's mark says what a search for its ID returns.
    for (int i = 0; i < listed && i < kReachChecks; ++i) {
        const SectorRecord& s = g_records[i];
        FUZZ_CHECK(s.present >= 0 && s.present <= s.dataSize);
        const SectorSearch search = image.FindSector({a.track, s.c, s.h, s.r, s.n}, g_dest.Take(0), 0);
        const bool returnsThis = search.end == SearchEnd::kFound && search.headers == i + 1;
        FUZZ_CHECK(returnsThis == (s.reach == SearchReach::kFound));
        FUZZ_CHECK(!returnsThis || (search.dataSize == s.dataSize && search.present == s.present));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kArgumentBytes) {
        return 0;
    }
    const Arguments a = ReadArguments(data);
    D88File image;
    image.SetSectorRange(a.firstR, a.lastR);
    FUZZ_CHECK(image.OpenStream(MemoryStream(data + kArgumentBytes, size - kArgumentBytes)));
    const int disks = image.GetDiskCount();
    FUZZ_CHECK(disks >= 0 && disks <= kMaxDisks);
    FUZZ_CHECK(!image.MoreDisksFollow() || disks == kMaxDisks);

    const int disk = disks > 0 ? a.disk % disks : a.disk - 1;
    const bool selected = image.SelectDisk(disk);
    FUZZ_CHECK(selected == (disk >= 0 && disk < disks));
    FUZZ_CHECK(std::strlen(image.GetDiskName()) <= 16);
    FUZZ_CHECK(image.GetMediaType() >= -1 && image.GetMediaType() <= 255);
    FUZZ_CHECK(selected == (image.GetMediaType() != -1));

    CheckTrack(image, a);
    CheckSearch(image, a);
    CheckRun(image, a);
    return 0;
}

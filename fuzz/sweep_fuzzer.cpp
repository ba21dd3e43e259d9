// The whole-image sweep: the input is the image. Every disk is selected and
// every present track listed, and every listed sector (up to 64 a track) is
// read by ID and as the start of a run, into buffers guarded at the end (a
// shadowed one is read as the sector it shares its ID with); and the data of
// the listed headers read in one walk is each one's data by its place.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (of sizes smaller
// than a header, whose headers overlap). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <set>

#include "d88_file.h"
#include "fuzz_support.h"

using namespace dorvak;

namespace {

constexpr int kListed = 64;
constexpr int kReadLength = 1024;
constexpr int kRunLength = 3 * 1024 + 100;

Dest<kRunLength> g_dest;
SectorRecord g_records[kListed];
// The data of a whole walk, and one header's, to compare.
constexpr int kTrackRoom = 8 * 1024;
Dest<kTrackRoom> g_track;
uint8_t g_one[kTrackRoom];
int g_lengths[kListed];

void SweepTrack(D88File& image, int track) {
    const int listed = image.ListSectors(track, g_records, kListed);
    FUZZ_CHECK(listed >= 0 && listed <= kListed);
    for (int i = 0; i < listed; ++i) {
        const SectorRecord& s = g_records[i];
        // A shadowed sector's ID is an earlier one's: its reads are that one's.
        if (s.reach == SearchReach::kShadowed) {
            continue;
        }
        const int got = image.ReadSector(track, s.c, s.h, s.r, s.n, g_dest.Take(kReadLength), kReadLength);
        FUZZ_CHECK(got >= 0 && got <= kReadLength);
        FUZZ_CHECK(g_dest.UntouchedFrom(got));
        FUZZ_CHECK(s.reach != SearchReach::kFound || got == (s.present < kReadLength ? s.present : kReadLength));

        const int done = image.ReadSectors(track, s.c, s.h, s.r, s.n, g_dest.Take(kRunLength), kRunLength);
        FUZZ_CHECK(done >= 0 && done <= kRunLength);
        FUZZ_CHECK(done == kRunLength || done % SectorSizeForCode(s.n) == 0);
    }
    // One walk gives every listed header's data, one after another.
    uint8_t* all = g_track.Take(kTrackRoom);
    FUZZ_CHECK(image.ReadTrackData(track, all, kTrackRoom, g_lengths, listed) == listed);
    int at = 0;
    for (int i = 0; i < listed; ++i) {
        const int got = image.ReadSectorAt(track, i, g_one, kTrackRoom - at);
        FUZZ_CHECK(got >= 0 && got == g_lengths[i]);
        FUZZ_CHECK(SameBytes(all + at, g_one, static_cast<size_t>(got)));
        at += got;
    }
    FUZZ_CHECK(g_track.UntouchedFrom(at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    D88File image;
    image.SetSectorRange(1, 5);
    FUZZ_CHECK(image.OpenStream(MemoryStream(data, size)));
    for (int disk = 0; disk < image.GetDiskCount(); ++disk) {
        FUZZ_CHECK(image.SelectDisk(disk));
        std::set<uint32_t> starts;
        for (int track = 0; track < kTrackCount; ++track) {
            const TrackPlace place = image.GetTrackPlace(track);
            if (place == TrackPlace::kAbsent || place == TrackPlace::kPastDisk) {
                FUZZ_CHECK(image.ListSectors(track, g_records, kListed) == 0);
                continue;
            }
            // A track that starts where an earlier one of the disk did lists
            // the same; its runs go on into other tracks, but the walks are the same.
            if (!starts.insert(image.GetTrackOffset(track)).second) {
                continue;
            }
            SweepTrack(image, track);
        }
    }
    return 0;
}

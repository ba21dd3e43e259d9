// The model check: the reader against a small model of its rules over the
// same bytes in memory (fuzz/model.h). Every disk's header fields, every
// present track's listing and count, the data of each listed header by its
// place in the walk, a search for each listed ID and for a few others, with
// their data, and a run read from each listed ID must be what the model
// says, so wrong results are caught as well as crashes.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (a disk size of 0
// repeats one header). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <cstring>
#include <set>

#include "d88_file.h"
#include "fuzz_support.h"
#include "model.h"

using namespace dorvak;

namespace {

constexpr int kListed = 32;
constexpr int kRunLength = 2 * 1024 + 300;
constexpr int kFirstR = 1;
constexpr int kLastR = 5;
SectorRecord g_records[kListed];
Dest<kRunLength> g_dest;

void CheckSearch(D88File& image, const model::Image& m, int track, int c, int h, int r, int n, int maxLength) {
    const SectorSearch got = image.FindSector({track, c, h, r, n}, g_dest.Take(maxLength), maxLength);
    const model::Search want = m.Find(track, c, h, r, n, maxLength);
    FUZZ_CHECK(static_cast<int>(got.end) == want.end);
    FUZZ_CHECK(got.headers == want.headers);
    FUZZ_CHECK(got.dataSize == want.dataSize && got.present == want.present && got.copied == want.copied);
    FUZZ_CHECK(got.end != SearchEnd::kFound || got.status == want.status);
    FUZZ_CHECK(SameBytes(g_dest.Bytes(), m.bytes + want.dataAt, static_cast<size_t>(got.copied)));
    FUZZ_CHECK(g_dest.UntouchedFrom(got.copied));
}

// A run read, step by step as the model says: each step a search of its own.
void CheckRun(D88File& image, const model::Image& m, SectorAddress at, int length) {
    const RunRead got = image.ReadRun(at, g_dest.Take(length), length);
    const int step = at.n >= 0 && at.n < 24 ? 128 << at.n : 0x7FFFFFFF;
    int done = 0;
    bool marked = false;
    int markedSectors = 0;
    while (done < length) {
        const int chunk = length - done < step ? length - done : step;
        const model::Search want = m.Find(at.track, at.c, at.h, at.r, at.n, chunk);
        FUZZ_CHECK(SameBytes(g_dest.Bytes() + done, m.bytes + want.dataAt, static_cast<size_t>(want.copied)));
        // The first sector read whose status records an error is the run's
        // mark; every such sector is counted.
        if (want.end == 0 && model::ErrorStatus(want.status)) {
            ++markedSectors;
        }
        if (!marked && want.end == 0 && model::ErrorStatus(want.status)) {
            marked = true;
            FUZZ_CHECK(got.marked && got.markedStatus == want.status);
            FUZZ_CHECK(got.markedAt.track == at.track && got.markedAt.c == at.c && got.markedAt.h == at.h &&
                       got.markedAt.r == at.r);
        }
        if (want.copied < chunk) {
            FUZZ_CHECK(got.marked == marked && got.markedSectors == markedSectors);
            FUZZ_CHECK(got.done == done && static_cast<int>(got.failure.end) == want.end);
            FUZZ_CHECK(got.failure.copied == want.copied && got.failure.headers == want.headers);
            FUZZ_CHECK(got.failedAt.track == at.track && got.failedAt.c == at.c && got.failedAt.h == at.h &&
                       got.failedAt.r == at.r);
            return;
        }
        done += chunk;
        if (at.r == kLastR) {
            // Head 0 goes on to head 1; any other head to head 0 of the next cylinder.
            ++at.track;
            at.c += at.h == 0 ? 0 : 1;
            at.h = at.h == 0 ? 1 : 0;
            at.r = kFirstR;
        } else {
            ++at.r;
        }
    }
    FUZZ_CHECK(got.done == length && got.marked == marked && got.markedSectors == markedSectors);
}

void CheckTrack(D88File& image, const model::Image& m, int track) {
    const std::vector<model::Record> want = m.List(track);
    const TrackSummary summary = image.SummarizeTrack(track);
    const model::Summary wantSummary = m.Summarize(track, want);
    FUZZ_CHECK(summary.headers == wantSummary.headers && summary.offTrack == wantSummary.offTrack);
    FUZZ_CHECK(summary.regular == wantSummary.regular && summary.sizeCode == wantSummary.sizeCode);
    FUZZ_CHECK(summary.firstR == wantSummary.firstR && summary.lastR == wantSummary.lastR);
    const int listed = image.ListSectors(track, g_records, kListed);
    FUZZ_CHECK(listed == (want.size() < kListed ? static_cast<int>(want.size()) : kListed));
    for (int i = 0; i < listed; ++i) {
        const SectorRecord& s = g_records[i];
        const model::Record& w = want[static_cast<size_t>(i)];
        FUZZ_CHECK(s.c == w.c && s.h == w.h && s.r == w.r && s.n == w.n && s.statedCount == w.count);
        FUZZ_CHECK(s.dataSize == w.dataSize && s.deleted == w.deleted && s.status == w.status);
        FUZZ_CHECK(static_cast<int>(s.reach) == w.reach && s.present == w.present && s.position == i);
        // The header's own data, as the walk reaches it, shadowed or not: the
        // first few and the last listed (each read is a walk of its own).
        if (i < 4 || i == listed - 1) {
            const int wanted = i % 2 == 0 ? 1024 : 100;
            const int copied = image.ReadSectorAt(track, i, g_dest.Take(wanted), wanted);
            const int present = w.present < wanted ? w.present : wanted;
            FUZZ_CHECK(copied == present);
            FUZZ_CHECK(SameBytes(g_dest.Bytes(), m.bytes + w.at + 16, static_cast<size_t>(present)));
            FUZZ_CHECK(g_dest.UntouchedFrom(copied));
        }
        // A shadowed sector's ID is an earlier one's: its searches are that one's.
        if (s.reach == SearchReach::kShadowed) {
            continue;
        }
        CheckSearch(image, m, track, s.c, s.h, s.r, s.n, 1024);
        CheckSearch(image, m, track, s.c, s.h, s.r + 1, s.n, 100);
        CheckRun(image, m, {track, s.c, s.h, s.r, s.n}, kRunLength);
    }
    CheckSearch(image, m, track, TrackCylinder(track), TrackHead(track), 1, 3, 1024);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const model::Image m(data, size);
    D88File image;
    image.SetSectorRange(kFirstR, kLastR);
    FUZZ_CHECK(image.OpenStream(MemoryStream(data, size)));
    FUZZ_CHECK(image.GetDiskCount() == static_cast<int>(m.disks.size()));
    FUZZ_CHECK(image.MoreDisksFollow() == m.more);
    // Disks that start at one place (a disk size of 0) are the same disk:
    // each is checked once.
    std::set<uint64_t> checked;
    for (size_t disk = 0; disk < m.disks.size(); ++disk) {
        FUZZ_CHECK(image.SelectDisk(static_cast<int>(disk)));
        if (!checked.insert(m.disks[disk]).second) {
            FUZZ_CHECK(image.GetDiskOffset() == static_cast<int64_t>(m.disks[disk]));
            continue;
        }
        std::set<uint32_t> starts;
        model::Image selected = m;
        selected.Select(disk);
        FUZZ_CHECK(image.GetDiskOffset() == static_cast<int64_t>(selected.diskAt));
        FUZZ_CHECK(image.GetDiskSize() == selected.diskSize);
        FUZZ_CHECK(image.GetMediaType() == selected.MediaType() && image.GetWriteProtect() == selected.WriteProtect());
        const std::vector<char> name = selected.Name();
        FUZZ_CHECK(std::vector<char>(image.GetDiskName(), image.GetDiskName() + std::strlen(image.GetDiskName())) == name);
        for (int track = 0; track < kTrackCount; ++track) {
            FUZZ_CHECK(image.GetTrackOffset(track) == selected.Entry(track));
            // A track that starts where an earlier one of the disk did is
            // the same walk, checked once.
            if (selected.Entry(track) != 0 && starts.insert(selected.Entry(track)).second) {
                CheckTrack(image, selected, track);
            }
        }
    }
    return 0;
}

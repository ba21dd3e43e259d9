/*
 * Compares disks of two D88 images and writes the result as JSON. DiffFiles pairs the disks and
 * hands each pair to DiffDisks, which tries a plain byte comparison first and, when that fails,
 * compares the header and then each track's sectors, matched by ID. One DiffScratch serves the
 * whole run: it holds the track and sector buffers, overwritten from track to track, and the
 * remaining read bounds, which only shrink. BeginDiff must therefore set those bounds before the
 * first DiffDisks. A bound that runs out sets `stopped`, which ends the comparison but keeps the
 * changes found until then.
 */
#include "diff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "../image/d88_layout.h"
#include "disk_hashes.h"
#include "listing.h"

using namespace dorvak;

namespace {

// The disks' bytes are compared in pieces of this size.
constexpr int kPieceSize = kMaxSectorDataSize;

// Pads to two digits, so 0 becomes 0x00 and 16 becomes 0x10; a larger value simply takes more
// digits.
std::string Hex(int value) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The selected disk's bytes in the file: from its header to its stated
// size, or to the file's end when that comes first.
int64_t HeldLength(const D88File& image) {
    const int64_t room = image.GetFileSize() - image.GetDiskOffset();
    return std::min<int64_t>(image.GetDiskSize(), room);
}

// Both the stated sizes and the lengths held must agree: two disks cut short at the same length
// but stating different sizes are not the same bytes. Offsets are relative to each disk's own
// start, so the disks may stand at different places in their files. A failed or short read counts
// as a difference, which sends DiffDisks on to the sector comparison.
bool SameBytes(D88File& a, D88File& b, DiffScratch* scratch) {
    const int64_t length = HeldLength(a);
    if (length != HeldLength(b) || a.GetDiskSize() != b.GetDiskSize()) {
        return false;
    }
    for (int64_t done = 0; done < length;) {
        const int want = static_cast<int>(std::min<int64_t>(length - done, kPieceSize));
        const int gotA = a.ReadFileBytes(a.GetDiskOffset() + done, scratch->dataA, want);
        const int gotB = b.ReadFileBytes(b.GetDiskOffset() + done, scratch->dataB, want);
        if (gotA != want || gotB != want || std::memcmp(scratch->dataA, scratch->dataB, static_cast<size_t>(want)) != 0) {
            return false;
        }
        done += want;
    }
    return true;
}

// Adds an entry only for a field that differs, so an empty list means these five agree. Values
// become text here, hex for media and write-protect and decimal for the counts, so the writers
// need no knowledge of each field.
void CompareHeaders(const D88File& a, const D88File& b, std::vector<HeaderChange>* changes) {
    if (std::strcmp(a.GetDiskName(), b.GetDiskName()) != 0) {
        changes->push_back({"name", a.GetDiskName(), b.GetDiskName()});
    }
    if (a.GetMediaType() != b.GetMediaType()) {
        changes->push_back({"media", Hex(a.GetMediaType()), Hex(b.GetMediaType())});
    }
    if (a.GetWriteProtect() != b.GetWriteProtect()) {
        changes->push_back({"write-protect", Hex(a.GetWriteProtect()), Hex(b.GetWriteProtect())});
    }
    if (a.GetDiskSize() != b.GetDiskSize()) {
        changes->push_back({"size", std::to_string(a.GetDiskSize()), std::to_string(b.GetDiskSize())});
    }
    if (a.GetTrackTableEntries() != b.GetTrackTableEntries()) {
        changes->push_back({"track-table", std::to_string(a.GetTrackTableEntries()), std::to_string(b.GetTrackTableEntries())});
    }
}

// The records of `track` of the selected disk of `image`, at most `left`
// headers of them; -1, and nothing read, past that bound.
int ListTrack(D88File& image, int track, SectorRecord* records, int64_t* left) {
    // A track past the end of this disk's table counts as empty, so disks with tables of different
    // lengths can be walked over the same range of tracks.
    if (track >= image.GetTrackTableEntries()) {
        return 0;
    }
    // Asks for one record more than the bound allows, so that passing it can be seen: with 5 left,
    // room is 6, and a count of 6 gives -1 while a count of 5 leaves 0. With 0 left an empty track
    // still passes. The room never exceeds kMaxSectorsPerTrack, the length of the record arrays.
    const int room = *left < kMaxSectorsPerTrack ? static_cast<int>(*left) + 1 : kMaxSectorsPerTrack;
    const int count = image.ListSectors(track, records, room);
    if (count > *left) {
        return -1;
    }
    *left -= count;
    return count;
}

// The order of the records by ID, those of one ID in stored order.
void OrderById(const SectorRecord* records, int count, uint16_t* order) {
    for (int i = 0; i < count; ++i) {
        order[i] = static_cast<uint16_t>(i);
    }
    // std::sort does not keep equal elements in order, so the index breaks ties. Records with keys
    // 3, 1, 3 give the order 1, 0, 2. CompareTrack numbers sectors of one ID by this order.
    std::sort(order, order + count, [records](uint16_t x, uint16_t y) {
        const uint32_t kx = SectorIdKey(records[x]);
        const uint32_t ky = SectorIdKey(records[y]);
        return kx != ky ? kx < ky : x < y;
    });
}

// Starts with no marks, no differing bytes, no runs and a first offset of -1, the value by which
// CompareData knows that no difference has been found yet.
SectorChange ChangeOf(int track, const SectorRecord& s, int occurrence, SectorChangeKind kind, int positionA, int positionB) {
    return {track, s.c, s.h, s.r, s.n, occurrence, kind, positionA, positionB, {}, 0, -1, {}};
}

// Compares the data of two sectors of one ID and length: the bytes that
// differ, the first of them, and (with `runs`) each run of them.
void CompareData(const unsigned char* a, const unsigned char* b, int length, bool runs, SectorChange* change) {
    for (int at = 0; at < length; ++at) {
        if (a[at] == b[at]) {
            continue;
        }
        ++change->bytesDiffering;
        if (change->firstDiffering < 0) {
            change->firstDiffering = at;
        }
        if (!runs) {
            continue;
        }
        // A new run starts only when the last one ended before this offset. With differences at 1,
        // 2 and 5, the run from 1 holds one byte when 2 is reached, so it ends at 2 and is
        // extended; at 5 it ends at 3, so a second run begins.
        if (change->runs.empty() || change->runs.back().at + static_cast<int>(change->runs.back().a.size()) < at) {
            change->runs.push_back({at, {}, {}});
        }
        change->runs.back().a.push_back(a[at]);
        change->runs.back().b.push_back(b[at]);
    }
}

// Compares one track of both disks, sector by sector; false when the data
// bound was passed.
bool CompareTrack(D88File& a, D88File& b, int track, int countA, int countB, bool runs, DiffScratch* s, int64_t* dataLeft,
                  DiskDiff* diff) {
    // A merge of two sorted lists: each step takes the smaller key, or one sector from each side
    // when the keys are equal. The records themselves stay in stored order, and only the index
    // arrays are sorted.
    OrderById(s->a, countA, s->orderA);
    OrderById(s->b, countB, s->orderB);
    bool trackDiffers = false;
    int i = 0;
    int j = 0;
    int occurrence = 0;
    uint32_t lastKey = 0xFFFFFFFFu;
    // Each differing sector goes through here, which keeps the disk's totals in step with the list
    // of changes.
    auto note = [&](const SectorChange& change) {
        diff->sectors.push_back(change);
        diff->bytesDiffering += change.bytesDiffering;
        ++diff->sectorsDiffering;
        trackDiffers = true;
    };
    while (i < countA || j < countB) {
        const SectorRecord* x = i < countA ? &s->a[s->orderA[i]] : nullptr;
        const SectorRecord* y = j < countB ? &s->b[s->orderB[j]] : nullptr;
        const uint32_t kx = x != nullptr ? SectorIdKey(*x) : 0;
        const uint32_t ky = y != nullptr ? SectorIdKey(*y) : 0;
        // The key handled in this step. A side that has run out has a placeholder key of 0, so the
        // null tests must come before any comparison of keys, here and in the branches below.
        const uint32_t key = y == nullptr || (x != nullptr && kx <= ky) ? kx : ky;
        // Counts repeats of one ID. With keys 1, 1, 2 in A and 1, 2 in B, the first 1s pair up as
        // occurrence 0, A's second 1 is only in A as occurrence 1, and the 2s pair up as
        // occurrence 0 again.
        occurrence = key == lastKey ? occurrence + 1 : 0;
        lastKey = key;
        if (y == nullptr || (x != nullptr && kx < ky)) {
            note(ChangeOf(track, *x, occurrence, SectorChangeKind::kOnlyInA, x->position, -1));
            ++i;
            continue;
        }
        if (x == nullptr || ky < kx) {
            note(ChangeOf(track, *y, occurrence, SectorChangeKind::kOnlyInB, -1, y->position));
            ++j;
            continue;
        }
        SectorChange change = ChangeOf(track, *x, occurrence, SectorChangeKind::kOther, x->position, y->position);
        const MarkChange marks[] = {{"status", x->status, y->status},    {"deleted", x->deleted, y->deleted},
                                    {"density", x->density, y->density}, {"size", x->dataSize, y->dataSize},
                                    {"present", x->present, y->present}};
        for (const MarkChange& mark : marks) {
            if (mark.a != mark.b) {
                change.marks.push_back(mark);
            }
        }
        // Data is compared only at equal lengths; unequal ones are already noted by the "present"
        // mark. Both reads are charged before they are made, so a sector of 256 bytes takes 512
        // from the bound, and the bound never falls below zero.
        if (x->present == y->present) {
            if (*dataLeft < 2 * int64_t{x->present}) {
                return false;
            }
            *dataLeft -= 2 * int64_t{x->present};
            const int gotA = a.ReadFileBytes(x->at + kSectorHeaderSize, s->dataA, x->present);
            const int gotB = b.ReadFileBytes(y->at + kSectorHeaderSize, s->dataB, y->present);
            CompareData(s->dataA, s->dataB, std::min(gotA, gotB), runs, &change);
        }
        // Positions are not weighed: a sector that merely stands elsewhere in its track is no
        // difference, which is how two disks with another sector order can still end as kSameData.
        if (!change.marks.empty() || change.bytesDiffering > 0) {
            note(change);
        }
        ++i;
        ++j;
    }
    diff->tracksDiffering += trackDiffers ? 1 : 0;
    return true;
}

}  // namespace

const char* DiffSummaryName(DiffSummary summary) {
    switch (summary) {
        case DiffSummary::kSameBytes:
            return "same-bytes";
        case DiffSummary::kSameData:
            return "same-data";
        case DiffSummary::kDifferent:
            break;
    }
    return "different";
}

const char* SectorChangeKindName(SectorChangeKind kind) {
    switch (kind) {
        case SectorChangeKind::kOnlyInA:
            return "only-in-a";
        case SectorChangeKind::kOnlyInB:
            return "only-in-b";
        case SectorChangeKind::kOther:
            break;
    }
    return "other";
}

// Call it once for a pair of files, not for each disk: DiffDisks only takes from these bounds, so
// all disks of a file share them. Headers are bounded per file, while sector data has a single
// bound, the sum of both files' shares.
void BeginDiff(D88File& a, D88File& b, DiffScratch* scratch) {
    scratch->headersLeftA = HeaderBoundOf(a.GetFileSize());
    scratch->headersLeftB = HeaderBoundOf(b.GetFileSize());
    scratch->dataLeft = DataBoundOf(a.GetFileSize()) + DataBoundOf(b.GetFileSize());
}

DiskDiff DiffDisks(D88File& a, int diskA, D88File& b, int diskB, bool runs, DiffScratch* scratch) {
    // The summary starts as kDifferent, so a return with `stopped` set never reads as a match.
    DiskDiff diff = {DiffSummary::kDifferent, false, {}, {}, {}, {}, 0, 0, 0};
    if (!a.SelectDisk(diskA) || !b.SelectDisk(diskB)) {
        diff.stopped = true;
        return diff;
    }
    // Equal disks end here with no changes listed, and without using up any of the header or data
    // bounds.
    if (SameBytes(a, b, scratch)) {
        diff.summary = DiffSummary::kSameBytes;
        return diff;
    }
    CompareHeaders(a, b, &diff.header);
    for (int track = 0; track < kTrackCount; ++track) {
        const int countA = ListTrack(a, track, scratch->a, &scratch->headersLeftA);
        const int countB = ListTrack(b, track, scratch->b, &scratch->headersLeftB);
        if (countA < 0 || countB < 0) {
            diff.stopped = true;
            return diff;
        }
        // A track that one side lacks is counted but not itemised. If A has 16 sectors there and B
        // none, tracksDiffering grows by 1 and sectorsDiffering by 16, while bytesDiffering and
        // the sector list stay as they are. A track empty on both sides goes to CompareTrack,
        // which finds nothing to do.
        if (countA > 0 && countB == 0) {
            diff.tracksOnlyInA.push_back(track);
            ++diff.tracksDiffering;
            diff.sectorsDiffering += countA;
        } else if (countB > 0 && countA == 0) {
            diff.tracksOnlyInB.push_back(track);
            ++diff.tracksDiffering;
            diff.sectorsDiffering += countB;
        } else if (!CompareTrack(a, b, track, countA, countB, runs, scratch, &scratch->dataLeft, &diff)) {
            diff.stopped = true;
            return diff;
        }
    }
    // Header changes do not count here: disks that differ in name alone are kSameData, with the
    // name still listed in `header`.
    diff.summary = diff.tracksDiffering == 0 ? DiffSummary::kSameData : DiffSummary::kDifferent;
    return diff;
}

// The missing disk is tested first because such a pair's diff was never filled in, and `stopped`
// before the summary because a stopped diff still says kDifferent.
const char* PairWord(const DiskPair& pair) {
    return pair.a < 0 ? "only-in-b" : pair.b < 0 ? "only-in-a" : pair.diff.stopped ? "stopped" : DiffSummaryName(pair.diff.summary);
}

FileDiff DiffFiles(D88File& a, int diskA, D88File& b, int diskB, bool runs) {
    // A track's records of both disks are several MiB: made for the comparison.
    const std::unique_ptr<DiffScratch> scratch = std::make_unique<DiffScratch>();
    BeginDiff(a, b, scratch.get());
    FileDiff file = {"same-bytes", false, 0, false, {}};
    // Asking for a disk on either side turns this off, and the other side then falls back to disk
    // 0. Otherwise one pair is compared, so `pairs` is never empty when `byDisk` is false.
    file.byDisk = diskA < 0 && diskB < 0 && (a.GetDiskCount() > 1 || b.GetDiskCount() > 1);
    const int count = file.byDisk ? std::max(a.GetDiskCount(), b.GetDiskCount()) : 1;
    bool sameBytes = true;
    for (int disk = 0; disk < count && !file.stopped; ++disk) {
        const int da = file.byDisk ? (disk < a.GetDiskCount() ? disk : -1) : std::max(diskA, 0);
        const int db = file.byDisk ? (disk < b.GetDiskCount() ? disk : -1) : std::max(diskB, 0);
        DiskPair pair = {da, db, {}};
        if (da >= 0 && db >= 0) {
            pair.diff = DiffDisks(a, da, b, db, runs, scratch.get());
            file.stopped = pair.diff.stopped;
        }
        // An unpaired disk has a value-initialized diff, whose summary is the first enumerator,
        // kSameBytes. The index tests keep it from passing as a match.
        const bool differs = da < 0 || db < 0 || pair.diff.summary == DiffSummary::kDifferent;
        file.differing += differs ? 1 : 0;
        sameBytes = sameBytes && !differs && pair.diff.summary == DiffSummary::kSameBytes;
        file.pairs.push_back(pair);
    }
    // A stopped pair is also counted in `differing`, so `stopped` has to be tested first.
    file.summary = file.stopped ? "stopped" : file.differing > 0 ? "different" : sameBytes ? "same-bytes" : "same-data";
    return file;
}

namespace {

void WriteIntArray(FILE* out, const std::vector<int>& values) {
    fputc('[', out);
    for (size_t i = 0; i < values.size(); ++i) {
        fprintf(out, "%s%d", i == 0 ? "" : ",", values[i]);
    }
    fputc(']', out);
}

// Negative stands for "none" in disk indexes, positions and first offsets, while 0 is a real value
// and is written as such.
void WriteNumberOrNull(FILE* out, int value) {
    value < 0 ? fputs("null", out) : fprintf(out, "%d", value);
}

void WritePairJson(FILE* out, const DiskPair& pair) {
    const DiskDiff& d = pair.diff;
    fputs("{\"a\":", out);
    WriteNumberOrNull(out, pair.a);
    fputs(",\"b\":", out);
    WriteNumberOrNull(out, pair.b);
    fprintf(out, ",\"summary\":\"%s\"", PairWord(pair));
    // With a disk missing there is nothing compared to report, so the object ends after "a", "b"
    // and "summary"; a reader of the JSON must not expect the other keys in it.
    if (pair.a < 0 || pair.b < 0) {
        fputc('}', out);
        return;
    }
    fprintf(out, ",\"stopped\":%s,\"tracks\":%d,\"sectors\":%d,\"bytes\":%lld,\"header\":[", d.stopped ? "true" : "false",
            d.tracksDiffering, d.sectorsDiffering, static_cast<long long>(d.bytesDiffering));
    for (size_t i = 0; i < d.header.size(); ++i) {
        const HeaderChange& h = d.header[i];
        fprintf(out, "%s{\"field\":\"%s\",\"a\":\"", i == 0 ? "" : ",", h.field);
        PrintEscaped(out, h.a.c_str(), true);
        fputs("\",\"b\":\"", out);
        PrintEscaped(out, h.b.c_str(), true);
        fputs("\"}", out);
    }
    fputs("],\"tracksOnlyInA\":", out);
    WriteIntArray(out, d.tracksOnlyInA);
    fputs(",\"tracksOnlyInB\":", out);
    WriteIntArray(out, d.tracksOnlyInB);
    fputs(",\"sectorChanges\":[", out);
    for (size_t i = 0; i < d.sectors.size(); ++i) {
        const SectorChange& s = d.sectors[i];
        fprintf(out, "%s{\"track\":%d,\"c\":%d,\"h\":%d,\"r\":%d,\"n\":%d,\"occurrence\":%d,\"change\":\"%s\",\"positionA\":",
                i == 0 ? "" : ",", s.track, s.c, s.h, s.r, s.n, s.occurrence, SectorChangeKindName(s.kind));
        WriteNumberOrNull(out, s.positionA);
        fputs(",\"positionB\":", out);
        WriteNumberOrNull(out, s.positionB);
        fputs(",\"marks\":[", out);
        for (size_t k = 0; k < s.marks.size(); ++k) {
            fprintf(out, "%s{\"field\":\"%s\",\"a\":%d,\"b\":%d}", k == 0 ? "" : ",", s.marks[k].field, s.marks[k].a, s.marks[k].b);
        }
        fprintf(out, "],\"bytes\":%d,\"first\":", s.bytesDiffering);
        WriteNumberOrNull(out, s.firstDiffering);
        fputs(",\"runs\":[", out);
        for (size_t k = 0; k < s.runs.size(); ++k) {
            fprintf(out, "%s{\"at\":%d,\"a\":\"", k == 0 ? "" : ",", s.runs[k].at);
            WriteHexBytes(out, s.runs[k].a, "");
            fputs("\",\"b\":\"", out);
            WriteHexBytes(out, s.runs[k].b, "");
            fputs("\"}", out);
        }
        fputs("]}", out);
    }
    fputs("]}", out);
}

}  // namespace

// The separator goes only between bytes: 10 and 255 with a space give "0A FF", with an empty
// separator "0AFF". An empty vector writes nothing.
void WriteHexBytes(FILE* out, const std::vector<uint8_t>& bytes, const char* between) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        fprintf(out, "%s%02X", i == 0 ? "" : between, bytes[i]);
    }
}

void WriteDiffJson(FILE* out, const FileDiff& diff) {
    fprintf(out, "{\"summary\":\"%s\",\"disks\":[", diff.summary);
    for (size_t i = 0; i < diff.pairs.size(); ++i) {
        fputs(i == 0 ? "" : ",", out);
        WritePairJson(out, diff.pairs[i]);
    }
    fputs("]}\n", out);
}
